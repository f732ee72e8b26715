// A model with data in every array that the tables show.
#pragma once

#include "core/model/model.h"

namespace kesta::test {

/// A ring with its optics, orbits and sigma matrices that differ from unit to unit, and a condensed lattice of
/// three units behind the end slot, so that no column is all zeros.
Model TableModel();

}  // namespace kesta::test
