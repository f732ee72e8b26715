/*
 * Carries one particle from slot to slot through the resolved units and records its path in the
 * orbit arrays. The start values come from the first slot, and the units repeat cyclically when
 * the slots go beyond one turn. A loss ends the track early and leaves its mark in the end slot.
 */
#include "core/particle/trajectory.h"

namespace kesta {
namespace {

// A position that is no number fails the comparison and gets the positive mark.
double LossMark(double position)
{
    if (position < -TrajectoryLossLimit) return -TrajectoryLossLimit;
    return TrajectoryLossLimit;
}

/// The clamped positions of a lost particle in the end slot.
void MarkLoss(Orbit& orbit, int endSlot, const Particle& p)
{
    // Negated so that a position that is no number counts as outside too.
    if (!(std::abs(p.X) <= TrajectoryLossLimit)) orbit.OrbitX[endSlot].Position = LossMark(p.X);
    if (!(std::abs(p.Z) <= TrajectoryLossLimit)) orbit.OrbitZ[endSlot].Position = LossMark(p.Z);
    if (!std::isfinite(p.Xp) || !std::isfinite(p.Zp)) {
        orbit.OrbitX[endSlot].Position = orbit.OrbitZ[endSlot].Position = TrajectoryLossLimit;
    }
}

}  // namespace

TrackOutcome TrackTrajectory(Model& model, const TrackingLattice& lattice, int firstSlot, int endSlot,
                             RandomGenerator& random)
{
    Orbit& orbit = model.Orbit;
    const int count = lattice.UnitCount();
    // Also keeps the modulo below from dividing by zero.
    if (count == 0) return {};
    Particle p{.X = orbit.OrbitX[firstSlot].Position,
               .Xp = orbit.OrbitX[firstSlot].Angle,
               .Z = orbit.OrbitZ[firstSlot].Position,
               .Zp = orbit.OrbitZ[firstSlot].Angle,
               .Delta = model.Beam.MomentumDeviation};
    // With 10 units, slot 11 starts at unit (11 − 1) % 10 + 1 = 1 again.
    int unit = (firstSlot - 1) % count + 1;
    for (int slot = firstSlot; slot < endSlot; ++slot) {
        const TrackingUnit& u = lattice[unit];
        RotateAtEntry(u, p);
        // Replaces the exit values of the previous unit by those after rotation and kick. The kick
        // is not put into p, since TrackRotatedUnit adds it.
        orbit.OrbitX[slot] = {p.X, p.Xp + u.KickH};
        orbit.OrbitZ[slot] = {p.Z, p.Zp + u.KickV};
        if (u.Step == TrackStep::Scatterer) {
            const ScatterOutcome outcome = ScatterTrajectoryInScatterer(model, u.Unit, slot, random);
            if (outcome != ScatterOutcome::Passed) {
                orbit.OrbitX[endSlot].Position = orbit.OrbitZ[endSlot].Position = TrajectoryLossLimit;
                return {.Lost = true, .LossSlot = slot + 1, .Scatter = outcome};
            }
            // The walk's result is taken over from the next slot.
            p = {orbit.OrbitX[slot + 1].Position, orbit.OrbitX[slot + 1].Angle, orbit.OrbitZ[slot + 1].Position,
                 orbit.OrbitZ[slot + 1].Angle, model.Beam.MomentumDeviation};
        } else {
            TrackRotatedUnit(u, p);
        }
        if (IsLost(p)) {
            MarkLoss(orbit, endSlot, p);
            return {.Lost = true, .LossSlot = slot + 1};
        }
        orbit.OrbitX[slot + 1] = {p.X, p.Xp};
        orbit.OrbitZ[slot + 1] = {p.Z, p.Zp};
        unit = unit == count ? 1 : unit + 1;
    }
    return {};
}

TrackOutcome TrackTrajectory(Model& model, int firstSlot, int endSlot, TrackFlags flags, RandomGenerator& random)
{
    return TrackTrajectory(model, ResolveTrackingLattice(model, flags), firstSlot, endSlot, random);
}

TrackOutcome TrackTrajectory(Model& model, int firstSlot, int endSlot, TrackFlags flags)
{
    // The generator serves this one track only.
    RandomGenerator random;
    return TrackTrajectory(model, firstSlot, endSlot, flags, random);
}

}  // namespace kesta
