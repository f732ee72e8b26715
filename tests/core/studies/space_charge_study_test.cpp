#include "core/studies/space_charge_study.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/editor/subdivision.h"
#include "core/files/snapshots.h"
#include "core/model/points.h"
#include "core/optics/space_charge.h"
#include "core/optics/twiss.h"
#include "core/studies/central_optics.h"
#include "core/studies/study_entry.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"

namespace kesta {
namespace {

using test::ScriptedDialogs;

constexpr double ProtonRadius = 1.534698e-18;  // e²/(4πε₀·m·c²) [m]

Model EnteredRing(Model model)
{
    ScriptedDialogs dialogs{model};
    EXPECT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    return model;
}

/// Gives the data dialog the answer `input`, and lets the convergence dialog iterate until the optics agree.
void Script(ScriptedDialogs& dialogs, Model& model, const IncoherentSpaceChargeInput& input)
{
    dialogs.OnSpaceChargeData = [&model, input](SpaceChargeKind) {
        ApplyIncoherentSpaceChargeInput(model, input);
        return true;
    };
    dialogs.OnConvergence = [&model](SpaceChargeConvergence& run) {
        while (!run.Unstable && run.Factor > 1e-14 && run.CycleCount < 60)
            RunMoreSpaceChargeCycles(model, Study::Ring, run);
        return ConvergenceAnswer::Accept;
    };
}

TEST(SpaceChargeStudy, AWeakRoundBeamShiftsTheTunesAsTheFirstOrderFormulaSays)
{
    // With a field index of ½ both planes have β = R·√2 everywhere, so a beam of equal emittances is round.
    constexpr double Radius = 5, Emittance = 10, Current = 0.05;
    Model model = EnteredRing(
        test::ModelOf(test::Repeat({test::SectorBend("B", Radius * Pi / 2, Pi / 2, 0.5 / Square(Radius))}, 4)));
    model.Beam.Particle.KineticEnergy = 0.1;
    ComputeRelativisticData(model);
    const double tuneX = model.Twiss.TuneX, tuneZ = model.Twiss.TuneZ;

    ScriptedDialogs dialogs{model};
    Script(dialogs, model, {.BeamCurrent = Current, .EmittanceH = Emittance, .EmittanceV = Emittance});
    ASSERT_EQ(SwitchSpaceChargeOn(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs).Outcome,
              StudyOutcome::ShowTwissTable);
    ASSERT_TRUE(model.SpaceCharge.IncoherentSpaceChargeOn);

    // ΔQ = −N·r0/(2π·β²·γ³·ε) for N particles in the ring and the emittance ε = a²/β of the uniform beam's edge a,
    // which lies at two sigma.
    const BeamParticle& proton = model.Beam.Particle;
    const double particles =
        Current * model.Lattice.TotalLength() / (1.602189e-19 * proton.RelativisticBeta * SpeedOfLight);
    const double edgeEmittance = 4 * Emittance * 1e-6;
    const double expected =
        particles * ProtonRadius /
        (TwoPi * Square(proton.RelativisticBeta) * std::pow(proton.RelativisticGamma, 3) * edgeEmittance);
    ASSERT_GT(expected, 1e-3);  // large enough to mean something, small enough to be first order
    ASSERT_LT(expected, 5e-3);
    EXPECT_NEAR((tuneX - model.Twiss.TuneX) / expected, 1, 0.02);
    EXPECT_NEAR((tuneZ - model.Twiss.TuneZ) / expected, 1, 0.02);
}

struct SpaceChargeRun {
    const char* name;
    IncoherentSpaceChargeInput input;
    void (*prepare)(Model&, ScriptedDialogs&);
    bool on;  ///< whether space charge is on afterwards
    std::vector<StudyMessage> told;
};

/// Whatever happens, space charge OFF, and then Back, leave the lattice and its optics as they were.
TEST(SpaceChargeStudy, OnAndOffLeaveTheLatticeAsItWas)
{
    const IncoherentSpaceChargeInput weak{.BeamCurrent = 0.01}, strong{.BeamCurrent = 300};
    const SpaceChargeRun runs[] = {
        {"success", weak, [](Model&, ScriptedDialogs&) {}, true, {}},
        {"no sub-division",
         weak,
         [](Model&, ScriptedDialogs& d) { d.OnSubdivide = [](SpaceChargeKind) { return false; }; },
         false,
         {}},
        {"no data",
         weak,
         [](Model&, ScriptedDialogs& d) { d.OnSpaceChargeData = [](SpaceChargeKind) { return false; }; },
         false,
         {}},
        {"reset",
         weak,
         [](Model&, ScriptedDialogs& d) {
             d.OnConvergence = [](SpaceChargeConvergence&) { return ConvergenceAnswer::Reset; };
         },
         false,
         {}},
        {"no images",
         {.BeamCurrent = 0.01, .ImageForces = true},
         [](Model& m, ScriptedDialogs&) {
             m.Lattice.ChamberWallsV.Fill({0, 0}, 1);
         },
         false,
         {StudyMessage::ImagesNeedApertures}},
        // Accepting a pass without a periodic solution would flag stale Twiss functions valid.
        {"unstable", strong, [](Model&, ScriptedDialogs&) {}, false, {StudyMessage::UnstableInBothPlanes}},
    };
    for (const SpaceChargeRun& run : runs) {
        SCOPED_TRACE(run.name);
        Model model = EnteredRing(test::LoadExample("fodo"));
        const Model original = model;
        ScriptedDialogs dialogs{model};
        Script(dialogs, model, run.input);
        run.prepare(model, dialogs);
        SaveTempLattice(model, Snapshot::Study);  // with what `prepare` did to the walls
        const Lattice prepared = model.Lattice;

        (void)SwitchSpaceChargeOn(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs);
        EXPECT_EQ(model.SpaceCharge.IncoherentSpaceChargeOn, run.on);
        EXPECT_EQ(model.State.TwissSolutionValid, true);
        if (run.on) {
            EXPECT_NE(model.Twiss.TuneX, original.Twiss.TuneX);
            // The table of the optics without space charge starts with its first line.
            EXPECT_EQ(SwitchSpaceChargeOff(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs),
                      (StudyFollowUp{StudyOutcome::ShowTwissTable, TableFromTop}));
        }
        EXPECT_EQ(dialogs.Told, run.told);
        EXPECT_FALSE(model.SpaceCharge.IncoherentSpaceChargeOn || model.SpaceCharge.SpaceChargeImageForces);
        EXPECT_TRUE(model.Lattice == prepared);
        EXPECT_TRUE(model.State.ResultValid[Result::Twiss]);
        for (int k = 1; k <= model.Lattice.EndSlot() + 1; ++k) {
            ASSERT_EQ(model.UnitMatrix[k], original.UnitMatrix[k]) << k;
            ASSERT_NEAR(model.Twiss.BetaX[k], original.Twiss.BetaX[k], 1e-12) << k;
            ASSERT_NEAR(model.Twiss.BetaZ[k], original.Twiss.BetaZ[k], 1e-12) << k;
        }
        EXPECT_NEAR(model.Twiss.TuneX, original.Twiss.TuneX, 1e-12);

        EXPECT_EQ(ReturnToMainWindow(model, Study::Ring, dialogs).Outcome, StudyOutcome::LeftForMain);
        EXPECT_TRUE(GetUnits(model.Lattice) == GetUnits(prepared));
    }
}

TEST(SpaceChargeStudy, OffMayUndoTheSubdivisionThatOnMade)
{
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo);
        Model model = EnteredRing(test::LoadExample("fodo"));
        const std::vector<Unit> units = GetUnits(model.Lattice);
        ScriptedDialogs dialogs{model};
        Script(dialogs, model, {.BeamCurrent = 0.01});
        dialogs.OnSubdivide = [&model](SpaceChargeKind) {
            SaveTempLattice(model, Snapshot::Undivided);
            EXPECT_EQ(SubdivideUnits(model, 0.15), SubdivisionResult::Ok);
            EXPECT_EQ(RecomputeOptics(model, Study::Ring), Status::Ok);
            AdoptAsCentralLattice(model);
            return true;
        };
        dialogs.Answers[StudyQuestion::UndoSubdivision] = undo;
        ASSERT_EQ(SwitchSpaceChargeOn(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs).Outcome,
                  StudyOutcome::ShowTwissTable);
        const int sliced = model.Lattice.UnitCount;
        ASSERT_GT(sliced, std::ssize(units));

