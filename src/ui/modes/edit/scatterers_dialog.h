// The editor of the lattice's scatterers: pieces of matter in drift spaces, one entry for each family.
#pragma once

#include "core/model/model.h"
#include "platform/owner.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// Edits `ScattererTable` in place and leaves it sorted, with the fixed data of each material. True if an entry was
/// added, changed or deleted.
bool RunLatticeScatterersDialog(platform::Owner owner, Model& model, const TableView& view);

}  // namespace kesta::ui
