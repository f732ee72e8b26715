// The chain of the uncoupled optics: matrices, survey and Twiss functions.
#pragma once

#include "core/model/model.h"

namespace kesta::test {

/// The periodic solution, in ring mode. Throws if there is none.
void ComputeRingOptics(Model& model);

/// In line mode, from `model.Start`. Throws if the beam does not get through.
void ComputeLineOptics(Model& model);

}  // namespace kesta::test
