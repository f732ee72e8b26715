/*
 * Runs the statistics generators for closed orbits, gradient errors, trajectories and corrected
 * orbits, and compares their samples with results found another way: machines rebuilt one by one,
 * first-order optics formulas, or the state left in the model. The generators work on the caller's
 * model and draw from the caller's random generator, so a fixed seed repeats a series and the last
 * machine can be read from the model afterwards. An observation unit of 0 asks for figures over
 * the whole machine, another number for those at that unit.
 */
#include "core/orbits/statistics_runs.h"

#include <numbers>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/orbits/betatron_modulation.h"
#include "core/orbits/closed_orbit.h"
#include "core/orbits/error_generators.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

// The kick in slot 3 stands there before any run. A random-orbit run must replace it, while a
// horizontal correction run must keep its vertical part, so tests of both kinds rely on it.
Model RingWithDipoleErrors()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaH = 1e-4;
    model.Settings.KickErrorSettings.RandomDipole.AxialShiftSigma = 1e-3;
    model.Orbit.KickArray[3] = {2e-5, -1e-5};
    return model;
}

TEST(RandomClosedOrbits, EachMachineIsTheClosedOrbitOfItsErrorsAndTheLastStaysInMemory)
{
    Model model = RingWithDipoleErrors();
    const int unit = 4, end = model.Lattice.EndSlot();
    for (const int observation : {0, unit}) {
        RandomGenerator random{17};
        const StatisticsRun run = GenerateRandomClosedOrbits(model, 3, observation, random, {});
        ASSERT_EQ(run.Outcome, Status::Ok);
        ASSERT_EQ(run.Samples.size(), 3u);

        // The same machines one by one, from the same generator.
        Model copy = model;
        // The same seed repeats the draws only if they are consumed in the same order: machine
        // after machine, and within one machine the call with true before the one with false.
        RandomGenerator again{17};
        for (const StatisticsSample& sample : run.Samples) {
            // Errors are added to the kicks already present, so without this reset the second
            // machine would also carry the errors of the first.
            copy.Orbit.KickArray.Fill({});
            AddErrors(copy, Study::Ring, ErrorKind::Dipole, true, again);
            AddErrors(copy, Study::Ring, ErrorKind::Dipole, false, again);
            ASSERT_EQ(ComputeClosedOrbitFromKicks(copy), Status::Ok);
            if (observation == 0) {
                double low = 0, high = 0, largest = 0;
                for (int k = 1; k <= end; ++k) {
                    const double x = copy.Orbit.OrbitX[k].Position;
                    // Both extremes start from slot 1, not from zero. An orbit running from 1 to 3
                    // mm then has a spread of 2 mm; starting from zero would give 3 mm.
                    low = k == 1 ? x : std::min(low, x), high = k == 1 ? x : std::max(high, x);
                    largest = std::max(largest, std::abs(x));
                }
                EXPECT_NEAR(sample.Quantity1, high - low, 1e-15);
                EXPECT_NEAR(sample.Quantity3, largest, 1e-15);
                EXPECT_GT(sample.Quantity1, 0);
            } else {
                // A single unit has no spread between extremes, so the first quantity is marked
                // undefined, and the third and fourth hold the absolute positions in the two
                // planes.
                EXPECT_EQ(sample.Quantity1, UndefinedStatistic);
                EXPECT_NEAR(sample.Quantity3, std::abs(copy.Orbit.OrbitX[unit].Position), 1e-15);
                EXPECT_NEAR(sample.Quantity4, std::abs(copy.Orbit.OrbitZ[unit].Position), 1e-15);
            }
        }
        // After the loop the copy holds the last machine's kicks and orbit. The model must hold
        // the same, with nothing left of the kick set in slot 3 beforehand.
        EXPECT_EQ(model.Orbit.KickArray, copy.Orbit.KickArray);
        for (int k = 1; k <= end; ++k)
            EXPECT_NEAR(model.Orbit.OrbitX[k].Position, copy.Orbit.OrbitX[k].Position, 1e-15);
    }
}

