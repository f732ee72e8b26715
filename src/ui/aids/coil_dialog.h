#pragma once

#include "platform/owner.h"

namespace kesta::ui {

/// The calculator of one water circuit of a coil; nothing of it outlives "Finished".
void RunCoilDesignDialog(platform::Owner owner);

}  // namespace kesta::ui
