// Copies of the lattice that a later command puts back. One that a command needs only for itself, or a copy of a
// single array such as the gradients before a fit, is a local value.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Units 1..N and the orbit at their entries, exactly.
LatticeSnapshot TakeSnapshot(const Model& model);

/// Puts back the units, their count, the total length and the orbit. The result flags are left to the caller.
void RestoreSnapshot(Model& model, const LatticeSnapshot& snapshot);

/// Stores a snapshot in `place`, instead of any that is there.
void SaveTempLattice(Model& model, Snapshot place);

enum class AfterLoading { Keep, Erase };

/// Restores the snapshot in `place`. False, with nothing changed, if there is none.
[[nodiscard]] bool LoadTempLattice(Model& model, Snapshot place, AfterLoading after = AfterLoading::Keep);

void EraseTempLattice(Model& model, Snapshot place);

}  // namespace kesta
