// The kick memory as the kick window takes it over and gives it up.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Makes `kind` (dipole, quadrupole or skew-quadrupole kicks) the kind in memory: kicks of another kind are cleared,
/// those of this kind are kept.
void PrepareKicksForEditing(Model& model, Result kind);

/// New, Open and purging in the kick window: every kick 0 and the error generators' settings cleared. The empty
/// memory counts as saved; the lattice's own state is left alone.
void DiscardKicks(Model& model);

}  // namespace kesta
