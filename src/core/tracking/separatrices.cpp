/*
 * Finds how a beam leaves through a third-integer resonance by tracking one test particle through
 * the one-turn maps. Tune and chromaticity give the resonant dp/p; a search there closes in on the
 * fixed point and records the outgoing spiral. The same is done for the waiting beam, offset by
 * the momentum spread, whose stable edge gives a second track and a stable triangle. From the
 * tracks come the emittance and the step and angle at the septum. The run takes over the model's
 * particle store and the walls of the map position, and selecting a momentum may rebuild the
 * lattice, so condensed slot numbers are read afresh after it.
 */
#include "core/tracking/separatrices.h"

#include <cmath>
#include <numbers>
#include <span>

#include "base/kept_values.h"
#include "core/tracking/septum_crossing.h"

namespace kesta {
namespace {

// The watcher gets the colour with each point and can tell the stages apart: green for the search
// at resonance, cyan and magenta for the coarse and fine edge of the waiting beam, white for
// recorded tracks.
constexpr std::uint32_t Green = ParticleRgb(0, 255, 0), White = ParticleRgb(255, 255, 255),
                        Cyan = ParticleRgb(0, 255, 255), Magenta = ParticleRgb(255, 0, 255);

using Points = Array1<Coordinate, MaxSeparatrixPoints>;

/// The single test particle of the run.
class TestParticle {
public:
    TestParticle(Model& model, PhaseSpaceMap& map, const SeparatrixInput& input, const SeparatrixWatch& watch)
        : model_{model}, map_{map}, input_{input}, watch_{watch}
    {
    }

    void Place(Coordinate x, double dpp, std::uint32_t colour)
    {
        ParticleStore& s = model_.Particles;
        // Emptying the store first makes the new particle number 1, the index that `X`, `Z` and
        // `Turn` read.
        s.Reset();
        s.Append(x, {input_.VerticalPosition, input_.VerticalAngle}, {dpp, colour});
    }
    // After a loss this is still the point before the turn that lost the particle.
    Coordinate X() const { return model_.Particles.ParticlesH[1]; }
    Coordinate Z() const { return model_.Particles.ParticlesV[1]; }

    /// One turn: Done while the particle lives.
    MapTurnResult Turn()
    {
        // A fresh count for each turn: `ComputeMapTurn` then writes its track point to slot 1 each
        // time, and the tracks of this run are kept by the caller instead.
        long turns = 0;
        const MapTurnResult result = ComputeMapTurn(model_, map_, turns, {.WallsOn = true}, watch_.Ask);
        if (watch_.Turned && result == MapTurnResult::Done) {
            watch_.Turned(X(), Z(), model_.Particles.ParticleStates[1].Colour);
        }
        return result;
    }

    bool Stop() const { return watch_.StopRequested && watch_.StopRequested(); }

