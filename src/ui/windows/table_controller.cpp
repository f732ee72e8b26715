/*
 * Turns keys, scroll positions and mouse drags into changes of the view's cursor, anchor,
 * selections and scroll position, and tells the window what to repaint. A drag runs from Press
 * through Move and Tick to Release, and only events of the pane that took the press count. Cell
 * blocks are kept in screen rows and columns, while selected lines and columns are absolute
 * numbers, with 0 for none. Clearing a highlight reads the fields that describe it, so it has to
 * come before those fields change.
 */
#include "ui/windows/table_controller.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "ui/tables/solution_pages.h"
#include "ui/tables/table_navigation.h"

namespace kesta::ui {
namespace {

// A screen cell, counted from 1. The default column is 2, the name, because column 1 holds the
// line number and stands for a whole line.
struct Cell {
    int Row = 1, Column = 2;
    bool operator==(const Cell&) const = default;
};

/// Rows and columns of screen cells, both ends included.
struct CellRange {
    int FirstRow, LastRow, FirstColumn, LastColumn;

    // The corners may come in any order: (5, 4) and (2, 6) give rows 2 to 5 and columns 4 to 6.
    static CellRange Spanning(Cell a, Cell b)
    {
        return {std::min(a.Row, b.Row), std::max(a.Row, b.Row), std::min(a.Column, b.Column),
                std::max(a.Column, b.Column)};
    }
    bool Contains(int row, int column) const
    {
        return row >= FirstRow && row <= LastRow && column >= FirstColumn && column <= LastColumn;
    }
};

constexpr int TableHeight = ScreenRows * RowHeight;
/// A drag in the body that runs this far left of it reaches the name column rather than the type column.
constexpr int NameColumnReach = 58;

// Turns a pixel height into a screen row: with rows of 20 pixels, y = 45 gives 45 / 20 + 1 = 3. A
// point above or below the pane gives the first or last row, so the result is a valid row for any
// y.
int RowAt(int y)
{
    return y < 0 ? 1 : std::min(y / RowHeight + 1, ScreenRows);
}

// Has no upper limit: a point past the right edge gives a column beyond the view's last one. Move
// relies on this to notice that a heading drag has left the pane; other callers cap the result
// themselves.
int ValueColumnAt(int x)
{
    return x < 0 ? FirstBodyColumn : FirstBodyColumn + x / ValueColumnWidth;
}

Cell BodyCellAtPress(const TableView& view, PanePoint point)
{
    return {RowAt(point.Y), std::min(ValueColumnAt(point.X), LastBodyColumn(view))};
}

/// While dragging, the body's block may run on into the name and type columns.
Cell BodyCellWhileDragging(const TableView& view, PanePoint point)
{
    // Reaches column 3 from x = -1 to -57 and column 2 from -58 on. Column 1 is left out, so a
    // block never takes in the line numbers.
    if (point.X < 0) return {RowAt(point.Y), point.X > -NameColumnReach ? 3 : 2};
    return BodyCellAtPress(view, point);
}

Cell UnitColumnCellAtPress(PanePoint point)
{
    // The boundaries belong to the column on their right: x = 49 is the number, 50 the name and
    // 190 the type.
    const int column = point.X < NumberColumnRight ? 1 : point.X < NameColumnRight ? 2 : 3;
    return {RowAt(point.Y), column};
}

/// While dragging a block, the unit column's block may run on into the body.
Cell UnitColumnCellWhileDragging(const TableView& view, PanePoint point)
{
    // The number column counts as the name here, since column 1 would mean a line selection and
    // not a cell.
    if (point.X < NameColumnRight) return {RowAt(point.Y), 2};
    if (point.X < UnitColumnWidth) return {RowAt(point.Y), 3};
    // The body's own x starts at the unit column's right edge: x = 370 becomes 120, the second
    // value column.
    return {RowAt(point.Y), std::min(ValueColumnAt(point.X - UnitColumnWidth), LastBodyColumn(view))};
}

/// The auto-scroll step of a line drag that has left the unit column above or below.
int LineScrollDirection(int y)
{
    // The further the pointer is from the pane, the bigger the step: y = -20 gives -1, -41 gives
    // -5 and -42 gives -10.
    if (y < 0) return y >= -RowHeight ? -1 : y > -2 * RowHeight - 2 ? -5 : -10;
    if (y < TableHeight) return 0;
    return y < TableHeight + RowHeight ? 1 : y < TableHeight + 2 * RowHeight ? 5 : 10;
}

/// Calls `paint(first, last)` for the parts of [a1, b1] that lie outside [a2, b2]; both ranges in order.
template <class Paint>
void PaintDifference(int a1, int b1, int a2, int b2, Paint paint)
{
    // The min and max keep each part inside [a1, b1] even when the ranges do not touch. For [3, 8]
    // against [5, 6] the parts are 3 to 4 and 7 to 8; for [3, 5] against [7, 9] the one part is 3
    // to 5.
    if (a1 < a2) paint(a1, std::min(b1, a2 - 1));
    if (b1 > b2) paint(std::max(a1, b2 + 1), b1);
}

}  // namespace

// The top row is a parameter so that a paging key can ask about a position the view has not
// reached yet. Note that IsCellInSummaryArea takes the column before the row.
bool TableController::InSummary(int row, int column, int topRow) const
{
    return IsCellInSummaryArea(model_, view_, topRow, column, row);
}

// Tests a range of enumerators, so it depends on their order: a kind placed between these two in
// DisplayKind counts as a picture table, and the mouse then selects nothing in it.
bool TableController::IsPictureTable() const
{
    const int kind = static_cast<int>(Kind());
    return kind >= static_cast<int>(DisplayKind::ScattererLayout) &&
           kind <= static_cast<int>(DisplayKind::FlatApproximation);
}

int TableController::LimitRow(int row) const
{
    // Screen row r shows line TopRow + r - 1, so the last row allowed is LastTableLine + 1 -
    // TopRow. The outer max keeps the result at 1 or more.
    return std::max(1, std::min(row, LastTableLine + 1 - view_.TopRow));
}

// Does no range check of its own, so the caller must pass steps that stay on the screen.
void TableController::MoveCursor(int deltaColumn, int deltaRow)
{
    TableView& view = View();
    // The old highlight goes first, while cursor and anchor still describe it. A single cell is
    // repainted framed so that its line mark goes too.
    if (view.AnchorRow == view.CursorRow && view.AnchorColumn == view.CursorColumn) {
        window_.PaintCell(view.CursorRow, view.CursorColumn, false, true);
    } else {
        PaintBlock(view.CursorRow, view.CursorColumn, false);
    }
    view.CursorRow += deltaRow;
    view.CursorColumn += deltaColumn;
    view.AnchorRow = view.CursorRow;
    view.AnchorColumn = view.CursorColumn;
    window_.PaintCell(view.CursorRow, view.CursorColumn, true, true);
}

// One corner comes from the view's anchor and the other from the arguments, so the anchor must be
// set before the call. The view itself is not changed.
void TableController::PaintBlock(int cornerRow, int cornerColumn, bool highlight)
{
    const TableView& view = view_;
    const CellRange block = CellRange::Spanning({view.AnchorRow, view.AnchorColumn}, {cornerRow, cornerColumn});
    for (int row = block.FirstRow; row <= block.LastRow; ++row) {
        for (int column = block.FirstColumn; column <= block.LastColumn; ++column) {
            window_.PaintCell(row, column, highlight, false);
        }
    }
}

void TableController::ExtendBlock(int row, int column)
{
    TableView& view = View();
    const Cell cursor{view.CursorRow, view.CursorColumn};
    if (cursor == Cell{row, column}) return;
    const Cell anchor{view.AnchorRow, view.AnchorColumn};
    const CellRange before = CellRange::Spanning(anchor, cursor);
    const CellRange after = CellRange::Spanning(anchor, {row, column});
    // The smallest range that holds both the old and the new block, so one pass meets each cell
    // that may change.
    const CellRange both = CellRange::Spanning(
        {std::min(before.FirstRow, after.FirstRow), std::min(before.FirstColumn, after.FirstColumn)},
        {std::max(before.LastRow, after.LastRow), std::max(before.LastColumn, after.LastColumn)});
    for (int r = both.FirstRow; r <= both.LastRow; ++r) {
        for (int c = both.FirstColumn; c <= both.LastColumn; ++c) {
            const bool was = before.Contains(r, c), is = after.Contains(r, c);
            // With the anchor at (2, 4), going from (4, 5) to (3, 6) clears the two cells of row 4
            // and highlights (2, 6) and (3, 6); the rest stays untouched.
            if (was != is) window_.PaintCell(r, c, is, false);
        }
    }
    view.CursorRow = row;
    view.CursorColumn = column;
}

// Makes the anchor the upper left corner and the cursor the lower right. Rows and columns swap
// separately: anchor (5, 4) with cursor (2, 6) becomes (2, 4) and (5, 6), so the cursor may end on
// a cell the mouse never touched.
void TableController::OrderBlock()
{
    TableView& view = View();
    if (view.AnchorRow > view.CursorRow) std::swap(view.AnchorRow, view.CursorRow);
    if (view.AnchorColumn > view.CursorColumn) std::swap(view.AnchorColumn, view.CursorColumn);
}

void TableController::StepRows(int delta)
{
    // Scroll positions count from 0 and top rows from 1, hence the - 1. At either end the clamp
    // gives the present position, and RowScrolled then does nothing.
    RowScrolled(std::clamp(view_.TopRow - 1 + delta, 0, LastRowPosition));
}

void TableController::StepColumns(int delta)
{
    ColumnScrolled(std::clamp(view_.LeftColumn - 1 + delta, 0, LastColumnPosition(view_)));
}

// Takes the position as given, without a clamp, so callers must keep it within 0 to
// LastRowPosition.
void TableController::RowScrolled(int position)
{
    TableView& view = View();
    if (!IsTable(Kind()) || position + 1 == view.TopRow) return;
    view.TopRow = position + 1;
    // A cell block is tied to screen cells and would cover other lines after the move, so it
    // shrinks to the cursor. A column selection spans the full height and stays.
    if (view.SelectedFirstColumn == 0) {
        view.AnchorRow = view.CursorRow;
        view.AnchorColumn = view.CursorColumn;
    }
    window_.Scrolled(false);
    window_.ShowCurrentCell();  // the cell under the cursor is another one now
}

void TableController::ColumnScrolled(int position)
{
    TableView& view = View();
    // Clamped before the comparison, so a position past the end counts as no move when the view is
    // already there.
    position = std::clamp(position, 0, LastColumnPosition(view));
    if (!IsTable(Kind()) || position + 1 == view.LeftColumn) return;
    view.LeftColumn = position + 1;
    if (view.SelectedFirstColumn == 0) {
        view.AnchorRow = view.CursorRow;
        view.AnchorColumn = view.CursorColumn;
    }
    window_.Scrolled(true);
    window_.ShowCurrentCell();
}

void TableController::ScrollToStart()
{
    RowScrolled(0);
}

void TableController::ScrollToEnd()
{
    RowScrolled(LastRowPosition);
}

bool TableController::Key(TableKey key, bool control)
{
    TableView& view = View();
    // A line selection blocks the keys, Enter included, unless the line was found by a search.
    if (view.SelectedFirstLine > 0) {
        if (!view.LineFound) return true;  // keys wait until the lines are let go
        // A line that was found is let go, and the key acts from its name.
        ClearSelection();
        view.CursorColumn = view.AnchorColumn = 2;
    }
    if (key == TableKey::Enter) {
        const Mode mode = model_.State.ModeName;
        if (IsTable(Kind()) && (mode == Mode::Edit || mode == Mode::Kick || mode == Mode::NumericalMatching)) {
            // The cursor's column decides which pane's action runs. In other modes Enter is still
            // consumed, without effect.
            window_.DoubleClick(view.CursorColumn < FirstBodyColumn ? TablePane::UnitColumn : TablePane::Body, false);
        }
        return true;
    }
    if (control) {
        if (key == TableKey::Home) ScrollToStart();
        if (key == TableKey::End) ScrollToEnd();
        window_.ShowCurrentCell();
        return true;
    }
    if (!IsTable(Kind())) {
        window_.ShowCurrentCell();
        return true;
    }

    // Copied before MoveCursor changes the view, so the tests below speak of the cell the key
    // started from.
    const int row = view.CursorRow, column = view.CursorColumn, top = view.TopRow;
    switch (key) {
        case TableKey::Left:
            // The arrow keys look at the target cell first and stay put if it lies in the summary
            // area.
            if (InSummary(row, column - 1, top)) return true;
            // Column 2 is the leftmost place for the cursor; from there the table scrolls instead.
            if (column > 2)
                MoveCursor(-1, 0);
            else
                StepColumns(-1);
            break;
        case TableKey::Right:
            if (InSummary(row, column + 1, top)) return true;
            if (column < LastBodyColumn(view))
                MoveCursor(1, 0);
            else
                StepColumns(1);
            break;
        case TableKey::Up:
            if (InSummary(row - 1, column, top)) return true;
            if (row > 1)
                MoveCursor(0, -1);
            else
                StepRows(-1);
            break;
        case TableKey::Down:
            if (InSummary(row + 1, column, top)) return true;
            if (row < ScreenRows)
                MoveCursor(0, 1);
            else
                StepRows(1);
            break;
        case TableKey::PageUp:
        case TableKey::PageDown: {
            const int step = key == TableKey::PageUp ? -RowPageStep : RowPageStep;
            // The same top row that StepRows will arrive at: from 4980, a page down gives 5003,
            // limited to 4993.
            const int newTop = std::clamp(top + step, 1, LastRowPosition + 1);
            // The cursor keeps its screen cell while the table pages under it. If that cell would
            // fall into the summary area, it moves to the first value column beforehand.
            if (InSummary(row, column, newTop)) MoveCursor(FirstBodyColumn - column, 0);
            StepRows(step);
            break;
        }
        case TableKey::Home:
            // Back to the name, with the columns from Length on beside it.
            MoveCursor(2 - column, 0);
            ColumnScrolled(0);
            break;
        // Goes to the last column now on the screen and does not scroll.
        case TableKey::End: MoveCursor(LastBodyColumn(view) - column, 0); break;
        case TableKey::Enter: break;
    }
    window_.ShowCurrentCell();
    return true;
}

// Removes the highlight of whichever selection is active, columns before lines before cells.
// Cursor and anchor keep their values, so the caller has to set them anew.
void TableController::ClearSelection()
{
    TableView& view = View();
    if (view.SelectedFirstColumn != 0) {
        // Absolute columns become screen columns: with LeftColumn 10, columns 11 to 15 are screen
        // columns 2 to 6. Those scrolled out on the left fall below FirstBodyColumn, and the loop
        // bounds leave them out.
        const int first = std::min(view.SelectedFirstColumn, view.SelectedLastColumn) - view.LeftColumn + 1;
        const int last = std::max(view.SelectedFirstColumn, view.SelectedLastColumn) - view.LeftColumn + 1;
        for (int column = std::max(first, FirstBodyColumn); column <= std::min(last, LastBodyColumn(view)); ++column) {
            for (int row = 1; row <= ScreenRows; ++row) window_.PaintCell(row, column, false, false);
        }
        view.SelectedFirstColumn = view.SelectedLastColumn = 0;
    } else if (view.SelectedFirstLine != 0) {
        window_.PaintLines(view.SelectedFirstLine, view.SelectedLastLine, false);
        view.SelectedFirstLine = view.SelectedLastLine = 0;
        view.LineFound = false;
    } else if (view.AnchorRow == view.CursorRow && view.AnchorColumn == view.CursorColumn) {
        window_.PaintCell(view.CursorRow, view.CursorColumn, false, true);
    } else {
        PaintBlock(view.CursorRow, view.CursorColumn, false);
    }
}

// Takes an absolute column and moves the selection's loose end there, while the pressed column
// stays fixed. The end may lie on either side of it; only visible columns whose state changes are
// repainted.
void TableController::ExtendColumns(int last)
{
    TableView& view = View();
    const int first = view.SelectedFirstColumn, old = view.SelectedLastColumn;
    if (last == old) return;
    for (int column = FirstBodyColumn; column <= LastBodyColumn(view); ++column) {
        const int absolute = column + view.LeftColumn - 1;
        const bool was = absolute >= std::min(first, old) && absolute <= std::max(first, old);
        const bool is = absolute >= std::min(first, last) && absolute <= std::max(first, last);
        if (was == is) continue;
        for (int row = 1; row <= ScreenRows; ++row) window_.PaintCell(row, column, is, false);
    }
    view.SelectedLastColumn = last;
    window_.ShowCurrentCell();
}

void TableController::ExtendLines(int last)
{
    TableView& view = View();
    const int first = view.SelectedFirstLine, old = view.SelectedLastLine;
    if (last == old) return;
    const int oldLow = std::min(first, old), oldHigh = std::max(first, old);
    const int newLow = std::min(first, last), newHigh = std::max(first, last);
    PaintDifference(oldLow, oldHigh, newLow, newHigh, [&](int a, int b) { window_.PaintLines(a, b, false); });
    PaintDifference(newLow, newHigh, oldLow, oldHigh, [&](int a, int b) { window_.PaintLines(a, b, true); });
    view.SelectedLastLine = last;
    window_.ShowCurrentCell();
}

void TableController::PressHeadings(PanePoint point)
{
    TableView& view = View();
    if (!IsTable(Kind()) || IsPictureTable() || model_.State.ModeName == Mode::Edit) return;
    ClearSelection();
    const int column = std::min(ValueColumnAt(point.X), LastBodyColumn(view));
    // The cell block is set to the full height of the column as well, and PaintBlock needs the
    // anchor in place before it is called.
    view.AnchorRow = 1;
    view.CursorRow = ScreenRows;
    view.AnchorColumn = view.CursorColumn = column;
    view.SelectedFirstColumn = view.SelectedLastColumn = column + view.LeftColumn - 1;
    PaintBlock(ScreenRows, column, true);
    dragging_ = true;
    window_.StartAutoScroll(TablePane::ColumnHeadings);
    window_.ShowCurrentCell();
}

void TableController::PressUnitColumn(PanePoint point)
{
    TableView& view = View();
    if (!IsTable(Kind()) || IsPictureTable()) return;
    ClearSelection();
    Cell cell = UnitColumnCellAtPress(point);
    // Limited before the line number is worked out, so a press below the table's end selects its
    // last line.
    cell.Row = LimitRow(cell.Row);
    view.CursorRow = view.AnchorRow = cell.Row;
    view.CursorColumn = view.AnchorColumn = cell.Column;
    dragging_ = true;
    // The number column starts a line selection, which may scroll; the name and type columns start
    // a cell block, for which no timer is started.
    if (cell.Column == 1) {
        const int line = view.TopRow + cell.Row - 1;
        view.SelectedFirstLine = view.SelectedLastLine = line;
        window_.PaintLines(line, line, true);
        window_.StartAutoScroll(TablePane::UnitColumn);
    } else {
        view.SelectedFirstLine = view.SelectedLastLine = 0;
        window_.PaintCell(cell.Row, cell.Column, true, false);
    }
    window_.ShowCurrentCell();
}

void TableController::PressBody(PanePoint point)
{
    TableView& view = View();
    if (const std::optional<MultipletKind> kind = SolutionPageKind(Kind())) {
        const std::optional<PageCell> cell = SolutionCellAt(*kind, point.X, point.Y);
        // A click beside the cells of a solution page changes nothing. These pages also leave
        // dragging_ unset, so later moves and the release are ignored.
        if (!cell) return;
        window_.PaintCell(view.CursorRow, view.CursorColumn, false, false);
        view.CursorRow = view.AnchorRow = cell->Row;
        view.CursorColumn = view.AnchorColumn = cell->Column;
        view.SelectedFirstLine = view.SelectedLastLine = 0;
        view.SelectedFirstColumn = view.SelectedLastColumn = 0;
        window_.PaintCell(cell->Row, cell->Column, true, false);
        window_.ShowCurrentCell();
        return;
    }
    if (!IsTable(Kind()) || IsPictureTable()) return;
    ClearSelection();
    Cell cell = BodyCellAtPress(view, point);
    cell.Row = LimitRow(cell.Row);
    // A press in the summary area selects the first value column of the same row instead.
    if (InSummary(cell.Row, cell.Column, view.TopRow)) cell.Column = FirstBodyColumn;
    view.CursorRow = view.AnchorRow = cell.Row;
    view.CursorColumn = view.AnchorColumn = cell.Column;
    view.SelectedFirstLine = view.SelectedLastLine = 0;
    window_.PaintCell(cell.Row, cell.Column, true, false);
    dragging_ = true;
    window_.ShowCurrentCell();
}

void TableController::Press(TablePane pane, PanePoint point, bool right)
{
    // A second button pressed during a drag must not replace its pane or anchor.
    if (dragging_) return;
    dragPane_ = pane;
    scrollDirection_ = 0;
    switch (pane) {
        case TablePane::ColumnHeadings:
            if (!right) PressHeadings(point);
            break;
        case TablePane::UnitColumn:
            if (!right) PressUnitColumn(point);
            break;
        case TablePane::Body: PressBody(point); break;  // a right click selects the cell too
    }
}

void TableController::Move(TablePane pane, PanePoint point)
{
    if (!dragging_ || pane != dragPane_) return;
    TableView& view = View();
    if (pane == TablePane::ColumnHeadings) {
        scrollDirection_ = 0;
        const int column = ValueColumnAt(point.X);
        // Outside the pane only the direction is noted, and Tick moves the selection. Back inside,
        // it is 0 again and the end follows the pointer.
        if (point.X < 0)
            scrollDirection_ = -1;
        else if (column > LastBodyColumn(view))
            scrollDirection_ = 1;
        else
            ExtendColumns(column + view.LeftColumn - 1);
        return;
    }
    if (pane == TablePane::UnitColumn && view.SelectedFirstLine > 0) {
        scrollDirection_ = LineScrollDirection(point.Y);
        if (scrollDirection_ == 0) {
            ExtendLines(std::min(view.TopRow + RowAt(point.Y) - 1, LastTableLine));
        }
        return;
    }
    if (model_.State.ModeName == Mode::Edit) return;  // the editor selects single cells only
    Cell cell =
        pane == TablePane::UnitColumn ? UnitColumnCellWhileDragging(view, point) : BodyCellWhileDragging(view, point);
    cell.Row = LimitRow(cell.Row);
    // Over the summary area the block keeps its last shape.
    if (cell == Cell{view.CursorRow, view.CursorColumn} || InSummary(cell.Row, cell.Column, view.TopRow)) return;
    ExtendBlock(cell.Row, cell.Column);
    window_.ShowCurrentCell();
}

void TableController::Release(TablePane pane, PanePoint point)
{
    if (!dragging_ || pane != dragPane_) return;
    // Cleared before anything else, so that a late Tick or Move no longer changes the selection.
    dragging_ = false;
    TableView& view = View();

    if (pane == TablePane::ColumnHeadings) {
        window_.StopAutoScroll(pane);
        const int column = point.X < 0 ? FirstBodyColumn : std::min(ValueColumnAt(point.X), LastBodyColumn(view));
        // Takes the release point as the final end, since the last Move may have been elsewhere.
        ExtendColumns(column + view.LeftColumn - 1);
        if (view.SelectedFirstColumn > view.SelectedLastColumn) {
            std::swap(view.SelectedFirstColumn, view.SelectedLastColumn);
        }
        view.AnchorRow = 1;
        view.CursorRow = ScreenRows;
        const int last = LastBodyColumn(view);
        // The selection may reach beyond the screen after scrolling, so the matching cell block is
        // cut to the visible columns.
        view.AnchorColumn = std::clamp(view.SelectedFirstColumn - view.LeftColumn + 1, FirstBodyColumn, last);
        view.CursorColumn = std::clamp(view.SelectedLastColumn - view.LeftColumn + 1, FirstBodyColumn, last);
        view.SelectedFirstLine = view.SelectedLastLine = 0;
        window_.ShowCurrentCell();
        return;
    }

    if (pane == TablePane::UnitColumn && view.SelectedFirstLine > 0) {
        window_.StopAutoScroll(pane);
        ExtendLines(std::min(view.TopRow + RowAt(point.Y) - 1, LastTableLine));
        if (view.SelectedFirstLine > view.SelectedLastLine) std::swap(view.SelectedFirstLine, view.SelectedLastLine);
        // When the table scrolled during the drag this row lies above the panes; it still names the first line.
        view.CursorRow = view.AnchorRow = view.SelectedFirstLine - view.TopRow + 1;
        window_.ShowCurrentCell();
        return;
    }

    if (model_.State.ModeName == Mode::Edit) {
        window_.PaintCell(view.CursorRow, view.CursorColumn, true, true);
        return;
    }
    Cell cell =
        pane == TablePane::UnitColumn ? UnitColumnCellWhileDragging(view, point) : BodyCellWhileDragging(view, point);
    cell.Row = LimitRow(cell.Row);
    const Cell anchor{view.AnchorRow, view.AnchorColumn};
    const Cell cursor{view.CursorRow, view.CursorColumn};
    // Back on the anchor, which includes a plain click: a block that was dragged out is removed,
    // and the cell is painted framed, as Press had left it unframed.
    if (cell == anchor) {
        if (cursor != anchor) PaintBlock(view.CursorRow, view.CursorColumn, false);
        view.CursorRow = anchor.Row;
        view.CursorColumn = anchor.Column;
        window_.PaintCell(anchor.Row, anchor.Column, true, true);
        window_.ShowCurrentCell();
        return;
    }
    if (cell != cursor && !InSummary(cell.Row, cell.Column, view.TopRow)) ExtendBlock(cell.Row, cell.Column);
    OrderBlock();
    window_.ShowCurrentCell();
}

void TableController::Tick(TablePane pane)
{
    if (!dragging_ || pane != dragPane_) return;
    TableView& view = View();
    const int step = scrollDirection_;
    if (pane == TablePane::ColumnHeadings) {
        if (step < 0 && view.LeftColumn > 1) {
            --view.LeftColumn;
            // The loose end follows the edge that the table scrolls towards: the first visible
            // column here, the last one below.
            view.SelectedLastColumn = view.LeftColumn + FirstBodyColumn - 1;
        } else if (step > 0 && view.LeftColumn < LastLeftColumn(view)) {
            ++view.LeftColumn;
            view.SelectedLastColumn = view.LeftColumn + LastBodyColumn(view) - 1;
        } else {
            return;
        }
    } else if (pane == TablePane::UnitColumn && view.SelectedFirstLine > 0) {
        // Equals TopRow + step <= LastTopRowForLine. A step that would pass the end is refused
        // whole, so the last few lines are reached with the pointer closer to the pane, where the
        // step is smaller.
        if (step > 0 && view.TopRow < LastTopRowForLine + 1 - step) {
            view.TopRow += step;
            view.SelectedLastLine = view.TopRow + ScreenRows - 1;
        } else if (step < 0 && view.TopRow > 1) {
            // Upwards the step is shortened instead: from top row 4, a step of -5 ends at 1.
            view.TopRow = std::max(1, view.TopRow + step);
            view.SelectedLastLine = view.TopRow;
        } else {
            return;
        }
    } else {
        return;
    }
    // Position and selection were written straight to the view, so the panes are redrawn rather
    // than single cells. The returns above skip this when nothing moved.
    window_.RedrawPanes(true);
    window_.ShowCurrentCell();
}

}  // namespace kesta::ui
