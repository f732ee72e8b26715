// The inventory of named units: the families of the lattice by element kind, or the units whose names match.
#pragma once

#include "core/model/model.h"
#include "platform/owner.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// Lists built from the lattice at the moment of each choice; the user closes it.
void OpenInventoryWindow(platform::Owner owner, const Model& model, const TableView& view);

}  // namespace kesta::ui
