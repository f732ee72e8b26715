// The table panes of a mode window: the title block, the corner captions, the column headings, the unit column and
// the body. Each painter draws the model's table, as its kind's description gives it and where the view stands,
// into the canvas of its pane in that pane's coordinates; none of them changes the model or the view or keeps
// anything between calls.
// Pages (kinds below 1) are the window's own: the painters here only clear the pane for them.
#pragma once

#include <functional>

#include "core/model/unit_search.h"
#include "platform/canvas.h"
#include "ui/common/cell_layout.h"
#include "ui/common/view_state.h"
#include "ui/tables/table_kind.h"

namespace kesta::ui {

/// Where table rows go: the body pane (layout 2), or a printed page, whose first printed line stands on display
/// line 9 and which leaves out the units that the filter drops, so that the printed lines close up.
struct RowTarget {
    int Layout = 2;        ///< of `GetTableCellRects`
    int LineOffset = 0;    ///< line `first` goes on display line first − LineOffset
    int ColumnOffset = 0;  ///< absolute column k goes into cell k − ColumnOffset, which must lie in 4..3 + Cells
    int Cells = 7;         ///< value cells: seven on paper, as many as the view has on the screen
    PrinterSteps Printer;
    const UnitKindFilter* Filter = nullptr;
};

/// The target of the screen for the view in force.
RowTarget ScreenTarget(const TableView& view);

/// Paints the value cells of the lines first..last (in order) that the row painter shows, in the selected font and
/// text colour.
void PaintTableRows(platform::Canvas& canvas, const Model& model, const TableKind& table, int first, int last,
                    const RowTarget& target);

/// What the window paints under the last line of a table with a results summary, in the body pane's coordinates.
using SummaryPainter = std::function<void(platform::Canvas&)>;

void PaintTableTitleBlock(platform::Canvas& canvas, const Model& model);
void PaintCornerCaptions(platform::Canvas& canvas, const Model& model);
void PaintColumnHeadings(platform::Canvas& canvas, const Model& model, const TableView& view);
void PaintUnitColumn(platform::Canvas& canvas, const Model& model, const TableView& view);
void PaintTableBody(platform::Canvas& canvas, const Model& model, const TableView& view,
                    const SummaryPainter& summary = {});

/// Absolute lines, in either order, highlighted or normal, in the body and in the unit column.
void PaintTableLines(platform::Canvas& canvas, const Model& model, const TableView& view, int first, int last,
                     bool highlight, const SummaryPainter& summary = {});
void PaintUnitColumnLines(platform::Canvas& canvas, const Model& model, const TableView& view, int first, int last,
                          bool highlight);

/// One cell at a screen row and column, highlighted or normal; with `markLine` also the cursor's line mark under
/// the screen row, drawn red, or white to erase it.
void PaintTableCell(platform::Canvas& canvas, const Model& model, const TableView& view, int row, int column,
                    bool highlight, bool markLine);
void PaintUnitColumnCell(platform::Canvas& canvas, const Model& model, const TableView& view, int row, int column,
                         bool highlight, bool markLine);

/// The separators of the unit column and, with the grid on, its row lines.
void DrawUnitColumnGrid(platform::Canvas& canvas, const Model& model);
/// The column separators of the body, its row lines with the grid on, and the frame of a results summary.
void DrawTableGrid(platform::Canvas& canvas, const Model& model, const TableView& view);

/// The 10 × 10 grid of the solution pages of analytic matching, framed in red.
void DrawSolutionTableGrid(platform::Canvas& canvas, const Model& model);

/// The band of line `to` of the unit column after the rotation planes from line `from` on: each plane starts a
/// new band on the line after its unit. `entry` is the next plane to pass, and moves on.
bool ToggleAtRotationPlanes(const UnitTable<RotationPlaneRecord>& planes, int from, int& entry, bool flag, int to);

/// The table title of the model's kind or page; empty if it has none.
std::string TableTitle(const Model& model);

}  // namespace kesta::ui
