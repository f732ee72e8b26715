#include "core/tracking/phase_ellipse.h"

#include <cmath>
#include <numbers>

namespace kesta {

EllipseAxes ComputeEllipseAxes(double beta, double alpha, double emittance, double sigmas)
{
    const double gamma = (1 + alpha * alpha) / beta;
    double h = 0.5 * (beta + gamma);
    if (h <= 1) h = 1.000000001;
    const double k = 0.001 * sigmas * std::sqrt(0.5 * emittance);
    EllipseAxes axes;
    axes.SemiMajor = k * (std::sqrt(h + 1) + std::sqrt(h - 1));
    axes.SemiMinor = k * (std::sqrt(h + 1) - std::sqrt(h - 1));
    // The direction of the major axis of γu² + 2αuu' + βu'²: defined for every beam, an upright one (α = 0) with
    // β below 1 among them, whose major axis is the angle axis.
    axes.Tilt = 0.5 * std::atan2(-2 * alpha, beta - gamma);
    return axes;
}

std::array<PhasePoint, 33> EllipseOutline(const EllipseAxes& axes)
{
    std::array<PhasePoint, 33> points;
    const double c = std::cos(axes.Tilt), s = std::sin(axes.Tilt);
    for (int i = 0; i <= 32; ++i) {
        const double phi = i * std::numbers::pi / 16;
        const double x = axes.SemiMajor * std::cos(phi), y = axes.SemiMinor * std::sin(phi);
        points[i] = {x * c - y * s, x * s + y * c};
    }
    points[32] = points[0];
    return points;
}

}  // namespace kesta
