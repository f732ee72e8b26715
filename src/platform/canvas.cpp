#include "platform/canvas.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/detail/native.h"
#include "platform/detail/surface.h"
#include "platform/detail/wide_stroke.h"

namespace kesta::platform {
namespace detail {

QColor ToQColor(Color colour)
{
    return QColor(colour.Red, colour.Green, colour.Blue);
}

namespace {

QString Family(Typeface face)
{
    return face == Typeface::Times ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans");
}

/// Line height of a font of pixel size 1000, by face, bold and italic.
double ReferenceHeight(const Font& font)
{
    static std::map<int, double> heights;
    const int key = static_cast<int>(font.Face) * 4 + font.Bold * 2 + font.Italic;
    auto found = heights.find(key);
    if (found == heights.end()) {
        QFont reference(Family(font.Face));
        reference.setPixelSize(1000);
        reference.setBold(font.Bold);
        reference.setItalic(font.Italic);
        found = heights.emplace(key, std::max(1.0, QFontMetricsF(reference).height())).first;
    }
    return found->second;
}

}  // namespace

QFont DeviceFont(const Font& font, double cellHeight)
{
    return DeviceText(font, cellHeight).Font;
}

const MeasuredFont& DeviceText(const Font& font, double cellHeight)
{
    // A font made afresh is looked up in the font database again when it is first measured or drawn, which cost a
    // table's paint more than its glyphs; the few faces and sizes that windows use are made once.
    static std::map<std::pair<int, int>, MeasuredFont> made;  // windows paint on one thread
    if (made.empty()) {
        // Fonts go with the application that they were made for, before it does; a run that starts afresh makes
        // its own.
        qAddPostRoutine([] { made.clear(); });
    }
    const int face = static_cast<int>(font.Face) * 4 + font.Bold * 2 + font.Italic;
    const int pixels = std::max(1, static_cast<int>(std::lround(cellHeight * 1000 / ReferenceHeight(font))));
    auto found = made.find({face, pixels});
    if (found == made.end()) {
        QFont result(Family(font.Face));
        result.setStyleHint(font.Face == Typeface::Times ? QFont::Serif : QFont::SansSerif);
        result.setBold(font.Bold);
        result.setItalic(font.Italic);
        result.setPixelSize(pixels);
        result.setHintingPreference(QFont::PreferNoHinting);
        found = made.emplace(std::pair{face, pixels}, MeasuredFont{result, QFontMetricsF(result)}).first;
    }
    return found->second;
}

void TextRecord::Painted(const QString& text, const Rect& box)
{
    Covered(box);
    if (!text.trimmed().isEmpty()) texts_.push_back({text, box});
}

void TextRecord::Covered(const Rect& area)
{
    std::erase_if(texts_, [&](const Entry& entry) {
        const int x = (entry.Box.Left + entry.Box.Right) / 2;
        const int y = (entry.Box.Top + entry.Box.Bottom) / 2;
        return area.Contains(x, y);
    });
}

}  // namespace detail

namespace {

using detail::CanvasState;
using detail::LayBackground;
using detail::ToQColor;

QPointF ToDevice(const CanvasState& s, Point p)
{
    return {s.Origin.x() + p.X * s.Scale, s.Origin.y() + p.Y * s.Scale};
}

/// The device pixels of a rectangle: shared edges map to the same pixel, so neighbours tile.
QRect ToDevice(const CanvasState& s, const Rect& r)
{
    const int left = static_cast<int>(std::lround(s.Origin.x() + r.Left * s.Scale));
    const int top = static_cast<int>(std::lround(s.Origin.y() + r.Top * s.Scale));
    const int right = static_cast<int>(std::lround(s.Origin.x() + r.Right * s.Scale));
    const int bottom = static_cast<int>(std::lround(s.Origin.y() + r.Bottom * s.Scale));
    return {left, top, right - left, bottom - top};
}

int DeviceWidth(const CanvasState& s, const Pen& pen)
{
    return std::max(1, static_cast<int>(std::lround(std::max(1, pen.Width) * s.Scale)));
}

QPen ToQPen(const CanvasState& s, const Pen& pen)
{
    if (pen.Style == LineStyle::None) return Qt::NoPen;
    QPen result(ToQColor(pen.Colour), DeviceWidth(s, pen));
    result.setCapStyle(Qt::FlatCap);
    result.setJoinStyle(Qt::MiterJoin);
    if (pen.Style == LineStyle::Dotted) result.setStyle(Qt::DotLine);
    if (pen.Style == LineStyle::Dashed) result.setStyle(Qt::DashLine);
    return result;
}

const QBitmap& PatternBitmap()
{
    static const QBitmap bitmap = [] {
        QBitmap loaded(QStringLiteral(":/kesta/pattern.xbm"));
        return loaded.isNull() ? QBitmap::fromImage(QImage(8, 8, QImage::Format_Mono)) : loaded;
    }();
    return bitmap;
}

QBrush ToQBrush(const Brush& brush)
{
    switch (brush.Style) {
        case BrushStyle::Hollow: return Qt::NoBrush;
        case BrushStyle::Pattern: return QBrush(ToQColor(brush.Colour), PatternBitmap());
        case BrushStyle::Solid: break;
    }
    return QBrush(ToQColor(brush.Colour));
}

/// Readies the painter for one drawing call.
QPainter& Prepare(CanvasState& s, bool antialiased)
{
    QPainter& painter = *s.Painter;
    // The transform first: a clip is taken in the coordinates of the transform in force, and a text leaves its own.
    painter.setTransform(QTransform());
    painter.setClipRect(s.DeviceClip);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    return painter;
}

void Touch(CanvasState& s, const QRectF& area)
{
    s.Touched |= area.toAlignedRect().adjusted(-2, -2, 2, 2) & s.DeviceClip;
}

/// Joined segments in a wide solid pen, as round-capped lines look. Qt strokes a round-capped wide line through its
/// general outline stroker, whose cost grows with the height of a batch of segments times its outline, so on a large
/// screen far faster than the pixels (a 5000-unit ring's Twiss graph took 165 ms for its curves at 3840 × 2160); a
/// flat-capped line it fills directly. The round ends are then discs of the pen's width: at both ends and wherever
/// the curve turns enough for the gap between two flat ends to show, by more than a sixteenth of a pixel at its rim.
void StrokeRoundJoined(QPainter& painter, const QPen& flatPen, const std::vector<QLineF>& segments)
{
    painter.setPen(flatPen);
    painter.drawLines(segments.data(), static_cast<int>(segments.size()));
    const double radius = flatPen.widthF() / 2, visibleTurn = 1 / (16 * radius);
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.setBrush(flatPen.color());
    const auto disc = [&](QPointF centre) { painter.drawEllipse(centre, radius, radius); };
    disc(segments.front().p1());
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const QLineF &a = segments[i - 1], &b = segments[i];
        if (a.p2() != b.p1()) {
            // Ends rounded to whole pixels apart.
            disc(a.p2());
            disc(b.p1());
            continue;
        }
        const double cross = a.dx() * b.dy() - a.dy() * b.dx(), dot = a.dx() * b.dx() + a.dy() * b.dy();
        // A segment of no length has no direction, and its neighbours get their round end.
        if (a.isNull() || b.isNull() || !(std::abs(std::atan2(cross, dot)) <= visibleTurn)) disc(a.p2());
    }
    disc(segments.back().p2());
    painter.setBrush(brush);
}

bool Whole(double value)
{
    return value == std::floor(value);
}

/// Whole coordinates need no smoothing, and are sharpest without.
bool Whole(Point a, Point b)
{
    return Whole(a.X) && Whole(a.Y) && Whole(b.X) && Whole(b.Y);
}

/// A pen line between device points, on pixel centres for odd widths so that it stays sharp.
QLineF DeviceLine(const CanvasState& s, Point from, Point to)
{
    QPointF a = ToDevice(s, from), b = ToDevice(s, to);
    const int width = DeviceWidth(s, s.SelectedPen);
    if (Whole(from, to)) {
        a = QPointF(std::round(a.x()), std::round(a.y()));
        b = QPointF(std::round(b.x()), std::round(b.y()));
        if (width % 2 == 1) {
            a += QPointF(0.5, 0.5);
            b += QPointF(0.5, 0.5);
        }
    }
    return {a, b};
}

void Record(CanvasState& s, const QString& text, Rect box)
{
    if (s.Record != nullptr) s.Record->Painted(text, box.Moved(s.RecordDx, s.RecordDy));
}

void Cover(CanvasState& s, const Rect& area)
{
    if (s.Record != nullptr) s.Record->Covered(area.Moved(s.RecordDx, s.RecordDy));
}

/// Before a drawing of `area` in `brush`: the background that the canvas owes goes unlaid when the drawing covers
/// all of it with solid paint, and is laid first otherwise.
void BeforeCovering(CanvasState& s, const QRect& area, const Brush& brush)
{
    if (!s.BackgroundDue) return;
    if (brush.Style == BrushStyle::Solid && area.contains(s.DeviceClip)) {
        s.BackgroundDue = false;
        if (s.Owing != nullptr && *s.Owing == &s) *s.Owing = nullptr;
        return;
    }
    LayBackground(s);
}

}  // namespace

