// Whether a tracked particle has hit the vacuum chamber, and where.
#pragma once

#include "core/model/model.h"
#include "core/particle/lane_pairs.h"

namespace kesta {

enum class WallHit { None, Inner, Outer, Lower, Upper };

/// The wall of unit `slot` beyond which the point (x, z) [m] lies. A point on a wall is inside; one that is not a
/// number, or in a rounded chamber of no width, is lost.
WallHit CheckParticleAperture(const Lattice& lattice, int slot, double x, double z);

/// The same for a square box of ±1 m, which stands in while the walls are switched off.
WallHit CheckParticleApertureSimple(double x, double z);

/// The walls of one unit, or the box of ±1 m, prepared for many tests. Every answer is that of
/// CheckParticleAperture or CheckParticleApertureSimple; a point well inside a rounded chamber is found so without
/// a division.
class ApertureTest {
public:
    /// The box of ±1 m.
    ApertureTest() = default;
    ApertureTest(const Lattice& lattice, int slot);

    WallHit Check(double x, double z) const
    {
        if (shape_ == Shape::Rectangle) {
            if (x < horizontal_.Low) return WallHit::Inner;
            if (!(x <= horizontal_.High)) return WallHit::Outer;
            if (z < vertical_.Low) return WallHit::Lower;
            if (!(z <= vertical_.High)) return WallHit::Upper;
            return WallHit::None;
        }
        if (shape_ == Shape::Ellipse) {
            const double dx = x - centreX_, dz = z - centreZ_;
            if (dx * dx * bb_ + dz * dz * aa_ <= inside_) return WallHit::None;
        }
        return CheckRounded(x, z);
    }

    /// The lanes, one bit each from the lowest, of the points (x[l], z[l]) that may lie outside; Check tells.
    template <int Lanes>
    unsigned MaybeOutside(const double (&x)[Lanes], const double (&z)[Lanes]) const
    {
        static_assert(Lanes % 2 == 0);
        constexpr int Pairs = Lanes / 2;
        LanePairMask inside[Pairs];
        if (shape_ == Shape::Rectangle && finiteWalls_) {
            const LanePair left = Broadcast(horizontal_.Low), right = Broadcast(horizontal_.High);
            const LanePair low = Broadcast(vertical_.Low), high = Broadcast(vertical_.High);
            // With finite walls, a point is inside exactly when no difference to a wall is above 0; one that is
            // not a finite number makes the sum no number.
            for (int i = 0; i < Pairs; ++i) {
                const LanePair px = LoadLanePair(x + 2 * i), pz = LoadLanePair(z + 2 * i);
                const LanePair beyond = Larger(Larger(left - px, px - right), Larger(low - pz, pz - high));
                inside[i] = beyond + NotFinite(px) + NotFinite(pz) <= LanePair{};
            }
        } else if (shape_ == Shape::Ellipse) {
            const LanePair cx = Broadcast(centreX_), cz = Broadcast(centreZ_);
            const LanePair aa = Broadcast(aa_), bb = Broadcast(bb_), bound = Broadcast(inside_);
            for (int i = 0; i < Pairs; ++i) {
                const LanePair dx = LoadLanePair(x + 2 * i) - cx, dz = LoadLanePair(z + 2 * i) - cz;
                inside[i] = dx * dx * bb + dz * dz * aa <= bound;
            }
        } else {
            return (1u << Lanes) - 1;
        }
        return FailingLanes(inside);
    }

private:
    enum class Shape { Rectangle, Ellipse, Rounded };
    Shape shape_ = Shape::Rectangle;
    Walls horizontal_{-1, 1}, vertical_{-1, 1};
    bool cubic_ = false;
    bool finiteWalls_ = true;
    double centreX_ = 0, centreZ_ = 0;
    double aa_ = 0, bb_ = 0, inside_ = 0;  ///< the half-widths squared, and a bound on (x·b)² + (z·a)² inside

    WallHit CheckRounded(double x, double z) const;
};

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
