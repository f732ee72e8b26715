#include "ui/graphs/phase_ellipses.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kesta::ui {
namespace {

/// Every point of the drawn ellipse satisfies γu² + 2αuu′ + βu′² = n²ε, also for an upright ellipse with β < 1,
/// whose tilt must not come from 0/0, and for one tilted either way.
TEST(PhaseEllipses, LieOnTheirInvariant)
{
    struct Case {
        double Beta, Alpha, Emittance, Sigmas;
    };
    for (const Case c : {Case{0.5, 0, 2, 1}, Case{4, 0, 1, 2}, Case{1, 0, 1, 1}, Case{10, 2.5, 0.3, 2.236},
                         Case{3, -1.2, 5, 1}, Case{0.2, 0.7, 1, 3}}) {
        const EllipseAxes axes = ComputeEllipseAxes(c.Beta, c.Alpha, c.Emittance, c.Sigmas);
        ASSERT_TRUE(std::isfinite(axes.Tilt));
        const double gamma = (1 + c.Alpha * c.Alpha) / c.Beta;
        const double invariant = c.Sigmas * c.Sigmas * c.Emittance * 1e-6;
        for (const platform::Point& p : EllipsePoints(axes)) {
            const double w = gamma * p.X * p.X + 2 * c.Alpha * p.X * p.Y + c.Beta * p.Y * p.Y;
            EXPECT_NEAR(w / invariant, 1, 1e-6) << "beta " << c.Beta << ", alpha " << c.Alpha;
        }
        // The area is π n² ε, whatever the shape.
        EXPECT_NEAR(axes.SemiMajor * axes.SemiMinor / invariant, 1, 1e-6);
    }
}

}  // namespace
}  // namespace kesta::ui