namespace detail {

void LayBackground(CanvasState& s)
{
    if (!s.BackgroundDue) return;
    s.BackgroundDue = false;
    if (s.Owing != nullptr && *s.Owing == &s) *s.Owing = nullptr;
    Prepare(s, false).fillRect(s.DeviceClip, ToQBrush(s.Background));
    Cover(s, s.Bounds);
    Touch(s, s.DeviceClip);
}

}  // namespace detail

Canvas::Canvas(std::unique_ptr<detail::CanvasState> state) : state_(std::move(state)) {}
Canvas::Canvas(Canvas&&) noexcept = default;

Canvas& Canvas::operator=(Canvas&& other) noexcept
{
    if (this != &other && state_) LayBackground(*state_);
    state_ = std::move(other.state_);
    return *this;
}

Canvas::~Canvas()
{
    if (state_) LayBackground(*state_);
    if (state_ && state_->Done) state_->Done(state_->Touched);
}

Rect Canvas::Bounds() const
{
    return state_->Bounds;
}

void Canvas::Select(const Pen& pen)
{
    state_->SelectedPen = pen;
}

void Canvas::Select(const Brush& brush)
{
    state_->SelectedBrush = brush;
}

void Canvas::Select(const Font& font)
{
    state_->SelectedFont = font;
}

