// Drawing on a window, a pane or a printed page, in the coordinates of the program's screen (for a page: its
// pixels at 300 dpi). Texts are Windows-1252 bytes, as the model holds them.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/drawing.h"

namespace kesta::platform {

namespace detail {
struct CanvasState;
}

/// A canvas draws as soon as it is called; the window shows what was drawn once control returns to it. It selects
/// a pen, a brush and a font as a device context does, and is given out by `Window::Draw`, `Pane::Draw` and a print
/// job.
class Canvas {
public:
    explicit Canvas(std::unique_ptr<detail::CanvasState> state);
    Canvas(Canvas&&) noexcept;
    Canvas& operator=(Canvas&&) noexcept;
    ~Canvas();

    /// What may be drawn on: (0, 0) is the top-left corner of the window, the pane or the printable page.
    Rect Bounds() const;

    void Select(const Pen& pen);
    void Select(const Brush& brush);
    void Select(const Font& font);
    const Pen& SelectedPen() const;
    const Brush& SelectedBrush() const;
    /// The width in which the selected pen draws, in the canvas's units: its own, rounded to whole device pixels.
    double SelectedPenWidth() const;
    const Font& SelectedFont() const;

    void SetTextColor(Color colour);
    /// Texts fill their box with this colour first.
    void SetOpaqueText(Color background);
    /// Texts leave what lies behind them; the default.
    void SetTransparentText();

    /// With the selected pen. A line includes its first point and, as on a device context, not its last.
    void Line(Point from, Point to);
    void MoveTo(Point to);
    void LineTo(Point to);
    /// Stroked segment by segment, which keeps a curve of thousands of points fast.
    void Polyline(std::span<const Point> points);
    /// Outlined with the pen and filled with the brush.
    void Rectangle(const Rect& rect);
    void Ellipse(const Rect& rect);
    void Polygon(std::span<const Point> points);
    /// Each filled with the brush, without an outline, in one call: far quicker than a polygon for each.
    void Boxes(std::span<const Box> boxes);
    /// Filled with the brush given, without an outline.
    void Fill(const Rect& rect, const Brush& brush);

    /// A line of text with its top-left corner at `at`.
    void Text(Point at, std::string_view text);
    /// A line of text in a box, vertically centred; a text too wide for the box is narrowed until it fits.
    void Text(const Rect& box, std::string_view text, Align align = Align::Left);
    /// A text whose left, centre or right end lies at `at`, with its top at `at.Y`.
    void Text(Point at, std::string_view text, Align align);
    /// Width of the text in the selected font.
    double TextWidth(std::string_view text) const;

private:
    std::unique_ptr<detail::CanvasState> state_;
};

}  // namespace kesta::platform
