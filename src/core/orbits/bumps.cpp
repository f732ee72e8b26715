#include "core/orbits/bumps.h"

#include <cmath>

#include "core/model/kicks.h"
#include "core/optics/matrix_products.h"
#include "core/orbits/closed_orbit.h"
#include "core/particle/trajectory.h"

namespace kesta {
namespace {

/// The plane matrix from the entry of unit a to the entry of unit b, around the end of a ring when b is not behind a.
PlaneMatrix Transfer(const Model& model, Plane plane, int a, int b)
{
    const int n = model.Lattice.UnitCount;
    const int last = b == 1 ? n : b - 1;
    return MultiplyUnitPlaneMatrices(model.Lattice, model.UnitMatrix, a, last, plane);
}

/// Whether a determinant is too small beside the products it came from.
bool IsSingular(double determinant, double scale)
{
    return !(std::abs(determinant) > 1e-12 * scale);
}

/// The index of a unit counted on from `first`, so that a bump across the start of a ring keeps its order.
int Unwrapped(int unit, int first, int unitCount)
{
    return unit < first ? unit + unitCount : unit;
}

struct TwoKicks {
    bool Singular = false;
    double First = 0, Second = 0;
};

/// Kicks at c1 and c2 that give the orbit (X, X') at r.
TwoKicks KicksForOrbit(const Model& model, Plane plane, int c1, int c2, int r, double x, double xp)
{
    const PlaneMatrix m1 = Transfer(model, plane, c1, r), m2 = Transfer(model, plane, c2, r);
    const double d = m1.R12 * m2.R22 - m2.R12 * m1.R22;
    if (IsSingular(d, std::abs(m1.R12 * m2.R22) + std::abs(m2.R12 * m1.R22))) return {.Singular = true};
    return {.First = (m2.R22 * x - m2.R12 * xp) / d, .Second = (m1.R12 * xp - m1.R22 * x) / d};
}

/// Kicks at c3 and c4 behind r that cancel the orbit (X, X') that r has.
TwoKicks KicksThatClose(const Model& model, Plane plane, int r, int c3, int c4, double x, double xp)
{
    const PlaneMatrix m3 = Transfer(model, plane, r, c3), m4 = Transfer(model, plane, r, c4);
    const double p3 = -m3.R12, q3 = m3.R11, p4 = -m4.R12, q4 = m4.R11;
    const double d = p3 * q4 - p4 * q3;
    if (IsSingular(d, std::abs(p3 * q4) + std::abs(p4 * q3))) return {.Singular = true};
    return {.First = -(q4 * x - p4 * xp) / d, .Second = (q3 * x - p3 * xp) / d};
}

/// Whether kicks at the entries of units a and b act at one place: no unit from a to the one before b has a length.
/// Such kicks only add up, so they cannot shape a bump.
bool AtOnePlace(const Lattice& lattice, int a, int b)
{
    const int n = lattice.UnitCount;
    for (int k = a; k != b; k = k == n ? 1 : k + 1) {
        if (lattice.UnitLength[k] != 0) return false;
    }
    return true;
}

BumpKicks Singular()
{
    return {.Status = BumpStatus::Singular};
}

}  // namespace

BumpKicks ComputeThreeMagnetBump(const Model& model, Plane plane, std::array<int, 3> units, int reference,
                                 double amplitude)
{
    const int n = model.Lattice.UnitCount;
    const UnitArray<double>& beta = plane == Plane::Horizontal ? model.Twiss.BetaX : model.Twiss.BetaZ;
    const UnitArray<double>& mu = plane == Plane::Horizontal ? model.Twiss.MuX : model.Twiss.MuZ;
    const auto [u1, u2, u3] = units;
    const auto phase = [&](int a, int b) { return mu[b] - mu[a] + (mu[b] < mu[a] ? mu[n + 1] : 0); };
    const double s12 = std::sin(phase(u1, u2)), s13 = std::sin(phase(u1, u3)), s23 = std::sin(phase(u2, u3));
    if (IsSingular(s23, 1) || AtOnePlace(model.Lattice, u1, u2) || AtOnePlace(model.Lattice, u2, u3)) return Singular();

    double theta1 = 0.01;
    double theta2 = -theta1 * std::sqrt(beta[u1]) * s13 / (std::sqrt(beta[u2]) * s23);
    double theta3 = theta1 * std::sqrt(beta[u1]) * s12 / (std::sqrt(beta[u3]) * s23);

    // The orbit at the reference, from the kicks in front of it.
    const int r = Unwrapped(reference, u1, n);
    double position = Transfer(model, plane, u1, reference).R12 * theta1;
    if (Unwrapped(u2, u1, n) < r) position += Transfer(model, plane, u2, reference).R12 * theta2;
    if (!(std::abs(position) > 1e-15)) {
        return {.Status = BumpStatus::ZeroAmplitude, .Kicks = {{u1, theta1}, {u2, theta2}, {u3, theta3}}};
    }
    const double scale = amplitude / position;
    theta1 *= scale, theta2 *= scale, theta3 *= scale;
    return {.Kicks = {{u1, theta1}, {u2, theta2}, {u3, theta3}}};
}

BumpKicks ComputeFourMagnetBump(const Model& model, Plane plane, std::array<int, 4> units, int reference,
                                double amplitude, double slope)
{
    const TwoKicks first = KicksForOrbit(model, plane, units[0], units[1], reference, amplitude, slope);
    const TwoKicks closing = KicksThatClose(model, plane, reference, units[2], units[3], amplitude, slope);
    if (first.Singular || closing.Singular) return Singular();
    return {
        .Kicks = {
            {units[0], first.First}, {units[1], first.Second}, {units[2], closing.First}, {units[3], closing.Second}}};
}

BumpKicks ComputeFiveMagnetBump(const Model& model, Plane plane, std::array<int, 5> units, int reference,
                                double amplitude, double slope, int secondReference, double secondAmplitude)
{
    const TwoKicks first = KicksForOrbit(model, plane, units[0], units[1], reference, amplitude, slope);
    if (first.Singular) return Singular();
    const PlaneMatrix between = Transfer(model, plane, reference, secondReference);
    const PlaneMatrix third = Transfer(model, plane, units[2], secondReference);
    // A third kick that moves the orbit at the second reference by less than a picometre per radian cannot reach it.
    if (!(std::abs(third.R12) > 1e-12)) return Singular();
    const double theta3 = (secondAmplitude - between.R11 * amplitude - between.R12 * slope) / third.R12;
    const double secondSlope = between.R21 * amplitude + between.R22 * slope + theta3 * third.R22;
    const TwoKicks closing =
        KicksThatClose(model, plane, secondReference, units[3], units[4], secondAmplitude, secondSlope);
    if (closing.Singular) return Singular();
    return {.Kicks = {{units[0], first.First},
                      {units[1], first.Second},
                      {units[2], theta3},
                      {units[3], closing.First},
                      {units[4], closing.Second}}};
}

BumpKicks ComputeTwoMagnetSteering(const Model& model, Plane plane, std::array<int, 2> units, int target, double offset,
                                   double slope)
{
    const TwoKicks kicks = KicksForOrbit(model, plane, units[0], units[1], target, offset, slope);
    if (kicks.Singular) return Singular();
    return {.Kicks = {{units[0], kicks.First}, {units[1], kicks.Second}}};
}

BumpUnitsFault CheckBumpUnits(std::span<const int> kicks, std::span<const int> references, int unitCount,
                              bool acrossStart)
{
    const auto inRange = [&](int unit) { return unit >= 1 && unit <= unitCount; };
    if (!std::ranges::all_of(kicks, inRange) || !std::ranges::all_of(references, inRange)) {
        return BumpUnitsFault::OutOfRange;
    }
    const int first = kicks.front();
    const auto at = [&](int unit) { return acrossStart ? Unwrapped(unit, first, unitCount) : unit; };
    for (std::size_t i = 1; i < kicks.size(); ++i) {
        if (!(at(kicks[i - 1]) < at(kicks[i]))) return BumpUnitsFault::NotInBeamOrder;
    }
    const auto between = [&](int unit, std::size_t a, std::size_t b) {
        return at(kicks[a]) < at(unit) && (b >= kicks.size() || at(unit) < at(kicks[b]));
    };
    switch (kicks.size()) {
        case 2: return between(references[0], 1, 2) ? BumpUnitsFault::None : BumpUnitsFault::NotInBeamOrder;
        case 3: return between(references[0], 0, 2) ? BumpUnitsFault::None : BumpUnitsFault::ReferenceOutside;
        case 4: return between(references[0], 1, 2) ? BumpUnitsFault::None : BumpUnitsFault::ReferenceOutside;
        default:
            if (!between(references[0], 1, 2)) return BumpUnitsFault::ReferenceOutside;
            return between(references[1], 2, 3) ? BumpUnitsFault::None : BumpUnitsFault::SecondReferenceOutside;
    }
}

BumpApplied ApplyBumpKicks(Model& model, Plane plane, std::span<const BumpKick> kicks, bool addToKicks, bool closedRing)
{
    BumpApplied applied{.KicksPurged = PurgeKicksOfOtherKind(model, Result::DipoleKicks)};
    Orbit& orbit = model.Orbit;
    if (!addToKicks) PurgeKicks(orbit);
    for (const BumpKick& kick : kicks) KickOf(orbit.KickArray[kick.Unit], plane) += kick.Kick;

    const int n = model.Lattice.UnitCount;
    orbit.TrajectoryStartUnit = 1;
    orbit.TrackEndSlot = n + 1;
    SetResultValid(model, Result::DipoleKicks);
    if (closedRing && ComputeClosedOrbitFromKicks(model) == Status::Ok) {
        applied.ClosedOrbit = true;
        SetResultValid(model, Result::ClosedOrbit);
    } else {
        orbit.OrbitX[1] = orbit.OrbitZ[1] = {};
        TrackTrajectory(model, 1, n + 1, {.NonlinearKicks = false, .CoupledTransport = false});
        SetResultValid(model, Result::Trajectory);
    }
    orbit.LinearOpticsOrbit = true;
    orbit.OrbitOnMomentum = applied.ClosedOrbit || model.Beam.MomentumDeviation == 0;
    return applied;
}

}  // namespace kesta
