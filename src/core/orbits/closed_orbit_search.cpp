/*
 * Tracks one turn after another and shifts the start coordinates until the end of the turn falls
 * close to the start. The closure errors of the first turn set the step sizes, and the vertical
 * search continues from what the horizontal one reached. The search keeps the present start itself
 * and writes it to slot 1 before each turn, because tracking changes that slot. A rejected step is
 * taken back and the turn tracked again, so the orbit arrays and the closure handed on belong to
 * the start that was kept.
 */
#include "core/orbits/closed_orbit_search.h"

#include <limits>

#include "base/numbers.h"
#include "core/particle/trajectory.h"

namespace kesta {
namespace {

/// Steps of one walk; far more than a walk from the closure errors needs, but a lattice without a closed orbit must
/// not hold the search forever.
constexpr int MaxWalkSteps = 1000;
// The steps shrink to 1/81 of the first error: 3 mm gives steps of 1, 0.333, 0.111 and 0.037 mm.
constexpr int Passes = 4;
constexpr double StepDivisor = 3.0;

class Search {
public:
    explicit Search(Model& model)
        : model_{model},
          lattice_{ResolveTrackingLattice(model, {.NonlinearKicks = true, .CoupledTransport = false})},
          start_{model.Orbit.OrbitX[1], model.Orbit.OrbitZ[1]}
    {
    }

    TurnClosure Track()
    {
        model_.Orbit.OrbitX[1] = start_[0];
        model_.Orbit.OrbitZ[1] = start_[1];
        const TrackOutcome outcome = TrackTrajectory(model_, lattice_, 1, lattice_.UnitCount() + 1, random_);
        TurnClosure closure = ClosureOf(model_.Orbit, lattice_.UnitCount(), start_[0], start_[1]);
        // A loss found in slot 5, the entry of unit 5, happened in unit 4.
        if (outcome.Lost) closure.LossUnit = outcome.LossSlot - 1;
        return closure;
    }

    /// Leaves the start values in slot 1, where the tracks put those after the entry of unit 1.
    TurnClosure Finish(const TurnClosure& closure)
    {
        model_.Orbit.OrbitX[1] = start_[0];
        model_.Orbit.OrbitZ[1] = start_[1];
        return closure;
    }

    /// The line search of one start coordinate with step h; `closure` is that of the present start.
    TurnClosure LineSearch(double& c, double h, int weightX, int weightZ, TurnClosure closure)
    {
        const double f0 = ClosureError(closure, weightX, weightZ);
        c += h;
        closure = Track();
        double best = ClosureError(closure, weightX, weightZ);
        double direction = 1;
        // An equal or NaN error counts as no gain, and so does a lost turn, whose error is
        // infinite. If the start itself was lost, a probe that goes round wins.
        if (!(best < f0)) {
            c -= 2 * h;
            closure = Track();
            best = ClosureError(closure, weightX, weightZ);
            if (!(best < f0)) {
                // Back at the value on entry (+h − 2h + h), and tracked again because the arrays
                // still hold the failed probe.
                c += h;
                return Track();
            }
            direction = -1;
        }
        // Walks on while the error falls. With steps of 1 from 0 and the best start at 2.2, the
        // squared distances 4.84, 1.44, 0.04, 0.64 end the walk at 2.
        for (int step = 0; step < MaxWalkSteps; ++step) {
            c += direction * h;
            const TurnClosure next = Track();
            const double f = ClosureError(next, weightX, weightZ);
            if (!(f < best)) {
                c -= direction * h;
                return Track();
            }
            best = f;
            closure = next;
        }
        // Reached only when the steps run out; the last one was accepted, so the arrays already
        // match.
        return closure;
    }

    TurnClosure PlaneSearch(Coordinate& start, Coordinate step, int weightX, int weightZ, TurnClosure closure)
    {
        // Each line search takes its reference error from the closure passed in, so that must
        // belong to the present start.
        for (int pass = 0; pass < Passes; ++pass) {
            step.Position /= StepDivisor;
            step.Angle /= StepDivisor;
            closure = LineSearch(start.Position, step.Position, weightX, weightZ, closure);
            closure = LineSearch(start.Angle, step.Angle, weightX, weightZ, closure);
        }
        return closure;
    }

    // Handed out by reference: the line search changes the start that `Track` reads.
    Coordinate& StartX() { return start_[0]; }
    Coordinate& StartZ() { return start_[1]; }

private:
    Model& model_;
    TrackingLattice lattice_;
    Coordinate start_[2];
    RandomGenerator random_;
};

}  // namespace

TurnClosure ClosureOf(const Orbit& orbit, int unitCount, const Coordinate& startX, const Coordinate& startZ)
{
    const Coordinate& endX = orbit.OrbitX[unitCount + 1];
    const Coordinate& endZ = orbit.OrbitZ[unitCount + 1];
    return {{endX.Position - startX.Position, endX.Angle - startX.Angle},
            {endZ.Position - startZ.Position, endZ.Angle - startZ.Angle}};
}

bool IsHorizontalOrbitClosed(const TurnClosure& closure)
{
    // The limit applies to the squares, so an error in position alone may reach about 22 µm. 20 µm
    // with 15 µrad gives 6.25e-10 and does not close.
    return closure.LossUnit == 0 && Square(closure.X.Position) + Square(closure.X.Angle) < ClosureTolerance;
}

bool IsVerticalOrbitClosed(const TurnClosure& closure)
{
    return closure.LossUnit == 0 && Square(closure.Z.Position) + Square(closure.Z.Angle) < ClosureTolerance;
}

double ClosureError(const TurnClosure& closure, int weightX, int weightZ)
{
    // A loss outweighs both weights, even when it arises in the plane with weight 0.
    if (closure.LossUnit != 0) return std::numeric_limits<double>::infinity();
    return weightX * (Square(closure.X.Position) + 10 * Square(closure.X.Angle)) +
           weightZ * (Square(closure.Z.Position) + 10 * Square(closure.Z.Angle));
}

TurnClosure FindClosedOrbit(Model& model)
{
    if (model.Lattice.UnitCount == 0) return {};
    Search search{model};
    TurnClosure closure = search.Track();
    const TurnClosure first = closure;
    if (!IsHorizontalOrbitClosed(closure)) closure = search.PlaneSearch(search.StartX(), first.X, 1, 0, closure);
    // Judged on the latest turn, since the horizontal search may have changed the vertical
    // closure, but the steps come from the first turn.
    if (!IsVerticalOrbitClosed(closure)) closure = search.PlaneSearch(search.StartZ(), first.Z, 0, 1, closure);
    return search.Finish(closure);
}

}  // namespace kesta
