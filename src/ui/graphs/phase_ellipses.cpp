/*
 * Works out a beam ellipse from the lattice functions and emittance, traces its outline and draws
 * it to the scale of a plot, clipped if a box is given.
 */
#include "ui/graphs/phase_ellipses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kesta::ui {

// Beta must be positive. With beta 4, alpha 0, emittance 1 and one sigma, h is 2.125 and the
// half-axes are 0.002 and 0.0005, with no tilt.
EllipseAxes ComputeEllipseAxes(double beta, double alpha, double emittance, double sigmas)
{
    const double gamma = (1 + alpha * alpha) / beta;
    // A value rounded to just under 1 would make the root of h − 1 not a number.
    const double h = std::max((beta + gamma) / 2, 1.0);            // never below 1, but for rounding
    const double k = 0.001 * sigmas * std::sqrt(0.5 * emittance);  // the emittance in m·rad
    // The tilt from the principal axes of the quadratic form; well defined for an upright ellipse too.
    return {k * (std::sqrt(h + 1) + std::sqrt(h - 1)), k * (std::sqrt(h + 1) - std::sqrt(h - 1)),
            0.5 * std::atan2(-2 * alpha, beta - gamma)};
}

std::vector<platform::Point> EllipsePoints(const EllipseAxes& e)
{
    std::vector<platform::Point> points;
    const double c = std::cos(e.Tilt), s = std::sin(e.Tilt);
    // Step 32 repeats the angle of step 0, which closes the outline.
    for (int k = 0; k <= 32; ++k) {
        const double phi = k * std::numbers::pi / 16;
        const double a = e.SemiMajor * std::cos(phi), b = e.SemiMinor * std::sin(phi);
        points.push_back({c * a - s * b, s * a + c * b});
    }
    return points;
}

void DrawTiltedEllipse(platform::Canvas& canvas, const EllipseAxes& axes, double rangeH, double rangeV,
                       platform::Point centre, double halfWidth, double halfHeight, const ClipBox* clip)
{
    if (!(rangeH > 0) || !(rangeV > 0)) return;
    std::vector<platform::Point> points;
    for (const platform::Point& p : EllipsePoints(axes)) {
        // Device y grows downwards, hence the minus sign.
        const double x = centre.X + halfWidth * p.X / rangeH, y = centre.Y - halfHeight * p.Y / rangeV;
        // One point that is not finite drops the whole ellipse; clamping would let it through.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        points.push_back({std::clamp(x, -30000.0, 30000.0), std::clamp(y, -30000.0, 30000.0)});
    }
    if (clip != nullptr) return DrawClippedPolyline(canvas, points, *clip);
    canvas.Polyline(points);
}

}  // namespace kesta::ui
