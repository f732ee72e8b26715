#pragma once

#include "platform/owner.h"

namespace kesta::ui {

/// The calculator of the pressure in a pumped pipe; nothing of it outlives "Finished".
void RunVacuumDesignDialog(platform::Owner owner);

}  // namespace kesta::ui
