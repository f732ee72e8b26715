// The beam ellipse of one phase plane: its semi-axes and tilt from the Twiss parameters, an emittance and a number
// of sigma, and the closed polygon that draws it. The phase-space windows and the aperture graph use both.
#pragma once

#include <array>

namespace kesta {

/// Semi-axes in the units of the phase plane (metres and radians as plain numbers), and the angle [rad] of the
/// major axis from the position axis, counter-clockwise in the plane (position, angle).
struct EllipseAxes {
    double SemiMajor = 0, SemiMinor = 0, Tilt = 0;
};

/// The ellipse of `sigmas` sigma of a beam of the emittance [π mm mrad] with Twiss parameters `beta` [m] and
/// `alpha`: the points with γu² + 2αuu' + βu'² = ε·sigmas², ε in m·rad.
EllipseAxes ComputeEllipseAxes(double beta, double alpha, double emittance, double sigmas);

/// A point of the phase plane: position and angle.
struct PhasePoint {
    double U = 0, Angle = 0;
};

/// The ellipse as 32 segments about its centre, from the end of its major axis round counter-clockwise; the first
/// point is also the last.
std::array<PhasePoint, 33> EllipseOutline(const EllipseAxes& axes);

}  // namespace kesta
