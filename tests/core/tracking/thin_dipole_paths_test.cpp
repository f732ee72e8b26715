// A thin dipole bends the reference path in the matrices and the survey, so every path that tracks must see it so: on
// momentum a particle on the reference stays on it, a small amplitude follows the units' matrices, and off momentum
// the dipole bends a particle by the matrix's dispersion term.
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>

#include "core/optics/lattice_matrices.h"
#include "core/optics/orbit_point.h"
#include "core/orbits/bumps.h"
#include "core/orbits/momentum_scaling.h"
#include "core/orbits/off_axis_optics.h"
#include "core/orbits/off_momentum_orbit.h"
#include "core/orbits/statistics_runs.h"
#include "core/orbits/tracking_run.h"
#include "core/particle/trajectory.h"
#include "core/studies/central_optics.h"
#include "core/tracking/distribution_run.h"
#include "core/tracking/phase_space_map.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using test::Drift;
using test::Quadrupole;

Unit ThinDipole(std::string_view name, int order, double strength)
{
    return {.UnitName = NameText{name},
            .UnitType = UnitKind::Multipole,
            .MultipoleStrength = strength,
            .MultipoleOrder = order};
}

/// Eight FODO cells bent by sector bends, each with a thin dipole of 2 mrad in x, which the bend before it makes up
/// for, and one of 1 mrad in z, whose signs make a closed vertical bump over four cells: a closed ring, as the ring
/// window holds it on entry.
Model ThinDipoleRing()
{
    const double angle = 2 * std::numbers::pi / 16;
    std::vector<Unit> ring;
    for (int c = 0; c < 8; ++c) {
        const bool up = c % 4 == 0 || c % 4 == 3;
        for (const Unit& unit :
             {Quadrupole("QF", 0.5, -0.6), Drift("D", 1), test::SectorBend("BH", 2, angle + 2e-3),
              ThinDipole("H", 1, 2e-3), Drift("D", 1), Quadrupole("QD", 0.5, 0.6), Drift("D", 1),
              test::SectorBend("BV", 2, angle), ThinDipole(up ? "VU" : "VD", -1, up ? 1e-3 : -1e-3), Drift("D", 1)}) {
            ring.push_back(unit);
        }
    }
    Model model = test::ModelOf(ring);
    if (RecomputeOptics(model, Study::Ring) != Status::Ok) throw std::runtime_error{"the ring is unstable"};
    if (!model.Survey.IsCircularMachine) throw std::runtime_error{"the ring does not close"};
    AdoptAsCentralLattice(model);
    return model;
}

/// One turn from the entry of unit `first` on momentum by the units' matrices, with the kicks in memory at each unit's
/// entry.
Particle ByMatrices(const Model& model, Particle p, int first)
{
    const int n = model.Lattice.UnitCount;
    for (int j = 0; j < n; ++j) {
        const int k = (first - 1 + j) % n + 1;
        p.Xp += model.Orbit.KickArray[k].H;
        p.Zp += model.Orbit.KickArray[k].V;
        const Matrix6& m = model.UnitMatrix[k];
        const double v[4] = {p.X, p.Xp, p.Z, p.Zp};
        double next[4];
        for (int i = 0; i < 4; ++i) {
            next[i] = m(i + 1, 1) * v[0] + m(i + 1, 2) * v[1] + m(i + 1, 3) * v[2] + m(i + 1, 4) * v[3];
        }
        p = {next[0], next[1], next[2], next[3], 0};
    }
    return p;
}

/// What a path took as its start at the entry of unit `First` and where the particle was one turn later.
struct Pass {
    Particle Start, End;
    int First = 1;
};

/// The map position of the maps: a thin dipole, which stands on its own in the condensed lattice.
constexpr int MapPosition = 4;

Particle EndOfTrack(const Model& model, int slot)
{
    const Orbit& o = model.Orbit;
    return {o.OrbitX[slot].Position, o.OrbitX[slot].Angle, o.OrbitZ[slot].Position, o.OrbitZ[slot].Angle};
}

Pass Kernel(Model& model, const Particle& start, TrackFlags flags)
{
    model.Orbit.OrbitX[1] = {start.X, start.Xp};
    model.Orbit.OrbitZ[1] = {start.Z, start.Zp};
    TrackTrajectory(model, 1, model.Lattice.EndSlot(), flags);
    return {start, EndOfTrack(model, model.Lattice.EndSlot())};
}

Pass TrackingWindow(Model& model, const Particle& start)
{
    model.Orbit.TrajectoryStartUnit = 1;
    model.Orbit.MultiTurnDisplay = false;
    model.Orbit.OrbitX[1] = {start.X, start.Xp};
    model.Orbit.OrbitZ[1] = {start.Z, start.Zp};
    const TrackingRun run = RunTracking(model);
    EXPECT_FALSE(run.Outcome.Lost);
    return {start, EndOfTrack(model, run.EndSlot)};
}