TEST(RandomClosedOrbits, TheRmsOrbitAtAUnitIsThatOfTheTwissFormula)
{
    // Thin FODO cells with a thin marker "M" in each: its two half kicks fall on one place.
    std::vector<Unit> units;
    for (int cell = 0; cell < 6; ++cell) {
        // One drift grows from 2 m in the first cell to 3.5 m in the sixth, so the cells differ
        // and the formula is tested with unequal beta functions and phase steps.
        units.insert(units.end(), {test::ThinLens("F", -0.3),
                                   test::Drift("L", 2 + 0.3 * cell),
                                   {.UnitName = "M", .UnitType = UnitKind::Marker},
                                   test::ThinLens("D", 0.3),
                                   test::Drift("L", 2)});
    }
    Model model = test::ModelOf(units);
    test::ComputeRingOptics(model);
    RandomDipoleErrors& errors = model.Settings.KickErrorSettings.RandomDipole;
    errors.SigmaCount = MaxSigmaCount;  // practically uncut, so that the kicks have the variance σ²
    errors.SeriesName = "M";
    errors.SeriesKickSigmaH = 1e-4;
    RandomGenerator random{3};
    const int observer = 7, n = model.Lattice.UnitCount;
    const StatisticsRun run = GenerateRandomClosedOrbits(model, MaxMachines, observer, random, {});
    ASSERT_EQ(run.Samples.size(), std::size_t{MaxMachines});
    double sum = 0;
    for (const StatisticsSample& sample : run.Samples) sum += sample.Quantity3 * sample.Quantity3;
    // The mean is not subtracted, because kicks that average to zero give an orbit that averages
    // to zero at the observer.
    const double rms = std::sqrt(sum / MaxMachines);

    const Twiss& t = model.Twiss;
    // The phase at slot n + 1 is that of a full turn, 2πQ, so half of it is the πQ of the
    // closed-orbit formula.
    const double piQ = t.MuX[n + 1] / 2;
    double expected = 0;
    for (int k = 1; k <= n; ++k) {
        if (model.Lattice.Kind(k) != UnitKind::Marker) continue;
        // The kicks of different markers are independent, so their variances add: each term is the
        // square of one marker's rms contribution, not the contribution itself.
        expected += t.BetaX[k] * Square(1e-4 * std::cos(piQ - std::abs(t.MuX[observer] - t.MuX[k])));
    }
    // The factors common to all markers come in here: the beta function at the observer and 1 / (2
    // |sin πQ|), which grows without bound as the tune nears an integer.
    expected = std::sqrt(t.BetaX[observer] * expected) / (2 * std::abs(std::sin(piQ)));
    // An rms of 1000 Gaussian samples has a standard error of 1/√2000 ≈ 2.2 %: this allows 4.5 of them.
    EXPECT_NEAR(rms, expected, 0.1 * expected);
    EXPECT_GT(expected, 1e-4);
}

// From the kick window the ring is the same ring: the last unit's error still ends at the entry of unit 1.
TEST(RandomClosedOrbits, AreTheSameWhicheverWindowRunsThem)
{
    Model model = RingWithDipoleErrors();
    model.Survey.IsCircularMachine = true;
    RandomDipoleErrors& errors = model.Settings.KickErrorSettings.RandomDipole;
    errors.SeriesName = model.Lattice.UnitName[model.Lattice.UnitCount];
    errors.SeriesKickSigmaH = 1e-4;
    std::vector<StatisticsSample> samples[2];
    for (const Mode mode : {Mode::Ring, Mode::Kick}) {
        model.State.ModeName = mode;
        RandomGenerator random{31};
        // The comparison serves as the index: the ring window's samples go to element 0, the kick
        // window's to element 1. The second run starts from the model the first one left, so equal
        // samples also show that its kicks do not carry over.
        samples[mode == Mode::Kick] = GenerateRandomClosedOrbits(model, 5, 0, random, {}).Samples;
        EXPECT_EQ(model.State.ModeName, mode);
        // The end slot is the same place in the ring as the entry of unit 1, so the share of the
        // last unit's error that falls there has to be moved and the slot left empty.
        EXPECT_EQ(model.Orbit.KickArray[model.Lattice.EndSlot()], Kick{});
    }
    EXPECT_EQ(samples[0], samples[1]);
}

TEST(RandomClosedOrbits, StopsWhenAskedAndNeedsRandomErrors)
{
    Model model = RingWithDipoleErrors();
    RandomGenerator random{5};
    int looks = 0;
    // The callback is asked before each machine with the number already done. It refuses at done =
    // 10, on its eleventh call, so exactly ten samples exist and the run still counts as Ok.
    const StatisticsRun stopped = GenerateRandomClosedOrbits(model, 1000, 0, random, [&](int done, int total) {
        EXPECT_EQ(done, looks++);
        EXPECT_EQ(total, 1000);
        return done < 10;
    });
    EXPECT_EQ(stopped.Outcome, Status::Ok);
    EXPECT_EQ(stopped.Samples.size(), 10u);

    // Refusing at the first call leaves no sample at all, which is reported as Incomplete, unlike
    // a run stopped after some machines.
    const StatisticsRun first = GenerateRandomClosedOrbits(model, 5, 0, random, [](int, int) { return false; });
    EXPECT_EQ(first.Outcome, Status::Incomplete);

    model.Settings.KickErrorSettings.RandomDipole = {};
    const StatisticsRun none = GenerateRandomClosedOrbits(model, 5, 0, random, {});
    EXPECT_EQ(none.Outcome, Status::Incomplete);
    EXPECT_TRUE(none.Message.starts_with("There are no RANDOM errors"));
    EXPECT_TRUE(none.Samples.empty());
}

