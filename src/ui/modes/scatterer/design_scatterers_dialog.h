#pragma once

#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// The materials of the nozzle's scatterers; true for "Finished", false when cancelled. Entries stored by "Update
/// memory" stay either way, and every entry then takes the atomic data of its material's name.
bool RunDesignScatterersDialog(platform::Owner owner, Model& model);

}  // namespace kesta::ui
