#include "core/orbits/statistics_runs.h"

#include <gtest/gtest.h>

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