const Pen& Canvas::SelectedPen() const
{
    return state_->SelectedPen;
}

const Brush& Canvas::SelectedBrush() const
{
    return state_->SelectedBrush;
}

double Canvas::SelectedPenWidth() const
{
    return DeviceWidth(*state_, state_->SelectedPen) / state_->Scale;
}

const Font& Canvas::SelectedFont() const
{
    return state_->SelectedFont;
}

void Canvas::SetTextColor(Color colour)
{
    state_->TextColor = colour;
}

void Canvas::SetOpaqueText(Color background)
{
    state_->OpaqueText = true;
    state_->TextBackground = background;
}

void Canvas::SetTransparentText()
{
    state_->OpaqueText = false;
}

void Canvas::Line(Point from, Point to)
{
    LayBackground(*state_);
    CanvasState& s = *state_;
    state_->Current = to;
    if (s.SelectedPen.Style == LineStyle::None) return;
    QPainter& painter = Prepare(s, !Whole(from, to));
    painter.setPen(ToQPen(s, s.SelectedPen));
    const QLineF line = DeviceLine(s, from, to);
    painter.drawLine(line);
    Touch(s, QRectF(line.p1(), line.p2()).normalized());
}

void Canvas::MoveTo(Point to)
{
    state_->Current = to;
}

void Canvas::LineTo(Point to)
{
    Line(state_->Current, to);
}

