// Wide curves drawn straight into a surface's pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRect>
#include <span>

namespace kesta::platform::detail {

/// Strokes joined segments in an opaque colour, `width` device pixels wide, into `image` within `clip`, as a stroke
/// with round ends and joins looks: a pixel takes the colour as far as its centre lies within half the width of the
/// nearest segment, with one pixel's smoothing across the edge, and a pixel that several segments reach takes it
/// once. Its cost follows the pixels inked, where a painter's outline stroker costs far more for a curve of thousands
/// of segments. False, with nothing drawn, for an image whose pixels it does not write.
bool StrokeWide(QImage& image, const QRect& clip, QColor colour, double width, std::span<const QLineF> segments);

}  // namespace kesta::platform::detail
