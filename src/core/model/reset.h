#pragma once

#include "core/model/model.h"

namespace kesta {

/// Discards the lattice and all that belongs to it, and returns to the main mode. The settings stay; every file mask
/// moves to the folder of the last lattice.
void ResetMemory(Model& model);

/// Empties every per-unit array from slot `first` on. If that cuts into the lattice, the scalar results go too.
void ClearUnitsFrom(Model& model, int first);

}  // namespace kesta