    /// Up to `turns` turns from where it stands.
    MapTurnResult Run(int turns)
    {
        // A stop request is not looked at in here, so callers ask `Stop` after each run.
        MapTurnResult result = MapTurnResult::Done;
        for (int t = 0; t < turns && result == MapTurnResult::Done; ++t) result = Turn();
        return result;
    }

private:
    Model& model_;
    PhaseSpaceMap& map_;
    const SeparatrixInput& input_;
    const SeparatrixWatch& watch_;
};

void MoveToFront(Points& p, int from, int count)
{
    // Copying upwards is right for overlapping ranges because the target lies at or below the
    // source. With `from` 30 and `count` 100, points 30..100 land on 1..71; what stands behind 71
    // is left for the caller to overwrite.
    for (int i = from; i <= count; ++i) p[i - from + 1] = p[i];
}

}  // namespace

void EstimateSeparatrixCorners(Separatrices& s, int m)
{
    // From m = 5 on, the index 3(m − 4) is at least 3 and so lies inside the table.
    if (m <= 4) return;
    Points& p = s.SeparatrixPoints2;
    for (int c = 0; c <= 2; ++c) {
        // For m = 10 and c = 0 one line runs through points 1 and 18, the other through 60 and 90,
        // and their intersection replaces point 30.
        const int q = 3 * (m - 4) + c, r = 3 * m + 30 + c, t = 3 * m + 60 + c, at = 3 * m + c;
        if (t > MaxSeparatrixPoints / 2) continue;  // beyond the outgoing track
        const Coordinate P = p[1 + c], Q = p[q], R = p[r], S = p[t];
        // A vertical line has no slope, and parallel lines no intersection; in either case the
        // tracked point stays as it is.
        if (Q.Position == P.Position || S.Position == R.Position) continue;
        const double a1 = (Q.Angle - P.Angle) / (Q.Position - P.Position);
        const double a2 = (S.Angle - R.Angle) / (S.Position - R.Position);
        if (a1 == a2) continue;
        const double b1 = P.Angle - a1 * P.Position, b2 = S.Angle - a2 * S.Position;
        // Equates the two lines: y = 2x + 1 and y = −x + 4 give x = (4 − 1) / (2 + 1) = 1 and y =
        // 3.
        const double x = (b2 - b1) / (a1 - a2);
        if (std::isfinite(x)) p[at] = {x, a1 * x + b1};
    }
}

SeparatrixResult ComputeSeparatrices(Model& model, PhaseSpaceMap& map, const SeparatrixInput& input,
                                     const SeparatrixWatch& watch)
{
    SeparatrixResult result;
    const Twiss& twiss = model.Twiss;
    // The chromaticity is a divisor below. This return comes before anything in the model has been
    // changed.
    if (std::abs(twiss.ChromaticityX) < 0.01) return {.Outcome = SeparatrixOutcome::ChromaticityTooSmall};
    Separatrices& s = model.Separatrices;
    s.SeparatrixPoints1.Fill({});
    s.SeparatrixPoints2.Fill({});

    Lattice& lattice = model.Lattice;
    const int unit = map.MapPositionUnit();
    const int first = model.Condensed.CondensedFirstSlot;
    const Walls savedH = lattice.ChamberWallsH[first], savedV = lattice.ChamberWallsV[first];
    const char savedShape = lattice.ApertureShape[first];
    const auto setWalls = [&](const Walls& h, const Walls& v, char shape) {
        // The slot is looked up at each call, since a map built in between may have moved it.
        for (const int slot : {model.Condensed.CondensedFirstSlot, unit}) {
            lattice.ChamberWallsH[slot] = h, lattice.ChamberWallsV[slot] = v, lattice.ApertureShape[slot] = shape;
        }
    };
    const double h = std::abs(input.HalfAperture);
    setWalls({-h, h}, {-h, h}, 'R');
    // The walls go back to the map position and to the first condensed slot of the moment, however the search ends.
    const Undo wallsBack{[&] {
        setWalls(savedH, savedV, savedShape);
        model.Particles.Reset();
    }};
    TestParticle particle{model, map, input, watch};
    const auto finish = [&](SeparatrixOutcome outcome) {
        result.Outcome = outcome;
        return result;
    };

    const double tune = twiss.TuneX;
    const double whole = std::trunc(tune), fraction = tune - whole;
    // Tune 1.31 aims at 1.3333 and tune 1.70 at 1.6667. With a chromaticity of −5 the first gives
    // dp/p = 0.0233 / −5 = −0.0047, which is within the limit of 0.007.
    const double target = whole + (fraction >= 0 && fraction <= 0.5 ? 1.0 / 3 : 2.0 / 3);
    const double dpRes = (target - tune) / twiss.ChromaticityX;
    result.ResonanceDeviation = dpRes;
    if (std::abs(dpRes) > 0.007) return finish(SeparatrixOutcome::ResonanceTooFar);

    // The start point is the off-momentum orbit at the map position: from the dispersion, or the closed orbit that
    // a map about it has found.
    const auto orbitAt = [&](double dpp, Coordinate& start) {
        const int f = model.Condensed.CondensedFirstSlot;
        // At dp/p = −0.004 a dispersion of 2 m puts the start 8 mm to the negative side.
        start = {dpp * twiss.Dx[f], dpp * twiss.DDx[f]};
        if (map.SelectMomentum(dpp, watch.Ask) != MapBuild::Built) return false;
        if (const PhaseSpaceMap::Entry* entry = map.Find(dpp); entry && entry->AboutOrbit) start = entry->OrbitX;
        return true;
    };
    Coordinate base;
    if (!orbitAt(dpRes, base)) return finish(SeparatrixOutcome::MapFailed);
    const double beta = twiss.BetaX[model.Condensed.CondensedFirstSlot];

    // A probe a step out from the base point: lost, the step shrinks; surviving, the base point moves round it.
    double step = 0.003;
    int state = 1;
    for (;;) {
        particle.Place({base.Position + step, base.Angle}, dpRes, Green);
        const MapTurnResult probe = particle.Run(1999);
        if (probe == MapTurnResult::MapFailed) return finish(SeparatrixOutcome::MapFailed);
        if (particle.Stop()) return finish(SeparatrixOutcome::Stopped);
        if (probe == MapTurnResult::NoBeam) {
            // Lost probes take the step from 3 mm through 2.25, 1.69 and 1.27 to 0.95 mm, and a
            // loss at that size ends the search.
            if (step < 0.001) break;
            step *= 0.75;
            state = 1;
            continue;
        }
        // In units of the step, and of step/β for the angle, the base point visits (1, 1), (−1,
        // 1), (−1, −1) and (0, −1) from where it stood. A fifth survival in a row gives up; a loss
        // starts the round again from the place reached.
        switch (state) {
            case 1: base.Position += step, base.Angle += step / beta; break;
            case 2: base.Position -= 2 * step; break;
            case 3: base.Angle -= 2 * step / beta; break;
            case 4: base.Position += step; break;
            default: return finish(SeparatrixOutcome::NotLocalised);
        }
        ++state;
    }

    // The spiral at the resonance.
    Points& p1 = s.SeparatrixPoints1;
    // Repeats the last probe, which is known to be lost within its 1999 turns, this time recording
    // each point.
    particle.Place({base.Position + step, base.Angle}, dpRes, White);
    int len1 = 0;
    for (MapTurnResult r = MapTurnResult::Done; r == MapTurnResult::Done && len1 < 1999;) {
        p1[++len1] = particle.X();
        r = particle.Turn();
    }
    int m1 = 1;
    for (int k = 1; k <= len1 / 3; ++k) {
        // Keeps the last triple whose triangle is still tiny; the turns before it, spent close to
        // the fixed point, are cut off.
        if (SeparatrixTriangleArea(p1, 3 * k) < 1e-7) m1 = k;
    }
    if (3 * m1 <= len1) MoveToFront(p1, 3 * m1, len1);
    // Whole triples only: 100 points cut at triple 10 leave 71, of which 69 count. Fewer than
    // three points give a length of 0.
    len1 = (len1 - 3 * m1 + 1) / 3 * 3;
    for (int i = len1 + 1; i <= MaxSeparatrixPoints; ++i) p1[i] = {SeparatrixEndMarker, SeparatrixEndMarker};
    if (len1 >= 3) {
        // At the resonance three successive turns lie round the fixed point, so their mean is the
        // estimate of it.
        const Coordinate fixed{(p1[1].Position + p1[2].Position + p1[3].Position) * 0.333333,
                               (p1[1].Angle + p1[2].Angle + p1[3].Angle) * 0.333333};
        p1[1] = p1[2] = p1[3] = fixed;
    }
    result.FixedPoint = p1[1];

    // The waiting beam: its stable edge, coarse and fine.
    const double dpOff = dpRes + input.MomentumSpread;
    result.OffResonanceDeviation = dpOff;
    if (!orbitAt(dpOff, base)) return finish(SeparatrixOutcome::MapFailed);
    int k = 0;
    MapTurnResult probe = MapTurnResult::Done;
    // Steps out from the orbit by 1 mm until a particle is lost; `k` is then the first lost step.
    // Surviving all 30 means there is no edge to find.
    while (probe == MapTurnResult::Done && k < 30) {
        ++k;
        particle.Place({base.Position + 0.001 * k, base.Angle}, dpOff, Cyan);
        probe = particle.Run(500);
        if (probe == MapTurnResult::MapFailed) return finish(SeparatrixOutcome::MapFailed);
        if (particle.Stop()) return finish(SeparatrixOutcome::Stopped);
    }
    if (probe == MapTurnResult::Done) return finish(SeparatrixOutcome::StableWithinAperture);
    int f = 0;
    probe = MapTurnResult::Done;
    while (probe == MapTurnResult::Done && f < 10) {
        ++f;
        // Starts from the last coarse step that survived: a loss at k = 7 and f = 4 puts the edge
        // at 6.4 mm. Step f = 10 falls on the coarse position already lost.
        particle.Place({base.Position + 0.001 * (k - 1) + 0.0001 * f, base.Angle}, dpOff, Magenta);
        probe = particle.Run(500);
        if (particle.Stop()) return finish(SeparatrixOutcome::Stopped);
        if (probe == MapTurnResult::MapFailed) break;
    }
    const auto offset = [&](int fine) { return base.Position + 0.001 * (k - 1) + 0.0001 * fine; };

    Points& p2 = s.SeparatrixPoints2;
    Points& pv = s.SeparatrixPoints3;
    particle.Place({offset(f), base.Angle}, dpOff, White);
    int len2 = 0;
    for (MapTurnResult r = MapTurnResult::Done; r == MapTurnResult::Done && len2 < 500;) {
        ++len2;
        p2[len2] = particle.X();
        pv[len2] = particle.Z();
        r = particle.Turn();
        if (r == MapTurnResult::MapFailed) return finish(SeparatrixOutcome::MapFailed);
        if (particle.Stop()) return finish(SeparatrixOutcome::Stopped);
    }

    // The stable triangle, from a particle inside it that survives its 1000 turns: two fine steps in, and further in
    // while it is lost, so that the emittance is that of the triangle and not of an escape.
    for (int fine = f - 2;; --fine) {
        particle.Place({offset(fine), base.Angle}, dpOff, White);
        // The triangle uses the table from 1001 on, behind the outgoing track, which takes at most
        // the first 500 points.
        int i = 1000;
        MapTurnResult r = MapTurnResult::Done;
        while (r == MapTurnResult::Done && i < MaxSeparatrixPoints) {
            p2[++i] = particle.X();
            r = particle.Turn();
        }
        if (r == MapTurnResult::MapFailed) return finish(SeparatrixOutcome::MapFailed);
        // Also ends once the start has come back to the orbit itself, where going further in makes
        // no sense, even if that particle was lost.
        if (r == MapTurnResult::Done || offset(fine) <= base.Position) break;
        for (int j = 1001; j <= MaxSeparatrixPoints; ++j) p2[j] = {};
    }

    int m2 = 1;
    double smallest = 1000;
    for (int i = 1; i <= len2 / 3 - 1; ++i) {
        // The triple after which the triangle grows least, possibly shrinking, marks where the
        // track lingers before it runs out.
        const double growth = SeparatrixTriangleArea(p2, 3 * (i + 1)) - SeparatrixTriangleArea(p2, 3 * i);
        if (growth < smallest) smallest = growth, m2 = i;
    }
    // Has to come before the move: the corners are written to points 3·m2 to 3·m2 + 2, which the
    // move then makes points 1 to 3.
    EstimateSeparatrixCorners(s, m2);
    if (3 * m2 <= len2) MoveToFront(p2, 3 * m2, len2);
    len2 = (len2 - 3 * m2 + 1) / 3 * 3;
    // Stops at the middle of the table so that the triangle behind it survives for the emittance.
    for (int i = len2 + 1; i <= MaxSeparatrixPoints / 2; ++i) p2[i] = {SeparatrixEndMarker, SeparatrixEndMarker};
    // From here on the tracks are usable, even when the outcome below says that one of them falls
    // short of the septum.
    result.Recorded = true;
    result.Count1 = len1, result.Count2 = len2;

    double largest = 0;
    for (int kk = 335; kk <= 666; ++kk) largest = std::max(largest, SeparatrixTriangleArea(p2, 3 * kk));
    // An area of 3.14e-5 m·rad comes out as 10 π mm mrad.
    result.Emittance = largest * 1e6 / std::numbers::pi;

    // The septum is the wall nearer the beam, of the walls the map position has of its own.
    const double w = std::abs(savedH.Low) < std::abs(savedH.High) ? savedH.Low : savedH.High;
    result.Septum = w;
    const std::span<const Coordinate> on{&p1[1], static_cast<std::size_t>(len1)};
    const std::span<const Coordinate> off{&p2[1], static_cast<std::size_t>(len2)};
    const SeptumCrossing c1 = FindTableCrossing(on, w), c2 = FindTableCrossing(off, w);
    result.StepOn = c1.Step, result.AngleOn = c1.Angle, result.StepOff = c2.Step, result.AngleOff = c2.Angle;
    if (c1.Step == SeptumNotReached) return finish(SeparatrixOutcome::OnResonanceShort);
    if (c2.Step == SeptumNotReached) return finish(SeparatrixOutcome::OffResonanceShort);
    // The step carries its sign outwards, so the far edge lies a step beyond the septum on either side.
    const auto farEdge = [&](const std::span<const Coordinate> track, double stepAt, double& edge, double& angle,
                             bool& reached) {
        // With the septum at −30 mm and a step of −8 mm the far edge is at −38 mm.
        edge = w + stepAt;
        const SeptumCrossing far = FindTableCrossing(track, edge);
        angle = far.Angle;
        reached = far.Step != SeptumNotReached;
    };
    // `SeptumReachedLast` stands in place of a step length, so no far edge can be reckoned from
    // it.
    if (c1.Step != SeptumReachedLast) farEdge(on, c1.Step, result.FarEdgeOn, result.FarAngleOn, result.FarOnReached);
    if (c2.Step != SeptumReachedLast)
        farEdge(off, c2.Step, result.FarEdgeOff, result.FarAngleOff, result.FarOffReached);
    return finish(SeparatrixOutcome::Done);
}

}  // namespace kesta
