/*
 * Searches the closed orbit of a particle with a momentum deviation and compares it with the
 * dispersion orbit. The search starts from the orbit at unit 1 in the model and writes its
 * improved start back there, so repeated searches build on each other. A second group loses the
 * particle on its turn and checks that such a turn is never taken for a closed one.
 */
#include "core/orbits/off_momentum_orbit.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/particle/tracking_unit.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

TEST(OffMomentumOrbit, IsTheDispersionTimesDpp)
{
    for (const char* example : {"fodo", "dba"}) {
        for (const double dpp : {1e-4, -1e-4}) {
            SCOPED_TRACE(testing::Message() << example << " " << dpp);
            Model model = test::LoadExample(example);
            test::ComputeRingOptics(model);
            const Lattice nominal = model.Lattice;
            const Twiss twiss = model.Twiss;
            SeedOrbitFromDispersion(model, dpp);
            const TurnClosure closure = SearchOrbitAtMomentum(model);
            ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
            // The search works at another momentum, yet must hand back the lattice exactly as it
            // was.
            EXPECT_EQ(model.Lattice, nominal);

            double largest = 0;
            for (int k = 1; k <= model.Lattice.UnitCount; ++k) largest = std::max(largest, std::abs(twiss.Dx[k]));
            ASSERT_GT(largest, 0.1);
            int compared = 0;
            for (int k = 1; k <= model.Lattice.UnitCount + 1; ++k) {
                // Where the dispersion is small, the quotient below would divide by almost
                // nothing, so units under a tenth of the largest value are passed over.
                if (std::abs(twiss.Dx[k]) < 0.1 * largest) continue;
                ASSERT_NEAR(model.Orbit.OrbitX[k].Position / (twiss.Dx[k] * dpp), 1, 0.01) << k;
                ++compared;
            }
            // Guards the filter above: a test that skipped nearly every unit would prove nothing.
            EXPECT_GT(compared, model.Lattice.UnitCount / 3);
        }
    }
}

struct LostCase {
    const char* Name;
    double KickAtUnit7;  ///< [rad]
    double Dpp;
};

// GoogleTest finds this function by argument lookup and prints the name in its messages instead of
// the raw bytes of the case.
void PrintTo(const LostCase& c, std::ostream* os)
{
    *os << c.Name;
}

class LostSearch : public testing::TestWithParam<LostCase> {};

// A turn that loses the particle ends at the loss limit, not at a position. Such a turn once counted as closed as
// soon as the search had walked the start onto that limit, with every closing error 0.
TEST_P(LostSearch, NeverClosesAndKeepsTheStartInsideTheLimit)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Orbit.KickArray[7].H = GetParam().KickAtUnit7;
    model.Beam.MomentumDeviation = GetParam().Dpp;
    model.Orbit.OrbitX[1] = model.Orbit.OrbitZ[1] = {};
    // The start is not reset between searches, so a slow walk towards the limit would show by the
    // third.
    for (int search = 0; search < 3; ++search) {
        const TurnClosure closure = SearchOrbitAtMomentum(model);
        EXPECT_FALSE(IsHorizontalOrbitClosed(closure));
        EXPECT_FALSE(IsVerticalOrbitClosed(closure));
        EXPECT_GE(closure.LossUnit, 1);
        EXPECT_LE(closure.LossUnit, model.Lattice.UnitCount);
        // An infinite error exceeds whatever finite tolerance it is compared with.
        EXPECT_EQ(ClosureError(closure, 1, 1), std::numeric_limits<double>::infinity());
        EXPECT_LT(std::abs(model.Orbit.OrbitX[1].Position), TrajectoryLossLimit);
        EXPECT_LT(std::abs(model.Orbit.OrbitZ[1].Position), TrajectoryLossLimit);
    }
}

// The names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(Losses, LostSearch,
                         testing::Values(LostCase{"KickOfOneRadian", 1, 0}, LostCase{"LargeMomentumDeviation", 0, 0.5}),
                         [](const auto& info) { return std::string{info.param.Name}; });

}  // namespace
}  // namespace kesta
