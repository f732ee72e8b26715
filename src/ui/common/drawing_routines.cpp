/*
 * Draws progress boxes, graph grids, bevels, arrows and fitted numbers on a canvas whose y grows
 * downwards, and writes a grid as PostScript, where y grows upwards. The canvas grids share one
 * geometry in whole pixels; their cell lines are drawn first and the axes last, so that the axes
 * stay on top. Pens, brushes and fonts are state of the canvas: several routines leave their last
 * selection behind, and the arrow and the numbers use what the caller selected. Numbers are tried
 * from the fullest form to the shortest until one fits.
 */
#include "ui/common/drawing_routines.h"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/text.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {

using platform::Point;
using platform::Rect;

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double x)
{
    return static_cast<int>(std::lround(x));
}

// (X0, Y0) is the lower left corner of the grid, so rows are counted upwards by subtracting from
// Y0.
struct CellGeometry {
    int X0, Y0, CellWidth, CellHeight, Width, Height;
};

// Width and height are rebuilt from the rounded cells, so that the outer lines fall on cell
// borders. Extents of 50 and 53 over 10 columns give cells of 10 and a width of 100, not 103.
// Columns and Rows are divisors and must not be 0.
CellGeometry Cells(const GridGeometry& g)
{
    const int cw = RoundHalfAway(double(g.LeftExtent + g.RightExtent) / g.Columns);
    const int ch = RoundHalfAway(double(g.LowerExtent + g.UpperExtent) / g.Rows);
    return {g.OriginX - g.LeftExtent, g.OriginY + g.LowerExtent, cw, ch, g.Columns * cw, g.Rows * ch};
}

void Segment(platform::Canvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.Line(Point{double(x1), double(y1)}, Point{double(x2), double(y2)});
}

void DrawCells(platform::Canvas& canvas, const CellGeometry& c, const GridGeometry& g)
{
    // One line more than there are cells, to close the last one.
    for (int i = 1; i <= g.Columns + 1; ++i) {
        const int x = c.X0 + (i - 1) * c.CellWidth;
        Segment(canvas, x, c.Y0, x, c.Y0 - c.Height);
    }
    for (int i = 1; i <= g.Rows + 1; ++i) {
        const int y = c.Y0 - (i - 1) * c.CellHeight;
        Segment(canvas, c.X0, y, c.X0 + c.Width, y);
    }
}

// The axes go through the origin itself, which need not coincide with a grid line, and span the
// same rounded size as the cells.
void DrawAxes(platform::Canvas& canvas, const platform::Pen& axisPen, const CellGeometry& c, const GridGeometry& g)
{
    canvas.Select(axisPen);
    Segment(canvas, c.X0, g.OriginY, c.X0 + c.Width, g.OriginY);
    Segment(canvas, g.OriginX, c.Y0, g.OriginX, c.Y0 - c.Height);
}

}  // namespace

