// The beam ellipse of a phase plane, γu² + 2αuu′ + βu′² = n²ε, as its semi-axes and tilt, and as the closed
// line of 32 pieces that the graphs draw.
#pragma once

#include <vector>

#include "platform/canvas.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

/// Semi-axes in the units of the phase plane (m and rad as plain numbers); the tilt [rad] of the major axis from
/// the position axis, counter-clockwise.
struct EllipseAxes {
    double SemiMajor = 0, SemiMinor = 0, Tilt = 0;
};

/// The ellipse of `sigmas` sigma of a beam with this emittance [π mm mrad] and these Twiss parameters (β > 0).
EllipseAxes ComputeEllipseAxes(double beta, double alpha, double emittance, double sigmas);

/// The 33 points (the last the first again) of the ellipse about the origin, in the phase plane.
std::vector<platform::Point> EllipsePoints(const EllipseAxes& axes);

/// The ellipse as a closed line of 32 pieces about the device point `centre`: `halfWidth` device units stand for
/// `rangeH` along the position axis and `halfHeight` for `rangeV` along the angle axis, upwards; only within `clip`
/// if one is given.
void DrawTiltedEllipse(platform::Canvas& canvas, const EllipseAxes& axes, double rangeH, double rangeV,
                       platform::Point centre, double halfWidth, double halfHeight, const ClipBox* clip = nullptr);

}  // namespace kesta::ui
