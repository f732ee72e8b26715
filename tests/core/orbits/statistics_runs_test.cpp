#include "core/orbits/statistics_runs.h"

#include <numbers>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/orbits/closed_orbit.h"
#include "core/orbits/error_generators.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

Model RingWithDipoleErrors()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaH = 1e-4;
    model.Settings.KickErrorSettings.RandomDipole.AxialShiftSigma = 1e-3;
    model.Orbit.KickArray[3] = {2e-5, -1e-5};
    return model;
}

TEST(RandomClosedOrbits, EachMachineIsTheClosedOrbitOfItsErrorsAndTheModelIsKept)
{
    Model model = RingWithDipoleErrors();
    const Orbit before = model.Orbit;
    const int unit = 4, end = model.Lattice.EndSlot();
    for (const int observation : {0, unit}) {
        RandomGenerator random{17};
        const StatisticsRun run = GenerateRandomClosedOrbits(model, 3, observation, random, {});
        ASSERT_EQ(run.Outcome, Status::Ok);
        ASSERT_EQ(run.Samples.size(), 3u);
        EXPECT_EQ(model.Orbit, before);

        // The same machines one by one, from the same generator.
        Model copy = model;
        RandomGenerator again{17};
        for (const StatisticsSample& sample : run.Samples) {
            copy.Orbit.KickArray.Fill({});
            AddErrors(copy, ErrorKind::Dipole, true, again);
            AddErrors(copy, ErrorKind::Dipole, false, again);
            ASSERT_EQ(ComputeClosedOrbitFromKicks(copy), Status::Ok);
            if (observation == 0) {
                double low = 0, high = 0, largest = 0;
                for (int k = 1; k <= end; ++k) {
                    const double x = copy.Orbit.OrbitX[k].Position;
                    low = k == 1 ? x : std::min(low, x), high = k == 1 ? x : std::max(high, x);
                    largest = std::max(largest, std::abs(x));
                }
                EXPECT_NEAR(sample.Quantity1, high - low, 1e-15);
                EXPECT_NEAR(sample.Quantity3, largest, 1e-15);
                EXPECT_GT(sample.Quantity1, 0);
            } else {
                EXPECT_EQ(sample.Quantity1, UndefinedStatistic);
                EXPECT_NEAR(sample.Quantity3, std::abs(copy.Orbit.OrbitX[unit].Position), 1e-15);
                EXPECT_NEAR(sample.Quantity4, std::abs(copy.Orbit.OrbitZ[unit].Position), 1e-15);
            }
        }
    }
}

TEST(RandomClosedOrbits, TheRmsOrbitAtAUnitIsThatOfTheTwissFormula)
{
    // Thin FODO cells with a thin marker "M" in each: its two half kicks fall on one place.
    std::vector<Unit> units;
    for (int cell = 0; cell < 6; ++cell) {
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
    const double rms = std::sqrt(sum / MaxMachines);

    const Twiss& t = model.Twiss;
    const double piQ = t.MuX[n + 1] / 2;
    double expected = 0;
    for (int k = 1; k <= n; ++k) {
        if (model.Lattice.Kind(k) != UnitKind::Marker) continue;
        expected += t.BetaX[k] * Square(1e-4 * std::cos(piQ - std::abs(t.MuX[observer] - t.MuX[k])));
    }
    expected = std::sqrt(t.BetaX[observer] * expected) / (2 * std::abs(std::sin(piQ)));
    // An rms of 1000 Gaussian samples has a standard error of 1/√2000 ≈ 2.2 %: this allows 4.5 of them.
    EXPECT_NEAR(rms, expected, 0.1 * expected);
    EXPECT_GT(expected, 1e-4);
}

TEST(RandomClosedOrbits, StopsWhenAskedAndNeedsRandomErrors)
{
    Model model = RingWithDipoleErrors();
    RandomGenerator random{5};
    int looks = 0;
    const StatisticsRun stopped = GenerateRandomClosedOrbits(model, 1000, 0, random, [&](int done, int total) {
        EXPECT_EQ(done, looks++);
        EXPECT_EQ(total, 1000);
        return done < 10;
    });
    EXPECT_EQ(stopped.Outcome, Status::Ok);
    EXPECT_EQ(stopped.Samples.size(), 10u);

    const StatisticsRun first = GenerateRandomClosedOrbits(model, 5, 0, random, [](int, int) { return false; });
    EXPECT_EQ(first.Outcome, Status::Incomplete);

    model.Settings.KickErrorSettings.RandomDipole = {};
    const StatisticsRun none = GenerateRandomClosedOrbits(model, 5, 0, random, {});
    EXPECT_EQ(none.Outcome, Status::Incomplete);
    EXPECT_TRUE(none.Message.starts_with("There are no RANDOM errors"));
    EXPECT_TRUE(none.Samples.empty());
}

}  // namespace
}  // namespace kesta