        (void)SwitchSpaceChargeOff(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs);
        EXPECT_EQ(dialogs.Asked, std::vector{StudyQuestion::UndoSubdivision});
        EXPECT_EQ(model.Lattice.UnitCount, undo ? std::ssize(units) : sliced);
        EXPECT_EQ(GetUnits(model.Lattice) == units, undo);
        (void)ReturnToMainWindow(model, Study::Ring,
                                 dialogs);  // the lattice of the window, as OFF left it
        EXPECT_EQ(model.Lattice.UnitCount, undo ? std::ssize(units) : sliced);
    }
}

TEST(SpaceChargeStudy, IncoherentOffLeavesAnOffAxisLatticeForTheCentralOne)
{
    Model model = EnteredRing(test::LoadExample("fodo"));
    const std::vector<Unit> central = GetUnits(model.Lattice);
    ScriptedDialogs dialogs{model};
    Script(dialogs, model, {.BeamCurrent = 0.01});
    ASSERT_EQ(SwitchSpaceChargeOn(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs).Outcome,
              StudyOutcome::ShowTwissTable);
    model.Lattice.QuadGradient[2] *= 1.01;  // as the lattice rebuilt round an off-axis orbit would be
    model.Options.OffAxisOpticsOn = true;
    model.State.ResultValid[Result::OffAxisOrbit] = true;
    model.OffAxis.EquilibriumOrbitCurrent = 2;

    (void)SwitchSpaceChargeOff(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs);
    EXPECT_TRUE(GetUnits(model.Lattice) == central);
    EXPECT_FALSE(model.Options.OffAxisOpticsOn || model.State.ResultValid[Result::OffAxisOrbit]);
    EXPECT_EQ(model.OffAxis.EquilibriumOrbitCurrent, 1);
}