/// A three-magnet bump in x tracked through the ring as a line; it starts on the reference.
Pass Bump(Model& model, const Particle&)
{
    const BumpKick kicks[] = {{.Unit = 2, .Kick = 1e-4}, {.Unit = 12, .Kick = -2e-4}, {.Unit = 22, .Kick = 1e-4}};
    ApplyBumpKicks(model, Plane::Horizontal, kicks, false, false);
    return {{}, EndOfTrack(model, model.Lattice.EndSlot())};
}

/// One machine of the trajectory statistics, with random kicks in the bends; it starts on the reference.
Pass TrajectoryStatistics(Model& model, const Particle&)
{
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaH = 2e-5;
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaV = 1e-5;
    RandomGenerator random{11};
    const StatisticsRun run =
        GenerateRandomTrajectories(model, 1, model.Lattice.EndSlot(), random, [](int, int) { return true; });
    EXPECT_EQ(run.Samples.size(), 1u);
    return {{}, EndOfTrack(model, model.Lattice.EndSlot())};
}

Pass PhaseSpaceMapTurn(Model& model, const Particle& start)
{
    PhaseSpaceMap map{model, Study::Ring, MapPosition, false};
    EXPECT_EQ(map.SelectMomentum(0, {}), MapBuild::Built);
    Particle p = start;
    EXPECT_TRUE(map.Turn(p));
    return {start, p, MapPosition};
}

/// The particles of a store of three, which the maps and the distribution tracking carry side by side.
void StoreParticles(Model& model, const Particle& start)
{
    model.Particles.Reset();
    for (int i = 0; i < 3; ++i) {
        model.Particles.Append({start.X, start.Xp}, {start.Z, start.Zp}, {});
    }
}

Particle FirstStored(const Model& model)
{
    const ParticleStore& s = model.Particles;
    EXPECT_FALSE(s.Lost(1));
    return {s.ParticlesH[1].Position, s.ParticlesH[1].Angle, s.ParticlesV[1].Position, s.ParticlesV[1].Angle};
}

Pass MapTurnOfTheStore(Model& model, const Particle& start)
{
    StoreParticles(model, start);
    PhaseSpaceMap map{model, Study::Ring, MapPosition, false};
    long turns = 0;
    EXPECT_EQ(ComputeMapTurn(model, map, turns, {.WallsOn = false}, {}), MapTurnResult::Done);
    return {start, FirstStored(model), MapPosition};
}

Pass DistributionSteps(Model& model, const Particle& start, bool batched)
{
    StoreParticles(model, start);
    DistributionTracker tracker{model};
    DistributionProgress progress{.Running = true};
    RandomGenerator random;
    const DistributionSettings settings{.WallsOn = false};
    const int n = model.Lattice.UnitCount;
    if (batched) {
        for (long done = 0; done < n;) done += tracker.Advance(progress, settings, n - done, random);
    } else {
        for (int step = 0; step < n; ++step) tracker.Step(progress, settings, random);
    }
    return {start, FirstStored(model)};
}

struct PathCase {
    const char* Name;
    std::function<Pass(Model&, const Particle&)> Run;
};

const PathCase Paths[] = {
    {"kernel, linear and uncoupled (bumps, seeds of the searches)",
     [](Model& m, const Particle& p) { return Kernel(m, p, {.NonlinearKicks = false, .CoupledTransport = false}); }},
    {"kernel, nonlinear and uncoupled (closed orbits, off-axis optics)",
     [](Model& m, const Particle& p) { return Kernel(m, p, {.NonlinearKicks = true, .CoupledTransport = false}); }},
    {"kernel, linear and coupled",
     [](Model& m, const Particle& p) { return Kernel(m, p, {.NonlinearKicks = false, .CoupledTransport = true}); }},
    {"kernel, nonlinear and coupled (tracking, statistics, maps, distributions)",
     [](Model& m, const Particle& p) { return Kernel(m, p, {.NonlinearKicks = true, .CoupledTransport = true}); }},
    {"tracking window", TrackingWindow},
    {"bump", Bump},
    {"trajectory statistics", TrajectoryStatistics},
    {"phase-space map, one particle", PhaseSpaceMapTurn},
    {"phase-space map, the store side by side", MapTurnOfTheStore},
    {"distribution tracking, one step at a time",
     [](Model& m, const Particle& p) { return DistributionSteps(m, p, false); }},
    {"distribution tracking, batched", [](Model& m, const Particle& p) { return DistributionSteps(m, p, true); }},
};