void Canvas::Polyline(std::span<const Point> points)
{
    LayBackground(*state_);
    CanvasState& s = *state_;
    if (points.empty()) return;
    s.Current = points.back();
    if (points.size() < 2 || s.SelectedPen.Style == LineStyle::None) return;
    // One path of thousands of points is stroked as a whole, with its joins, which is very slow for wide pens;
    // separate segments are not.
    std::vector<QLineF> segments;
    segments.reserve(points.size() - 1);
    double left = points[0].X, right = left, top = points[0].Y, bottom = top;
    for (std::size_t i = 1; i < points.size(); ++i) {
        segments.push_back(DeviceLine(s, points[i - 1], points[i]));
        left = std::min(left, points[i].X), right = std::max(right, points[i].X);
        top = std::min(top, points[i].Y), bottom = std::max(bottom, points[i].Y);
    }
    QPainter& painter = Prepare(s, true);
    QPen pen = ToQPen(s, s.SelectedPen);
    const QPaintEngine* engine = painter.paintEngine();
    if (engine != nullptr && engine->type() == QPaintEngine::Raster && s.SelectedPen.Style == LineStyle::Solid &&
        pen.widthF() > 1) {
        QPaintDevice* device = painter.device();
        const bool direct =
            device != nullptr && device->devType() == QInternal::Image &&
            painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1 &&
            detail::StrokeWide(*static_cast<QImage*>(device), s.DeviceClip, pen.color(), pen.widthF(), segments);
        if (!direct) StrokeRoundJoined(painter, pen, segments);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLines(segments.data(), static_cast<int>(segments.size()));
    }
    // The stroke reaches half its width beyond its points.
    const double half = pen.widthF() / 2;
    Touch(s, QRectF(ToDevice(s, Point{left, top}), ToDevice(s, Point{right, bottom}))
                 .normalized()
                 .adjusted(-half, -half, half, half));
}

void Canvas::Rectangle(const Rect& rect)
{
    CanvasState& s = *state_;
    const QRect area = ToDevice(s, rect);
    if (area.isEmpty()) return;
    BeforeCovering(s, area, s.SelectedBrush);
    QPainter& painter = Prepare(s, false);
    if (s.SelectedBrush.Style != BrushStyle::Hollow) {
        painter.fillRect(area, ToQBrush(s.SelectedBrush));
        Cover(s, rect);
    }
    if (s.SelectedPen.Style == LineStyle::Solid) {
        // The outline lies inside the rectangle, as on a device context.
        const int w = std::min({DeviceWidth(s, s.SelectedPen), area.width(), area.height()});
        const QColor colour = ToQColor(s.SelectedPen.Colour);
        painter.fillRect(QRect(area.left(), area.top(), area.width(), w), colour);
        painter.fillRect(QRect(area.left(), area.bottom() + 1 - w, area.width(), w), colour);
        painter.fillRect(QRect(area.left(), area.top(), w, area.height()), colour);
        painter.fillRect(QRect(area.right() + 1 - w, area.top(), w, area.height()), colour);
    } else if (s.SelectedPen.Style != LineStyle::None) {
        QPen pen = ToQPen(s, s.SelectedPen);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double half = pen.widthF() / 2;
        painter.drawRect(QRectF(area).adjusted(half, half, -half, -half));
    }
    Touch(s, area);
}

void Canvas::Ellipse(const Rect& rect)
{
    LayBackground(*state_);
    CanvasState& s = *state_;
    const QRect area = ToDevice(s, rect);
    QPainter& painter = Prepare(s, true);
    const QPen pen = ToQPen(s, s.SelectedPen);
    painter.setPen(pen);
    painter.setBrush(ToQBrush(s.SelectedBrush));
    const double half = s.SelectedPen.Style == LineStyle::None ? 0 : pen.widthF() / 2;
    painter.drawEllipse(QRectF(area).adjusted(half, half, -half, -half));
    Touch(s, area);
}

void Canvas::Polygon(std::span<const Point> points)
{
    LayBackground(*state_);
    CanvasState& s = *state_;
    if (points.size() < 2) return;
    QPolygonF polygon;
    for (const Point& p : points) polygon << ToDevice(s, p);
    QPainter& painter = Prepare(s, true);
    painter.setPen(ToQPen(s, s.SelectedPen));
    painter.setBrush(ToQBrush(s.SelectedBrush));
    painter.drawPolygon(polygon);
    Touch(s, polygon.boundingRect());
}