TEST(SpaceChargeStudy, TheIncoherentBeamEdgeFollowsTheDistribution)
{
    Model model;
    for (const BeamDistribution& distribution : BeamDistributions()) {
        model.Beam.DistributionFormFactor = distribution.FormFactor;
        model.Beam.MomentumDeviation = 0.001;
        ApplyIncoherentSpaceChargeInput(model, {.BeamCurrent = 0.1, .RFCage = true, .RFCageClearance = 0.03});
        EXPECT_EQ(model.Beam.EnvelopeSigmasH, distribution.EdgeSigmas);
        EXPECT_EQ(model.Beam.EnvelopeSigmasV, distribution.EdgeSigmas);
        EXPECT_EQ(model.Beam.MomentumDeviation, 0);
        EXPECT_EQ(model.SpaceCharge.RFCageClearance, 0.03);
    }
    model.Beam.DistributionFormFactor = 4.5;  // a value of a file that the dialog does not offer
    ApplyIncoherentSpaceChargeInput(model, {});
    EXPECT_EQ(model.Beam.EnvelopeSigmasH, 2.5);

    // Without a cage the coherent images come from the walls, and the beam's size does not matter.
    ApplyCoherentSpaceChargeInput(model, {.BeamCurrent = 0.2, .Beam = {7, 7, 3, 3}});
    EXPECT_TRUE(model.SpaceCharge.SpaceChargeImageForces);
    EXPECT_FALSE(model.SpaceCharge.SpaceChargeRFCage);
    EXPECT_NE(model.Beam.EmittanceH, 7);
    ApplyCoherentSpaceChargeInput(model, {.BeamCurrent = 0.2, .RFCage = true, .Beam = {7, 7, 3, 3}});
    EXPECT_EQ(model.Beam.EmittanceH, 7);
    EXPECT_EQ(model.Beam.EnvelopeSigmasV, 3);
}

TEST(SpaceChargeStudy, ALineConvergesAndNeverReportsInstability)
{
    Model model = test::LoadExample("line");
    ScriptedDialogs entry{model};
    ASSERT_EQ(EnterLineMode(model, entry).Outcome, StudyOutcome::Entered);
    const TwissPoint start = GetTwissPoint(model.Twiss, 1);
    ScriptedDialogs dialogs{model};
    std::vector<double> factors;
    Script(dialogs, model, {.BeamCurrent = 0.5});
    dialogs.OnConvergence = [&](SpaceChargeConvergence& run) {
        for (int round = 0; round < 4; ++round) {
            factors.push_back(run.Factor);
            RunMoreSpaceChargeCycles(model, Study::Line, run);
        }
        return ConvergenceAnswer::Accept;
    };
    ASSERT_EQ(SwitchSpaceChargeOn(model, Study::Line, SpaceChargeKind::Incoherent, dialogs).Outcome,
              StudyOutcome::ShowTwissTable);
    EXPECT_EQ(GetTwissPoint(model.Twiss, 1), start);
    ASSERT_EQ(factors.size(), 4);
    EXPECT_LT(factors.back(), factors.front());
    (void)SwitchSpaceChargeOff(model, Study::Line, SpaceChargeKind::Incoherent, dialogs);
    EXPECT_EQ(dialogs.Told, std::vector{StudyMessage::IncoherentOffCheckInput});
}