// A sigma of 0 gives the same ring without random gradient errors, which serves as the reference
// for restored matrices.
Model RingWithGradientErrors(double sigma)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomQuadrupole.QuadrupoleSigma = sigma;
    return model;
}

TEST(RandomGradientMachines, SmallErrorsShiftTheTunesByTheFirstOrderFormula)
{
    // Systematic errors, so that the first-order shifts add up rather than cancel to the size of the second order.
    Model model = RingWithGradientErrors(1e-7);
    model.Settings.KickErrorSettings.SystematicQuadrupole.InQuadrupoles = 1e-4;
    // Copied before the first run, because the first-order formula needs the beta functions of the
    // ring without errors and the later check needs something to compare the restored optics with.
    const Twiss reference = model.Twiss;
    const int n = model.Lattice.UnitCount;
    RandomGenerator random{11};
    for (int machine = 0; machine < 5; ++machine) {
        // One machine per run, so that the gradient kicks left in the model are those of the
        // sample being checked.
        const StatisticsRun run = GenerateRandomGradientMachines(model, 1, 0, random, {});
        ASSERT_EQ(run.Outcome, Status::Ok);
        // A thin lens x' += H·x at the entry of unit k shifts the phase advance by −β(k)·H/2 (ΔQ = −Σβ·Δ(kL)/4π).
        double expectedX = 0, expectedZ = 0;
        for (int k = 1; k <= n; ++k) {
            expectedX -= reference.BetaX[k] * model.Orbit.KickArray[k].H / 2;
            expectedZ -= reference.BetaZ[k] * model.Orbit.KickArray[k].V / 2;
        }
        const StatisticsSample& sample = run.Samples.front();
        // The 1 % margin leaves room for the second-order part of the shift, which the formula
        // omits.
        EXPECT_NEAR(sample.Quantity3, expectedX, 0.01 * std::abs(expectedX));
        EXPECT_NEAR(sample.Quantity4, expectedZ, 0.01 * std::abs(expectedZ));
        EXPECT_GT(std::abs(expectedX), 1e-6);
        // As the modulation command finds it for the same errors.
        Model single = model;
        ASSERT_EQ(ComputeBetatronModulation(single, Study::Ring), Status::Ok);
        EXPECT_NEAR(single.Modulation.PhaseShiftZ, sample.Quantity4, 1e-12);
        EXPECT_NEAR(single.Modulation.RelativeBetaX[7], model.Modulation.RelativeBetaX[7], 1e-12);
    }
    // The optics and the matrices without errors are back.
    const Model fresh = RingWithGradientErrors(0);
    for (int k = 1; k <= n + 1; ++k) ASSERT_NEAR(model.Twiss.BetaX[k], reference.BetaX[k], 1e-9);
    // These slots are the first and last units and the two behind the lattice, where a restore
    // that covered only units 1 to n would leave a difference.
    for (const int k : {1, n, n + 1, n + 2}) EXPECT_EQ(model.UnitMatrix[k], fresh.UnitMatrix[k]) << k;
}

TEST(RandomGradientMachines, KeptAndUnstableMachinesAddUpNearAHalfInteger)
{
    // Errors that make some of the machines unstable.
    Model model = RingWithGradientErrors(0.02);
    RandomGenerator random{2};
    const StatisticsRun run = GenerateRandomGradientMachines(model, 200, 0, random, {});
    EXPECT_GT(run.RejectedCount, 0);
    EXPECT_GT(run.Samples.size(), 0u);
    // Each requested machine is either kept as a sample or counted as rejected, so the two add up
    // to 200.
    EXPECT_EQ(std::ssize(run.Samples) + run.RejectedCount, 200);
    for (const StatisticsSample& s : run.Samples) {
        EXPECT_TRUE(std::isfinite(s.Quantity1) && s.Quantity1 > -1);  // no −999 of an unstable machine
        EXPECT_TRUE(std::isfinite(s.Quantity3) && s.Quantity3 != -999);
    }
    // The data set keeps the stable ones and counts the others.
    model.Statistics.MachineCount = 50;
    const StatisticsRun kept = MakeStatistics(model, StatisticsKind::RingModulation, random, {});
    EXPECT_EQ(std::ssize(model.Statistics.GradientStatistics) + model.Statistics.RejectedCount, 50);
    // MachineCount goes in as the number of machines wanted, 50, and comes out as the number kept.
    // Whoever needs the requested number afterwards must add the rejected ones.
    EXPECT_EQ(model.Statistics.MachineCount, std::ssize(kept.Samples));
    EXPECT_TRUE(model.State.ResultValid[Result::BetatronModulation]);
}

