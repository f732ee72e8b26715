// Where the cells of a table row lie, on the screen and on a printed page.
#pragma once

#include <array>

#include "platform/drawing.h"

namespace kesta::platform {
class Canvas;
}

namespace kesta::ui {

/// The cells of one row, indexed 1 to 40 as the painters count them; element 0 is unused.
using CellRects = std::array<platform::Rect, 41>;

/// The page layout of a print job, in printer pixels.
struct PrinterSteps {
    int MarginLeft = 0;  ///< L
    int MarginTop = 0;   ///< T
    int Step10 = 0;      ///< printable width / 10
    int Step100 = 0;     ///< printable width / 100
};

/// The cells of table row `row` (1 = the first row of the pane) in one of the layouts:
///  1   the three blocks of a screen row: unit number, name and type;
///  2   its 37 value cells, 4 to 40;
///  -1  ten cells of the solution grid of analytic matching;
///  3, 10, 17, 24, 31, 38  a printed row of three blocks and seven value columns.
/// Cells that the layout does not name are left as they were; any other layout changes nothing.
void GetTableCellRects(int row, CellRects& rects, int layout, const PrinterSteps& printer = {});

/// Where the text of a cell goes: `gap` in from its left and right ends, so that a value never meets the rules
/// beside the cell; a text too wide for what is left is narrowed to fit.
constexpr platform::Rect CellTextBox(const platform::Rect& cell, int gap)
{
    return {cell.Left + gap, cell.Top, cell.Right - gap, cell.Bottom};
}

/// How many characters of a number the box holds in the canvas's font without narrowing it, each as wide as a
/// digit; at most `most`.
int NumberCharacters(const platform::Canvas& canvas, const platform::Rect& box, int most);

}  // namespace kesta::ui