// Optics accepted with a factor far from the "<< 1" that the dialog asks for are marked as not converged, until
// space charge goes off.
TEST(SpaceChargeStudy, AcceptedOpticsFarFromConvergenceAreMarked)
{
    const struct {
        double Current;  ///< [A]
        bool Unconverged;
    } cases[] = {{1, false}, {50, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Current);
        Model model = EnteredRing(test::LoadExample("fodo"));
        ScriptedDialogs dialogs{model};
        Script(dialogs, model, {.BeamCurrent = c.Current});
        double factor = 0;
        dialogs.OnConvergence = [&factor](SpaceChargeConvergence& run) {
            EXPECT_FALSE(run.Unstable);
            factor = run.Factor;
            return ConvergenceAnswer::Accept;
        };
        ASSERT_EQ(SwitchSpaceChargeOn(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs).Outcome,
                  StudyOutcome::ShowTwissTable);
        EXPECT_EQ(factor >= ConvergedFactorLimit, c.Unconverged) << factor;
        EXPECT_EQ(model.SpaceCharge.Unconverged, c.Unconverged);
        (void)SwitchSpaceChargeOff(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs);
        EXPECT_FALSE(model.SpaceCharge.Unconverged);
    }
}

/// The line of the examples in its window.
Model EnteredLine()
{
    Model model = test::LoadExample("line");
    ScriptedDialogs entry{model};
    EXPECT_EQ(EnterLineMode(model, entry).Outcome, StudyOutcome::Entered);
    return model;
}

bool AllFinite(const Twiss& twiss, int endSlot)
{
    for (int k = 1; k <= endSlot; ++k) {
        for (const double value : {twiss.BetaX[k], twiss.AlphaX[k], twiss.BetaZ[k], twiss.AlphaZ[k], twiss.Dx[k],
                                   twiss.DDx[k], twiss.Dz[k], twiss.DDz[k], twiss.MuX[k], twiss.MuZ[k]}) {
            if (!std::isfinite(value)) return false;
        }
    }
    return true;
}

// A current far beyond what the line can hold sends its functions to infinity. They were offered with the factor
// "nan" and accepted: the table then read βx 8.5e17, then inf and nan.
TEST(SpaceChargeStudy, FunctionsThatDoNotStayFiniteAreAnUnstablePass)
{
    Model model = EnteredLine();
    const Twiss original = model.Twiss;
    const int end = model.Lattice.EndSlot();
    ScriptedDialogs dialogs{model};
    Script(dialogs, model, {.BeamCurrent = 1e6});
    std::optional<SpaceChargeConvergence> offered;
    dialogs.OnConvergence = [&](SpaceChargeConvergence& run) {
        offered = run;
        EXPECT_TRUE(AllFinite(model.Twiss, end));  // the pass that failed was undone
        return ConvergenceAnswer::Accept;
    };
    EXPECT_EQ(SwitchSpaceChargeOn(model, Study::Line, SpaceChargeKind::Incoherent, dialogs).Outcome,
              StudyOutcome::ShowTwissTable);
    ASSERT_TRUE(offered && offered->Unstable);
    EXPECT_EQ(offered->Factor, UnstableFactor);
    EXPECT_EQ(dialogs.Told, (std::vector{StudyMessage::UnstableInBothPlanes, StudyMessage::IncoherentOffCheckInput}));
    EXPECT_FALSE(model.SpaceCharge.IncoherentSpaceChargeOn);
    for (int k = 1; k <= end; ++k) {
        ASSERT_NEAR(model.Twiss.BetaX[k], original.BetaX[k], 1e-9) << k;
        ASSERT_NEAR(model.Twiss.BetaZ[k], original.BetaZ[k], 1e-9) << k;
    }
}

// After such a pass a smaller current starts from the functions before it, and converges.
TEST(SpaceChargeStudy, ASmallerCurrentRecoversFromFunctionsThatDidNotStayFinite)
{
    Model model = EnteredLine();
    ScriptedDialogs dialogs{model};
    Script(dialogs, model, {.BeamCurrent = 1e6});
    dialogs.OnConvergence = [&model](SpaceChargeConvergence& run) {
        EXPECT_TRUE(run.Unstable);
        ChangeSpaceChargeCurrent(model, Study::Line, run, 0.5);
        for (int round = 0; round < 10 && !run.Unstable && run.Factor > 1e-6; ++round) {
            RunMoreSpaceChargeCycles(model, Study::Line, run);
        }
        EXPECT_FALSE(run.Unstable);
        EXPECT_LT(run.Factor, 1e-6);
        return ConvergenceAnswer::Accept;
    };
    EXPECT_EQ(SwitchSpaceChargeOn(model, Study::Line, SpaceChargeKind::Incoherent, dialogs).Outcome,
              StudyOutcome::ShowTwissTable);
    EXPECT_TRUE(model.SpaceCharge.IncoherentSpaceChargeOn);
    EXPECT_FALSE(model.SpaceCharge.Unconverged);
    EXPECT_TRUE(AllFinite(model.Twiss, model.Lattice.EndSlot()));
}