// `barFrom` and `barTo` count from the left end of the bar and are not clamped; the white field
// behind them is 3 * S100 wide. A call without the frame draws just the new part over what is
// already there.
void DrawProgressBox(platform::Canvas& canvas, std::string_view title, bool drawFrame, int barFrom, int barTo, int x,
                     int y)
{
    const auto& s = Steps;
    const int x0 = x + s.S50;
    if (drawFrame) {
        canvas.Select(ScreenFont2);
        canvas.SetTextColor(Rgb(0xffff00));
        canvas.SetTransparentText();
        canvas.Select(ThinPens.Red);
        canvas.Select(NavyBrush2);
        canvas.Rectangle({x, y, x + 2 * s.S200, y + s.S100 + s.S50});
        canvas.Select(WhiteBrush);
        canvas.Rectangle({x0, y + s.S40, x0 + 3 * s.S100, y + s.S60});
        using platform::Align;
        canvas.Text(Rect{x + s.S40, y + s.S60, x + s.S40 + s.S20, y + s.S60 + s.S20}, "0", Align::Centre);
        canvas.Text(Rect{x + s.S200 - s.S20, y + s.S60, x + s.S200 + s.S20, y + s.S60 + s.S20}, "50%", Align::Centre);
        canvas.Text(Rect{x + 2 * s.S200 - 2 * s.S40, y + s.S60, x + 2 * s.S200 - 2 * s.S40 + s.S60, y + s.S60 + s.S20},
                    "100%", Align::Centre);
        canvas.Text(Rect{x, y + s.S10, x + 2 * s.S200, y + s.S10 + s.S20}, title, Align::Centre);
        const int note = y + s.S100 - 2 * s.S4;
        canvas.Text(Rect{x, note, x + 2 * s.S200, note + s.S20}, "PRESS RIGHT MOUSE BUTTON TO STOP !", Align::Centre);
        canvas.Text(Rect{x, note + s.S20, x + 2 * s.S200, note + 2 * s.S20}, "[Existing results will still be printed]",
                    Align::Centre);
    }
    canvas.Select(RedBrush);
    // Without an outline, parts drawn one after another join into one even bar.
    canvas.Select(platform::NullPen);
    canvas.Rectangle({x0 + barFrom, y + s.S40, x0 + barTo, y + s.S60});
}

void DrawCellGrid(platform::Canvas& canvas, const platform::Pen& gridPen, const platform::Pen& axisPen,
                  const GridGeometry& grid)
{
    const CellGeometry cells = Cells(grid);
    canvas.Select(gridPen);
    DrawCells(canvas, cells, grid);
    DrawAxes(canvas, axisPen, cells, grid);
}

void DrawGraphGrid(platform::Canvas& canvas, const platform::Pen& gridPen, const platform::Pen& axisPen, bool logX,
                   bool logY, const GridGeometry& grid)
{
    const CellGeometry c = Cells(grid);
    canvas.Select(gridPen);
    DrawCells(canvas, c, grid);
    // Lines stand at the logarithms of 2 to 9 within a decade: in a cell of 100 pixels the first
    // is at 30 and the last at 95. The value 10 is the next cell border, which DrawCells has drawn
    // already.
    for (int j = 1; logX && j <= grid.Columns; ++j) {
        for (int i = 1; i <= 8; ++i) {
            const int x =
                c.X0 + (j - 1) * c.CellWidth + RoundHalfAway(c.CellWidth * std::log(i + 1.0) / std::log(10.0));
            Segment(canvas, x, c.Y0 - c.Height, x, c.Y0);
        }
    }
    for (int j = 1; logY && j <= grid.Rows; ++j) {
        for (int i = 1; i <= 8; ++i) {
            const int y =
                c.Y0 - (j - 1) * c.CellHeight - RoundHalfAway(c.CellHeight * std::log(i + 1.0) / std::log(10.0));
            Segment(canvas, c.X0, y, c.X0 + c.Width, y);
        }
    }
    DrawAxes(canvas, axisPen, c, grid);
}

// An `axisRow` or `axisColumn` outside the range of line indices, such as 0, leaves that direction
// without a thick line.
void WriteEpsGrid(int x0, int y0, int axisRow, int width, int axisColumn, int height, int columns, int rows,
                  std::string& eps)
{
    const int cw = RoundHalfAway(double(width) / columns);
    const int ch = RoundHalfAway(double(height) / rows);
    // Set before each line, so that the thick width of an axis does not carry over to the next
    // one. In PostScript a width of 0 means the thinnest line the device can draw.
    const auto lineWidth = [&](bool axis) { eps += axis ? "1 setlinewidth\n" : "0 setlinewidth\n"; };
    for (int i = 1; i <= rows + 1; ++i) {
        lineWidth(i == axisRow);
        const int y = y0 + (i - 1) * ch;
        eps += fmt::format("{} {} moveto\n{} {} lineto stroke\n", x0, y, x0 + width, y);
    }
    for (int i = 1; i <= columns + 1; ++i) {
        lineWidth(i == axisColumn);
        const int x = x0 + (i - 1) * cw;
        eps += fmt::format("{} {} moveto\n{} {} lineto stroke\n", x, y0, x, y0 + height);
    }
}

