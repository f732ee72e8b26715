// The lattice functions of one plane and how a matrix carries them.
#pragma once

#include <optional>

#include "base/numbers.h"
#include "core/optics/plane_matrix.h"

namespace kesta {

struct PlaneTwiss {
    double Beta = 1;  ///< [m]
    double Alpha = 0;
    double D = 0;   ///< dispersion [m]
    double DD = 0;  ///< its slope

    double Gamma() const { return (1 + Alpha * Alpha) / Beta; }
};

/// The values at the entry of a unit, or at the end slot.
inline PlaneTwiss PlaneTwissAt(const Twiss& twiss, int slot, Plane plane)
{
    if (plane == Plane::Horizontal) return {twiss.BetaX[slot], twiss.AlphaX[slot], twiss.Dx[slot], twiss.DDx[slot]};
    return {twiss.BetaZ[slot], twiss.AlphaZ[slot], twiss.Dz[slot], twiss.DDz[slot]};
}

inline void SetPlaneTwiss(Twiss& twiss, int slot, Plane plane, const PlaneTwiss& values)
{
    InPlane(plane, twiss.BetaX, twiss.BetaZ)[slot] = values.Beta;
    InPlane(plane, twiss.AlphaX, twiss.AlphaZ)[slot] = values.Alpha;
    InPlane(plane, twiss.Dx, twiss.Dz)[slot] = values.D;
    InPlane(plane, twiss.DDx, twiss.DDz)[slot] = values.DD;
}

/// Whether all values are finite and beta is positive.
bool IsPhysical(const PlaneTwiss& twiss);

/// The values behind a matrix, from those before it.
inline PlaneTwiss Transport(const PlaneTwiss& entry, const PlaneMatrix& m)
{
    // In this form beta is a sum of squares, which rounding cannot turn negative.
    const double position = m.R11 * entry.Beta - m.R12 * entry.Alpha;
    const double slope = m.R21 * entry.Beta - m.R22 * entry.Alpha;
    return {.Beta = (Square(position) + Square(m.R12)) / entry.Beta,
            .Alpha = -(position * slope + m.R12 * m.R22) / entry.Beta,
            .D = m.R11 * entry.D + m.R12 * entry.DD + m.R13,
            .DD = m.R21 * entry.D + m.R22 * entry.DD + m.R23};
}

/// The betatron phase gained in a matrix, in [0, 2π).
double PhaseAdvance(const PlaneTwiss& entry, const PlaneMatrix& m);

/// The cosine of the phase advance of a period: half the trace.
double CosPhaseAdvance(const PlaneMatrix& period);

/// The values that a period reproduces; none if the motion is unstable.
std::optional<PlaneTwiss> PeriodicTwiss(const PlaneMatrix& period);

}  // namespace kesta
