// Whether a tracked particle has hit the vacuum chamber, and where.
#pragma once

#include "core/model/model.h"

namespace kesta {

enum class WallHit { None, Inner, Outer, Lower, Upper };

/// The wall of unit `slot` beyond which the point (x, z) [m] lies. A point on a wall is inside; one that is not a
/// number, or in a rounded chamber of no width, is lost.
WallHit CheckParticleAperture(const Lattice& lattice, int slot, double x, double z);

/// The same for a square box of ±1 m, which stands in while the walls are switched off.
WallHit CheckParticleApertureSimple(double x, double z);

/// What a particle lost in unit `slot` counts for: the transmission in a scatterer, otherwise 1.
double LossWeight(const Model& model, int slot);

/// The losses in one unit. Inner and lower ones count negative, so that a plot shows them on their side of the axis.
struct LossTally {
    double Inner = 0, Outer = 0;
    double Lower = 0, Upper = 0;

    void Add(WallHit wall, double weight);
    bool operator==(const LossTally&) const = default;
};

}  // namespace kesta
