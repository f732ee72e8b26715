#include "core/tracking/phase_ellipse.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace kesta {
namespace {

struct Beam {
    double Beta, Alpha, Emittance, Sigmas;
};

/// Every point of the outline lies on γu² + 2αuu' + βu'² = ε·σ² (ε in m·rad), and the area π·a·b is π·ε·σ²: the
/// semi-axes and the tilt together describe the beam's ellipse, upright, tilted either way, wide or narrow.
TEST(PhaseEllipse, OutlineLiesOnTheBeamEllipse)
{
    const Beam beams[] = {{4, 0, 10, 2},       {0.25, 0, 10, 2}, {0.5, 0, 3, 1},    {2, -1.5, 5, 3},
                          {0.3, 0.8, 20, 2.5}, {12, 2.2, 1, 1},  {1.5, 0.01, 8, 1}, {0.05, -3, 2, 2}};
    for (const Beam& b : beams) {
        const EllipseAxes axes = ComputeEllipseAxes(b.Beta, b.Alpha, b.Emittance, b.Sigmas);
        const double gamma = (1 + b.Alpha * b.Alpha) / b.Beta;
        const double level = 1e-6 * b.Emittance * b.Sigmas * b.Sigmas;
        ASSERT_TRUE(std::isfinite(axes.Tilt)) << b.Beta << " " << b.Alpha;
        EXPECT_GE(axes.SemiMajor, axes.SemiMinor);
        EXPECT_NEAR(axes.SemiMajor * axes.SemiMinor, level, 1e-9 * level);
        const auto outline = EllipseOutline(axes);
        for (const PhasePoint& p : outline) {
            const double q = gamma * p.U * p.U + 2 * b.Alpha * p.U * p.Angle + b.Beta * p.Angle * p.Angle;
            EXPECT_NEAR(q, level, 1e-9 * level) << "beta " << b.Beta << ", alpha " << b.Alpha;
        }
        EXPECT_EQ(outline.front().U, outline.back().U);
        EXPECT_EQ(outline.front().Angle, outline.back().Angle);
    }
}

TEST(PhaseEllipse, UprightBeamsLieAlongTheirAxes)
{
    // β = 4: semi-axes 0.001·σ·√(4ε) along the position and 0.001·σ·√(ε/4) along the angle axis.
    const EllipseAxes wide = ComputeEllipseAxes(4, 0, 9, 2);
    EXPECT_NEAR(wide.Tilt, 0, 1e-15);
    EXPECT_NEAR(wide.SemiMajor, 0.001 * 2 * std::sqrt(36.0), 1e-15);
    EXPECT_NEAR(wide.SemiMinor, 0.001 * 2 * std::sqrt(9 / 4.0), 1e-15);
    // β = 1/4, α = 0: the same ellipse turned upright, where the tilt once came out as 0/0.
    const EllipseAxes tall = ComputeEllipseAxes(0.25, 0, 9, 2);
    EXPECT_NEAR(std::abs(tall.Tilt), std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(tall.SemiMajor, wide.SemiMajor, 1e-15);
    EXPECT_NEAR(tall.SemiMinor, wide.SemiMinor, 1e-15);
    // β = 1, α = 0: a circle, kept just off H = 1.
    const EllipseAxes round = ComputeEllipseAxes(1, 0, 8, 3);
    const double k = 0.001 * 3 * std::sqrt(0.5 * 8), h = 1.000000001;
    EXPECT_DOUBLE_EQ(round.SemiMajor, k * (std::sqrt(h + 1) + std::sqrt(h - 1)));
    EXPECT_DOUBLE_EQ(round.SemiMinor, k * (std::sqrt(h + 1) - std::sqrt(h - 1)));
    EXPECT_EQ(round.Tilt, 0);
}

}  // namespace
}  // namespace kesta