void DrawBevel(platform::Canvas& canvas, int x, int y, int width, int height, bool raised)
{
    const int s = Steps.S2;
    const Brush& light = raised ? WhiteBrush : GreyBrush;
    const Brush& dark = raised ? GreyBrush : WhiteBrush;
    canvas.Fill({x, y, x + width, y + s}, light);
    canvas.Fill({x, y, x + s, y + height}, light);
    // The dark strips come after the light ones and start one pixel in, so they cover the shared
    // corners except for one pixel of light at the outer edge.
    canvas.Fill({x + 1, y + height - s, x + width, y + height}, dark);
    canvas.Fill({x + width - 2 * s, y + 1, x + width, y + height}, dark);
    canvas.Select(dark);
}

void DrawArrowSymbol(platform::Canvas& canvas, int x, int y)
{
    constexpr const auto& S = Steps;
    const auto bar = [&](int left, int right) {
        // Adding 0.0 makes the integer sums doubles, since braces do not allow a narrowing
        // conversion from int.
        const Point corners[] = {{left + 0.0, y - S.S4 + 0.0},
                                 {right + 0.0, y - S.S4 + 0.0},
                                 {right + 0.0, y + 2 * S.S4 + 0.0},
                                 {left + 0.0, y + 2 * S.S4 + 0.0}};
        canvas.Polygon(corners);
    };
    bar(x, x + S.S2);
    bar(x + S.S4, x + 2 * S.S4);
    bar(x + S.S10, x + S.S10 + S.S4);
    // The base of the head stands where the third bar ends, and its tip lies on the axis at x +
    // S20.
    const Point head[] = {{x + S.S10 + S.S4 + 0.0, y - S.S10 - S.S2 + 0.0},
                          {x + S.S20 + 0.0, y + 0.0},
                          {x + S.S10 + S.S4 + 0.0, y + S.S10 + S.S2 + 0.0}};
    canvas.Polygon(head);
}

namespace {

/// The first of `forms` that the canvas's font writes within `width`; the last where none fits.
std::string FirstWithin(const platform::Canvas& canvas, double width, std::vector<std::string> forms)
{
    // The list is this function's own copy, so a form can be moved out of it. It must not be
    // empty, because its last element is the answer when nothing fits.
    for (std::string& form : forms) {
        if (canvas.TextWidth(form) <= width) return std::move(form);
    }
    return std::move(forms.back());
}

}  // namespace

std::string NumberWithin(const platform::Canvas& canvas, double width, double value, int decimals)
{
    return FirstWithin(canvas, width, ShorterForms(value, decimals));
}

void DrawColumnNumber(platform::Canvas& canvas, const Rect& cell, double value, int characters, int decimals)
{
    // The column's own form comes first, as -5.14E-04 in 9 characters, then the shorter ones.
    std::vector<std::string> forms{std::string{Trim(FittedNumber(value, characters, decimals))}};
    // A form is kept only if it has fewer characters than the last one kept, so the list ends with
    // the shortest. A first form of 9 followed by lengths 9, 7, 8 and 6 leaves 9, 7 and 6.
    for (std::string& form : ShorterForms(value, decimals)) {
        if (form.size() < forms.back().size()) forms.push_back(std::move(form));
    }
    // The blank's width is taken off before the comparison, and right alignment leaves that room
    // on the left. In a cell 60 wide with a blank of 4, a form may take 56.
    canvas.Text(cell, FirstWithin(canvas, cell.Width() - canvas.TextWidth(" "), std::move(forms)),
                platform::Align::Right);
}

}  // namespace kesta::ui
