// The editor of the rotation planes, a table of up to 25 turns of the transverse frame at the entry of a unit.
#pragma once

#include "core/model/model.h"
#include "platform/owner.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// Edits `RotationPlaneTable` in place and leaves it sorted by unit. True if an entry was added or deleted.
bool RunRotationPlanesDialog(platform::Owner owner, Model& model, const TableView& view);

}  // namespace kesta::ui