TEST(RandomGradientMachines, LocalStatisticsKeepTheRelativeBetaBeatAtTheUnit)
{
    Model model = RingWithGradientErrors(1e-3);
    const int unit = 5;
    RandomGenerator random{4};
    const StatisticsRun run = GenerateRandomGradientMachines(model, 1, unit, random, {});
    ASSERT_EQ(run.Outcome, Status::Ok);
    // With a single machine the modulation still in the model is that of the sample, so the two
    // can be compared directly. The sample drops the sign.
    EXPECT_DOUBLE_EQ(run.Samples[0].Quantity1, std::abs(model.Modulation.RelativeBetaX[unit]));
    EXPECT_DOUBLE_EQ(run.Samples[0].Quantity2, std::abs(model.Modulation.RelativeBetaZ[unit]));
    EXPECT_LT(run.Samples[0].Quantity1, 0.1);  // a ratio, not metres
}

TEST(RandomTrajectories, ALostParticleStaysAtItsLossPosition)
{
    Model model = test::LoadExample("line");
    test::ComputeLineOptics(model);
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaH = 0.05;  // lost within a few units
    RandomGenerator random{9};
    const StatisticsRun run = GenerateRandomTrajectories(model, 3, 0, random, {});
    ASSERT_EQ(run.Samples.size(), 3u);
    const int end = model.Lattice.EndSlot();
    int loss = 0;
    // The loop ends at the first slot at or beyond 0.3 m, since a nonzero loss stops it. The slots
    // behind repeat the loss position and would meet the same condition.
    for (int k = 1; k <= end && loss == 0; ++k) {
        if (std::abs(model.Orbit.OrbitX[k].Position) >= 0.3) loss = k;
    }
    ASSERT_GT(loss, 0);
    for (int k = loss + 1; k <= end; ++k) EXPECT_EQ(model.Orbit.OrbitX[k], model.Orbit.OrbitX[loss]) << k;
    // The last sample belongs to the trajectory still in the model, so its largest excursion must
    // reach the loss limit.
    EXPECT_GE(run.Samples.back().Quantity3, 0.3);
}

CorrectionStatisticsSettings FodoCorrection(const Model& model, Plane plane, int correctors)
{
    return {.Plane = plane,
            .Units = CollectCorrectionUnits(model.Lattice, CollectPlaneEquipment(model.Lattice, plane), true, true),
            .MaxCorrectors = correctors};
}

TEST(CorrectedClosedOrbits, EachKeptMachineIsImprovedAndTheOtherPlaneKeepsItsKicks)
{
    Model model = RingWithDipoleErrors();
    const Kick otherBefore = model.Orbit.KickArray[3];
    // Both passes use the same model, so the second starts from the kicks the first left; the
    // vertical kick must survive both.
    for (const int observation : {0, 6}) {
        RandomGenerator random{21};
        const StatisticsRun run = GenerateCorrectedClosedOrbits(
            model, 40, observation, FodoCorrection(model, Plane::Horizontal, 4), random, {});
        ASSERT_EQ(run.Outcome, Status::Ok);
        EXPECT_EQ(std::ssize(run.Samples) + run.RejectedCount, 40);
        // A left-over observation unit is no reason to count every machine a failure.
        EXPECT_GT(run.Samples.size(), 20u);
        for (const StatisticsSample& s : run.Samples) {
            if (observation == 0) {
                EXPECT_LT(s.Quantity2, s.Quantity1);
                // The correction is judged by the first pair of quantities, which must fall. The
                // second pair has a looser bound: a value of 1 mm in the third allows up to 2 mm
                // in the fourth.
                EXPECT_LE(s.Quantity4, s.Quantity3 * 2);
            } else {
                EXPECT_EQ(s.Quantity2, UndefinedStatistic);
            }
        }
        // The vertical kicks are those from before the run, not 40 machines' errors piled up.
        EXPECT_EQ(model.Orbit.KickArray[3].V, otherBefore.V);
    }
}

TEST(CorrectedClosedOrbits, EndsAMachinesCorrectionWhenNoCorrectorIsLeft)
{
    Model model = RingWithDipoleErrors();
    CorrectionStatisticsSettings settings = FodoCorrection(model, Plane::Horizontal, 100);
    // Starts at 1 so that only the first corrector keeps its collected use. The limit of 100 is
    // then out of reach, and a machine's correction has to end because the correctors run out.
    for (std::size_t j = 1; j < settings.Units.Correctors.size(); ++j) {
        settings.Units.Correctors[j].Use = CorrectorUse::DiscountRemove;
    }
    RandomGenerator random{8};
    const StatisticsRun run = GenerateCorrectedClosedOrbits(model, 10, 0, settings, random, {});
    EXPECT_EQ(std::ssize(run.Samples) + run.RejectedCount, 10);
    EXPECT_GT(run.Samples.size(), 0u);
}

}  // namespace
}  // namespace kesta
