#include "core/orbits/off_momentum_orbit.h"

#include <gtest/gtest.h>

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
            EXPECT_EQ(model.Lattice, nominal);

            double largest = 0;
            for (int k = 1; k <= model.Lattice.UnitCount; ++k) largest = std::max(largest, std::abs(twiss.Dx[k]));
            ASSERT_GT(largest, 0.1);
            int compared = 0;
            for (int k = 1; k <= model.Lattice.UnitCount + 1; ++k) {
                if (std::abs(twiss.Dx[k]) < 0.1 * largest) continue;
                ASSERT_NEAR(model.Orbit.OrbitX[k].Position / (twiss.Dx[k] * dpp), 1, 0.01) << k;
                ++compared;
            }
            EXPECT_GT(compared, model.Lattice.UnitCount / 3);
        }
    }
}

}  // namespace
}  // namespace kesta