// A thin dipole bends the reference and kicks nothing on top of it: a particle on the axis stays there for a turn.
TEST(ThinDipolePaths, OnMomentumTheReferenceStaysAndSmallAmplitudesFollowTheMatrices)
{
    for (const PathCase& path : Paths) {
        SCOPED_TRACE(path.Name);
        {
            Model model = ThinDipoleRing();
            const Pass pass = path.Run(model, {});
            const Particle wanted = ByMatrices(model, pass.Start, pass.First);
            const double scale = std::abs(wanted.X) + std::abs(wanted.Xp) + std::abs(wanted.Z) + std::abs(wanted.Zp);
            // Exactly on the reference where there are no kicks; within rounding of the matrices where there are.
            EXPECT_NEAR(pass.End.X, wanted.X, 1e-13 * scale);
            EXPECT_NEAR(pass.End.Xp, wanted.Xp, 1e-13 * scale);
            EXPECT_NEAR(pass.End.Z, wanted.Z, 1e-13 * scale);
            EXPECT_NEAR(pass.End.Zp, wanted.Zp, 1e-13 * scale);
        }
        Model model = ThinDipoleRing();
        const Pass pass = path.Run(model, {.X = 1e-4, .Xp = -2e-5, .Z = 5e-5, .Zp = 1e-5});
        const Particle wanted = ByMatrices(model, pass.Start, pass.First);
        ASSERT_GT(std::abs(wanted.X) + std::abs(wanted.Z), 1e-6);
        EXPECT_NEAR(pass.End.X, wanted.X, 1e-15);
        EXPECT_NEAR(pass.End.Xp, wanted.Xp, 1e-15);
        EXPECT_NEAR(pass.End.Z, wanted.Z, 1e-15);
        EXPECT_NEAR(pass.End.Zp, wanted.Zp, 1e-15);
    }
}

/// The largest |x| and |z| of the orbit in memory over the ring.
double LargestOrbit(const Model& model)
{
    double largest = 0;
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        largest =
            std::max({largest, std::abs(model.Orbit.OrbitX[k].Position), std::abs(model.Orbit.OrbitZ[k].Position)});
    }
    return largest;
}

// The orbit searches, started as the commands start them, find the reference as the closed orbit without kicks, and the
// optics along it are those of the ring: the distorted orbit without kicks is on the axis at QF.
TEST(ThinDipolePaths, TheClosedOrbitWithoutKicksIsTheReference)
{
    struct Search {
        const char* Name;
        std::function<void(Model&)> Run;
    };
    const auto offAxis = [](bool distorted) {
        return [distorted](Model& model) {
            ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, 0, distorted), OffAxisStatus::Ok);
            TurnClosure closure = SearchOffAxisOrbit(model, distorted);
            for (int again = 0; again < 5 && !(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
                 ++again) {
                closure = SearchOffAxisOrbit(model, distorted);
            }
            ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
            EXPECT_LT(LargestOrbit(model), 1e-12);
            ASSERT_EQ(CompleteOffAxisRun(model, distorted).Status, OffAxisStatus::Ok);
        };
    };
    const Search searches[] = {
        {"closed-orbit search",
         [](Model& model) {
             model.Orbit.OrbitX[1] = model.Orbit.OrbitZ[1] = {};
             const TurnClosure closure = SearchOrbitAtMomentum(model);
             EXPECT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
         }},
        {"seed from the linear turn", [](Model& model) { SeedOrbitFromLinearTurn(model); }},
        {"off-axis optics at dp/p 0", offAxis(false)},
        {"distorted orbit without kicks", offAxis(true)},
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(search.Name);
        Model model = ThinDipoleRing();
        const double qx = model.Twiss.TuneX, qz = model.Twiss.TuneZ;
        search.Run(model);
        EXPECT_LT(std::abs(model.Orbit.OrbitX[1].Position), 1e-12);
        EXPECT_LT(std::abs(model.Orbit.OrbitZ[1].Position), 1e-12);
        EXPECT_NEAR(model.Twiss.TuneX, qx, 1e-9);
        EXPECT_NEAR(model.Twiss.TuneZ, qz, 1e-9);
    }
}