void Canvas::Boxes(std::span<const Box> boxes)
{
    LayBackground(*state_);
    CanvasState& s = *state_;
    if (boxes.empty() || s.SelectedBrush.Style == BrushStyle::Hollow) return;
    std::vector<QRectF> rects;
    rects.reserve(boxes.size());
    QRectF bounds;
    for (const Box& b : boxes) {
        rects.push_back(QRectF(ToDevice(s, Point{b.Left, b.Top}), ToDevice(s, Point{b.Right, b.Bottom})).normalized());
        bounds |= rects.back();
    }
    QPainter& painter = Prepare(s, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQBrush(s.SelectedBrush));
    painter.drawRects(rects.data(), static_cast<int>(rects.size()));
    Touch(s, bounds);
}

void Canvas::Fill(const Rect& rect, const Brush& brush)
{
    CanvasState& s = *state_;
    if (brush.Style == BrushStyle::Hollow) return;
    const QRect area = ToDevice(s, rect);
    BeforeCovering(s, area, brush);
    Prepare(s, false).fillRect(area, ToQBrush(brush));
    Cover(s, rect);
    Touch(s, area);
}

double Canvas::TextWidth(std::string_view text) const
{
    const CanvasState& s = *state_;
    const detail::MeasuredFont& font = detail::DeviceText(s.SelectedFont, s.SelectedFont.Height * s.Scale);
    return font.Metrics.horizontalAdvance(detail::FromWindows1252(text)) / s.Scale;
}

void Canvas::Text(Point at, std::string_view text, Align align)
{
    const double width = TextWidth(text);
    const double left = align == Align::Left ? at.X : align == Align::Centre ? at.X - width / 2 : at.X - width;
    Text(Point{left, at.Y}, text);
}

void Canvas::Text(Point at, std::string_view text)
{
    LayBackground(*state_);
    CanvasState& s = *state_;
    const QString shown = detail::FromWindows1252(text);
    const detail::MeasuredFont& device = detail::DeviceText(s.SelectedFont, s.SelectedFont.Height * s.Scale);
    const QFont& font = device.Font;
    const QFontMetricsF& metrics = device.Metrics;
    const QPointF corner = ToDevice(s, at);
    const QRectF area(corner, QSizeF(metrics.horizontalAdvance(shown), metrics.height()));
    QPainter& painter = Prepare(s, true);
    if (s.OpaqueText) painter.fillRect(area, ToQColor(s.TextBackground));
    painter.setFont(font);
    painter.setPen(ToQColor(s.TextColor));
    painter.drawText(QPointF(corner.x(), corner.y() + metrics.ascent()), shown);
    Touch(s, area);
    const int x = static_cast<int>(std::floor(at.X)), y = static_cast<int>(std::floor(at.Y));
    Record(s, shown,
           PlaceAt(x, y, static_cast<int>(std::ceil(area.width() / s.Scale)),
                   static_cast<int>(std::ceil(area.height() / s.Scale))));
}

void Canvas::Text(const Rect& box, std::string_view text, Align align)
{
    LayBackground(*state_);
    CanvasState& s = *state_;
    const QString shown = detail::FromWindows1252(text);
    const QRect area = ToDevice(s, box);
    const detail::MeasuredFont& device = detail::DeviceText(s.SelectedFont, s.SelectedFont.Height * s.Scale);
    const QFont& font = device.Font;
    const QFontMetricsF& metrics = device.Metrics;
    const double natural = metrics.horizontalAdvance(shown);
    // A text too wide for its box is narrowed until it fits: never cut off, never across the box's edge.
    const double narrowing = natural > area.width() && natural > 0 ? area.width() / natural : 1.0;
    const double width = natural * narrowing;
    double left = area.left();
    if (align == Align::Centre) left += (area.width() - width) / 2;
    if (align == Align::Right) left += area.width() - width;
    const double baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();

    QPainter& painter = Prepare(s, true);
    if (s.OpaqueText) painter.fillRect(area, ToQColor(s.TextBackground));
    painter.setClipRect(s.DeviceClip & area.adjusted(0, -area.height(), 0, area.height()));
    painter.setFont(font);
    painter.setPen(ToQColor(s.TextColor));
    painter.translate(left, baseline);
    painter.scale(narrowing, 1);
    painter.drawText(QPointF(0, 0), shown);
    Touch(s, area);
    if (s.OpaqueText) Cover(s, box);
    Record(s, shown, box);
}

}  // namespace kesta::platform
