// "SYNCHROTRON RADIATION DATA": the radiation integrals of a ring and the equilibrium beam that follows from them.
#pragma once

#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// The ring's checks first: it must be closed and bend horizontally; vertical bends are ignored if the user agrees.
void RunSynchrotronRadiationCommand(platform::Owner owner, Model& model);

}  // namespace kesta::ui
