// Local orbit bumps of three, four or five dipole kicks, and the steering of a line with two, from the linear optics:
// Twiss functions and the uncoupled plane matrices from the entry of one unit to the entry of another. A kick acts at
// the entry of its unit, and an amplitude [m] or slope [rad] is the orbit's at the entry of its reference unit.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/model/model.h"

namespace kesta {

struct BumpKick {
    int Unit = 0;
    double Kick = 0;  ///< [rad]

    bool operator==(const BumpKick&) const = default;
};

enum class [[nodiscard]] BumpStatus{
    Ok,
    ZeroAmplitude,  ///< the three kicks give no orbit at the reference unit, so the first is left at 0.01 rad
    Singular,       ///< the kicks cannot give the wanted orbit; there are none
};

struct BumpKicks {
    BumpStatus Status = BumpStatus::Ok;
    std::vector<BumpKick> Kicks;  ///< in the order of the units given
};

/// Kick units in beam order, which may run across the start of a ring; the reference lies between the first and third.
BumpKicks ComputeThreeMagnetBump(const Model& model, Plane plane, std::array<int, 3> units, int reference,
                                 double amplitude);

/// Two kicks give amplitude and slope at the reference, between the second and third kick, and two close the bump.
BumpKicks ComputeFourMagnetBump(const Model& model, Plane plane, std::array<int, 4> units, int reference,
                                double amplitude, double slope);

/// For double-septum slow extraction: two kicks give amplitude and slope at the first reference, between the second
/// and third kick; the third gives the second amplitude at the second reference, between the third and fourth; two
/// close the bump.
BumpKicks ComputeFiveMagnetBump(const Model& model, Plane plane, std::array<int, 5> units, int reference,
                                double amplitude, double slope, int secondReference, double secondAmplitude);

/// Two kicks that take a beam entering on the axis to an offset and slope at the target unit behind them.
BumpKicks ComputeTwoMagnetSteering(const Model& model, Plane plane, std::array<int, 2> units, int target, double offset,
                                   double slope);

/// Why the units of a bump do not make one.
enum class [[nodiscard]] BumpUnitsFault{
    None,
    OutOfRange,              ///< not a unit of the lattice
    NotInBeamOrder,          ///< the kicks do not follow each other strictly
    ReferenceOutside,        ///< the (first) reference is not strictly inside its stretch of the bump
    SecondReferenceOutside,  ///< the second reference of five magnets is not between the third and fourth kick
};

/// Checks kicks and references as a bump of `kicks.size()` magnets (2 for the steering, whose target lies behind the
/// second kick). `acrossStart`, for a closed ring, lets units after the first kick continue past the end.
BumpUnitsFault CheckBumpUnits(std::span<const int> kicks, std::span<const int> references, int unitCount,
                              bool acrossStart);

struct BumpApplied {
    bool KicksPurged = false;  ///< gradient or skew kicks were in memory, and were cleared first
    bool ClosedOrbit = false;  ///< the orbit shown is the closed orbit, otherwise a trajectory from a zero start
};

/// Puts the kicks of a bump into `KickArray`: in place of all kicks, or added to the dipole kicks in memory. Then shows
/// their orbit: in a closed ring the closed orbit, else the trajectory tracked with linear optics from a zero start at
/// unit 1. Marks the dipole kicks and that orbit valid and as from linear optics.
BumpApplied ApplyBumpKicks(Model& model, Plane plane, std::span<const BumpKick> kicks, bool addToKicks,
                           bool closedRing);

}  // namespace kesta
