// The focusing that a particle loses in a unit when its momentum is too high: the raw material of chromaticity.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// The weight w(s) with which the parts of a unit count.
enum class Weight { Beta, One };

/// −∫w·dK/(dp/p) ds over the unit and its pole faces, by the chromaticity formula in force; K is the plane's focusing
/// on the off-momentum orbit. A focusing lens gives a positive value. With `Weight::One` it is the strength [1/m] of
/// a thin lens that stands for the unit. Normal sextupoles act on Dx alone, skew ones (thin multipoles of order −3)
/// on Dz alone; no thick unit has a skew sextupole field.
double ChromaticFocusing(const Model& model, int unit, Plane plane, Weight weight);

}  // namespace kesta