/// One pass as the iteration makes it, with nothing kept from earlier ones: the matrices from the functions in force,
/// the periodic solution, the functions along the ring. Its factor, or none if the ring is unstable.
std::optional<double> PlainSpaceChargePass(Model& model)
{
    const int end = model.Lattice.EndSlot();
    const TwissPoint before = GetTwissPoint(model.Twiss, end);
    EXPECT_EQ(ComputeSpaceChargeMatrices(model), Status::Ok);
    if (!ComputePeriodicTwiss(model).Stable) return std::nullopt;
    EXPECT_EQ(PropagateTwiss(model, Study::Ring), Status::Ok);
    return TwissPointMismatch(before, GetTwissPoint(model.Twiss, end));
}

struct PlainPass {
    double Factor;
    Twiss Optics;
};

// On fodo at 100 A the passes find the self-consistent optics (factor 3e-12 at pass 9) and then let rounding grow
// fivefold a pass, until the ring seems unstable at pass 23. Each round of further cycles keeps what a plain
// iteration gives as long as it ends on its best pass, and otherwise the best pass below the limit; only a current
// whose passes never come near self-consistent optics is called unstable.
TEST(SpaceChargeStudy, FurtherCyclesNeverGiveUpSelfConsistentOptics)
{
    const struct {
        double Current;  ///< [A]
        bool Found;      ///< some plain pass is self-consistent
        bool Diverges;   ///< the plain passes end unstable within 40
    } cases[] = {{90, true, false}, {100, true, true}, {110, true, true}, {140, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Current);
        Model model = EnteredRing(test::LoadExample("fodo"));
        const Beam beam = model.Beam;
        ScriptedDialogs dialogs{model};
        Script(dialogs, model,
               {.BeamCurrent = c.Current,
                .EmittanceH = beam.EmittanceH,
                .EmittanceV = beam.EmittanceV,
                .MomentumSpread = beam.MomentumSpread});
        dialogs.OnConvergence = [&](SpaceChargeConvergence& run) {
            EXPECT_FALSE(run.Found);  // three passes are far from it
            std::vector<PlainPass> plain;
            Model other = model;
            while (plain.size() < 40) {
                const std::optional<double> factor = PlainSpaceChargePass(other);
                if (!factor) break;
                plain.push_back({*factor, other.Twiss});
            }
            EXPECT_EQ(plain.size() < 40, c.Diverges);
            const PlainPass* best = nullptr;
            for (std::size_t round = 1; 3 * round <= 45; ++round) {
                RunMoreSpaceChargeCycles(model, Study::Ring, run);
                for (std::size_t k = 3 * (round - 1); k < 3 * round && k < plain.size(); ++k) {
                    if (plain[k].Factor < SelfConsistentFactorLimit && (!best || plain[k].Factor < best->Factor))
                        best = &plain[k];
                }
                const std::size_t last = 3 * round - 1;
                const PlainPass* expected = best;
                if (last < plain.size() && (!best || plain[last].Factor <= best->Factor)) expected = &plain[last];
                if (!expected) {
                    EXPECT_TRUE(run.Unstable);
                    return ConvergenceAnswer::Reset;
                }
                SCOPED_TRACE(run.CycleCount);
                EXPECT_FALSE(run.Unstable);
                EXPECT_EQ(run.Factor, expected->Factor);
                EXPECT_EQ(model.Twiss.TuneX, expected->Optics.TuneX);
                EXPECT_EQ(model.Twiss.TuneZ, expected->Optics.TuneZ);
                bool same = true;
                for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
                    same = same && model.Twiss.BetaX[k] == expected->Optics.BetaX[k] &&
                           model.Twiss.DDz[k] == expected->Optics.DDz[k];
                }
                EXPECT_TRUE(same);
            }
            EXPECT_LT(run.Factor, SelfConsistentFactorLimit);
            return ConvergenceAnswer::Accept;
        };
        const StudyOutcome outcome =
            SwitchSpaceChargeOn(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs).Outcome;
        EXPECT_EQ(outcome, StudyOutcome::ShowTwissTable);
        EXPECT_EQ(model.SpaceCharge.IncoherentSpaceChargeOn, c.Found);
    }
}

}  // namespace
}  // namespace kesta
