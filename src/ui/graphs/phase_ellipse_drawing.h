// A beam ellipse on a canvas, as the phase-space plots draw it.
#pragma once

#include "core/tracking/phase_ellipse.h"
#include "platform/canvas.h"

namespace kesta::ui {

/// The ellipse as a closed polyline of 32 segments in the selected pen, about the device point `centre`:
/// `halfWidth` device units stand for `rangeH` along the position axis (to the right) and `halfHeight` for
/// `rangeV` along the angle axis (upwards). Nothing is drawn for ranges that are not positive.
void DrawTiltedEllipse(platform::Canvas& canvas, const EllipseAxes& axes, double rangeH, double rangeV,
                       platform::Point centre, int halfWidth, int halfHeight);

}  // namespace kesta::ui
