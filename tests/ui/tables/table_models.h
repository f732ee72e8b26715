// A model with data in every array that the tables show.
#pragma once

#include "core/model/model.h"

namespace kesta::test {

/// The kinds of table that have a description.
inline constexpr DisplayKind DescribedKinds[] = {
    DisplayKind::LatticeElements, DisplayKind::Matrices,          DisplayKind::Twiss,
    DisplayKind::Geometry,        DisplayKind::CondensedMatrices, DisplayKind::CondensedTwiss,
    DisplayKind::WVectors,        DisplayKind::SigmaMatrices,     DisplayKind::TengEdwards,
};

/// A ring with its optics, orbits and sigma matrices that differ from unit to unit, and a condensed lattice of
/// three units behind the end slot, so that no column is all zeros.
Model TableModel();

}  // namespace kesta::test
