// The text of an EPS file as it is composed: one PostScript statement a line, ended by CR LF, with primitive
// operators and literal operands only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/drawing.h"

namespace kesta::ui {

/// The nearest whole point, halves away from zero; none for what is not finite. Far-off values are brought within
/// ±30000 points, which any interpreter takes.
std::optional<int> NearestPoint(double v);

class EpsDocument {
public:
    void Line(std::string_view statement);

    /// "x y moveto", "x y lineto" and "x y lineto stroke" (M, L and S).
    void M(int x, int y) { Point(x, y, " moveto"); }
    void L(int x, int y) { Point(x, y, " lineto"); }
    void S(int x, int y) { Point(x, y, " lineto stroke"); }
    /// "moveto", "lineto" and "lineto stroke" with both numbers in the 17-character form of reals.
    void MReal(double x, double y) { RealPoint(x, y, " moveto"); }
    void LReal(double x, double y) { RealPoint(x, y, " lineto"); }
    void SReal(double x, double y) { RealPoint(x, y, " lineto stroke"); }

    /// A line from one point to the next; nothing if either is missing.
    void Segment(std::optional<platform::Point> from, std::optional<platform::Point> to);

    /// Until `EndClip`, nothing is drawn outside the rectangle: the graphics state is saved, and restored by `EndClip`.
    void BeginClip(double left, double bottom, double right, double top);
    void EndClip() { Line("grestore"); }

    /// A white box behind the text that a label at (x, y) in a font of that size shows, so that the label stands
    /// clear of the curves and lines drawn before it.
    void ClearBehind(double x, double y, std::string_view text, double size = 11);

    /// A text at (x, y), with its parentheses and backslashes escaped.
    void Label(int x, int y, std::string_view text);
    /// The same at a point written as reals.
    void LabelReal(double x, double y, std::string_view text);
    /// A text that ends at (x, y), as the numbers left of an axis do whatever their length.
    void LabelEndingAt(int x, int y, std::string_view text);
    /// A text on a cleared background (see `ClearBehind`) that ends where `reference` would end if it began at
    /// (x, y), so that a text longer than the room kept for it grows away from what stands after it.
    void ClearedLabelEndingAs(double x, double y, std::string_view reference, std::string_view text, double size);

    const std::string& Text() const { return text_; }

private:
    void Point(int x, int y, std::string_view op);
    void RealPoint(double x, double y, std::string_view op);
    void Show(std::string_view text);
    void Quoted(std::string_view text);
    /// The white box of `ClearBehind` from the point on the stack, "x y", as wide as the text and `size` high.
    void FillTextBox(std::string_view text, double size);

    std::string text_;
};

}  // namespace kesta::ui
