#include "ui/graphs/phase_ellipse_drawing.h"

#include <cmath>
#include <vector>

#include "ui/graphs/plotting.h"

namespace kesta::ui {

void DrawTiltedEllipse(platform::Canvas& canvas, const EllipseAxes& axes, double rangeH, double rangeV,
                       platform::Point centre, int halfWidth, int halfHeight)
{
    if (!(rangeH > 0) || !(rangeV > 0)) return;
    // A square plot about the centre maps the points, so that what is not finite is left out and what is far off
    // is brought within reach of the device.
    const PlotFrame frame{centre.X, double(halfWidth), centre.Y, double(halfHeight), 0, rangeH, rangeV};
    std::vector<platform::Point> points;
    for (const PhasePoint& p : EllipseOutline(axes)) {
        const auto at = frame.Map(p.U, p.Angle);
        if (!at) return;
        points.push_back({std::round(at->X), std::round(at->Y)});
    }
    canvas.Polyline(points);
}

}  // namespace kesta::ui