// The lattice rebuilt along an orbit distorted by kicks in x has that orbit as its reference path: its survey runs
// along the orbit in space, the kicks have become part of the thin dipoles' bends, and a particle on the new reference
// stays on it. One kick stands behind a quadrupole, whose bend along the orbit must not take the kick as well.
TEST(ThinDipolePaths, TheLatticeAlongADistortedOrbitHasItAsItsReference)
{
    for (const double dpp : {0.0, 2e-3}) {
        SCOPED_TRACE(dpp);
        Model model = ThinDipoleRing();
        model.Orbit.KickArray[13] = {2e-4, 0};
        model.Orbit.KickArray[27] = {-1e-4, 0};
        ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, dpp, true), OffAxisStatus::Ok);
        TurnClosure closure = SearchOffAxisOrbit(model, true);
        for (int again = 0; again < 5 && !(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
             ++again) {
            closure = SearchOffAxisOrbit(model, true);
        }
        ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
        const double distortion = LargestOrbit(model);
        EXPECT_GT(distortion, 1e-4);
        std::vector<Vector3> orbit;
        for (int k = 1; k <= model.Lattice.EndSlot(); ++k)
            orbit.push_back(ComputeOrbitPointInSpace(model, Study::Ring, k).Position);
        ASSERT_EQ(CompleteOffAxisRun(model, true).Status, OffAxisStatus::Ok);
        double largestGap = 0;
        for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
            const Survey& s = model.Survey;
            const Vector3 reference{s.SurveyX[k].Position, s.SurveyY[k].Position, s.SurveyZ[k].Position};
            Vector3 gap = reference - orbit[k - 1];
            // Off momentum the orbit has a vertical part from the vertical dispersion, which the rebuild, bending each
            // magnet in one plane, follows only to first order.
            if (dpp != 0) gap.Z = 0;
            largestGap = std::max(largestGap, Norm(gap));
        }
        // To the second order that the rebuild neglects; with the kicks counted twice it was larger than the orbit.
        EXPECT_LT(largestGap, 1e-2 * distortion);
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) ASSERT_EQ(model.Orbit.KickArray[k], Kick{}) << k;
        // The rebuilt lattice is made for the momentum of its reference.
        model.Beam.MomentumDeviation = 0;
        model.Orbit.OrbitX[1] = model.Orbit.OrbitZ[1] = {};
        ASSERT_TRUE(IsHorizontalOrbitClosed(SearchOrbitAtMomentum(model)));
        EXPECT_LT(LargestOrbit(model), 1e-3 * distortion);
    }
}

// A particle of momentum p(1 + δ) is bent by k/(1 + δ) where the reference is bent by k: relative to the reference
// that is k/(1 + δ) − k, which the matrix's dispersion term gives with the strengths scaled to the momentum, and −k·δ
// with the nominal ones; positions do not change in a thin unit.
TEST(ThinDipolePaths, OffMomentumADipoleBendsByTheDispersionTermOfItsMatrix)
{
    for (const int order : {1, -1}) {
        for (const double dpp : {1e-3, -0.02, 0.3}) {
            for (const bool scaled : {true, false}) {
                SCOPED_TRACE(testing::Message() << order << " " << dpp << " " << scaled);
                constexpr double K = 3e-3;
                Model model = test::ModelOf({ThinDipole("H", order, K)});
                BuildAllUnitMatrices(model);
                if (scaled) ScaleStrengthsByMomentum(model, dpp);
                model.Beam.MomentumDeviation = dpp;
                model.Orbit.OrbitX[1] = {1e-3, 2e-4};
                model.Orbit.OrbitZ[1] = {-1e-3, 3e-4};
                for (const TrackFlags flags : {TrackFlags{}, TrackFlags{.NonlinearKicks = false}}) {
                    TrackTrajectory(model, 1, 2, flags);
                    const double bend = scaled ? K / (1 + dpp) - K : -K * dpp;
                    const Orbit& o = model.Orbit;
                    EXPECT_EQ(o.OrbitX[2].Position, 1e-3);
                    EXPECT_EQ(o.OrbitZ[2].Position, -1e-3);
                    EXPECT_NEAR(o.OrbitX[2].Angle, 2e-4 + (order == 1 ? bend : 0), 1e-18);
                    EXPECT_NEAR(o.OrbitZ[2].Angle, 3e-4 + (order == -1 ? bend : 0), 1e-18);
                }
            }
        }
    }
}

// The off-momentum closed orbit is the dispersion times δ to first order, with the thin dipoles' share of the
// dispersion that the optics give them.
TEST(ThinDipolePaths, TheOffMomentumClosedOrbitFollowsTheDispersion)
{
    Model model = ThinDipoleRing();
    const Twiss twiss = model.Twiss;
    constexpr double Dpp = 1e-5;
    ASSERT_EQ(BeginOffAxisRun(model, Study::Ring, Dpp, false), OffAxisStatus::Ok);
    const TurnClosure closure = SearchOffAxisOrbit(model, false);
    ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
    double largestDz = 0;
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) largestDz = std::max(largestDz, std::abs(twiss.Dz[k]));
    EXPECT_GT(largestDz, 1e-3);  // the vertical thin dipoles make vertical dispersion
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        EXPECT_NEAR(model.Orbit.OrbitX[k].Position, twiss.Dx[k] * Dpp, 1e-3 * std::abs(twiss.Dx[k] * Dpp)) << k;
        EXPECT_NEAR(model.Orbit.OrbitZ[k].Position, twiss.Dz[k] * Dpp, 1e-3 * largestDz * Dpp) << k;
    }
}

}  // namespace
}  // namespace kesta
