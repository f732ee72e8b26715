// Drawing that many windows and graphs share: the progress box of long runs, graph grids and bevels.
#pragma once

#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace kesta::ui {

/// The box of a running statistics calculation with its top-left corner at (x, y): with `drawFrame` the whole box
/// and an empty bar, and always the bar's part from `barFrom` to `barTo` pixels.
void DrawProgressBox(platform::Canvas& canvas, std::string_view title, bool drawFrame, int barFrom, int barTo, int x,
                     int y);

/// The cells of a graph grid around its origin, which may lie anywhere in it.
struct GridGeometry {
    int OriginX = 0, OriginY = 0;
    int LeftExtent = 0, RightExtent = 0, LowerExtent = 0, UpperExtent = 0;
    int Columns = 1, Rows = 1;
};

/// Columns × rows equal cells, whose sizes are rounded, and the two axes through the origin.
void DrawCellGrid(platform::Canvas& canvas, const platform::Pen& gridPen, const platform::Pen& axisPen,
                  const GridGeometry& grid);

/// The same grid with, on each logarithmic axis, lines at 2, 3 .. 9 within every cell (a decade).
void DrawGraphGrid(platform::Canvas& canvas, const platform::Pen& gridPen, const platform::Pen& axisPen, bool logX,
                   bool logY, const GridGeometry& grid);

/// Appends the PostScript lines of a statistics plot's grid, from (x0, y0) upwards, in points; the line with index
/// `axisRow` (horizontal) and `axisColumn` (vertical), counted from 1, is drawn thick.
void WriteEpsGrid(int x0, int y0, int axisRow, int width, int axisColumn, int height, int columns, int rows,
                  std::string& eps);

/// The relief frame of a rectangle: light above and left, dark below and right (twice as wide), or the other way
/// round when sunken. The dark brush is selected afterwards.
void DrawBevel(platform::Canvas& canvas, int x, int y, int width, int height, bool raised);

/// The fullest form of `value` with `decimals` (see `ShorterForms`) that the canvas's font writes within `width`; the
/// shortest where none fits.
std::string NumberWithin(const platform::Canvas& canvas, double width, double value, int decimals);

/// A value of a column of numbers, right-aligned in its cell: as `FittedNumber` writes it in the column's `characters`,
/// or in the fullest shorter form (see `ShorterForms`) that leaves room for a blank before it, so that the values of
/// neighbouring cells never run together.
void DrawColumnNumber(platform::Canvas& canvas, const platform::Rect& cell, double value, int characters, int decimals);

/// The small arrow of a beam, pointing right from (x, y) on its axis, in the pen and brush selected: three short bars
/// and a head, `LayoutStep20` long and `LayoutStep10` + `LayoutStep2` to either side of the axis.
void DrawArrowSymbol(platform::Canvas& canvas, int x, int y);

}  // namespace kesta::ui
