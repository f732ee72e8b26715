// What the keys, the scroll bars and the mouse do to the table view of a mode window: the cursor cell, cell blocks,
// line and column selections, and the auto-scroll of a drag. The window paints; this decides what is to be painted.
#pragma once

#include "core/model/model.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {

/// The three panes of a table that take the mouse.
enum class TablePane { ColumnHeadings, UnitColumn, Body };

/// A mouse position in a pane's coordinates, negative left of it or above it while it holds the mouse.
struct PanePoint {
    int X = 0, Y = 0;
};

// The geometry of the table on the program's 1024-wide screen.
inline constexpr int RowHeight = 20;
inline constexpr int ValueColumnWidth = 100;
inline constexpr int NumberColumnRight = 50;  ///< in the unit column: number | name
inline constexpr int NameColumnRight = 190;   ///< name | type
inline constexpr int UnitColumnWidth = 250;
/// The row scroll bar's range: positions are the top line less one. The column bar's follows the view's width
/// (`LastColumnPosition`).
inline constexpr int LastRowPosition = 4992;
inline constexpr int RowPageStep = 23;
/// The period of the auto-scroll of a drag past a pane's edge [ms].
inline constexpr int AutoScrollPeriod = 500;

enum class TableKey { Enter, Left, Right, Up, Down, PageUp, PageDown, Home, End };

/// What the controller asks of its window. Rows and columns are screen cells, lines absolute.
class TableWindow {
public:
    virtual ~TableWindow() = default;
    /// One cell, normal or highlighted: columns 1 to 3 in the unit column, 4 on in the body. A framed cell also
    /// shows the cursor's line mark.
    virtual void PaintCell(int row, int column, bool highlight, bool framed) = 0;
    /// Whole lines, in either order, in the unit column and the body.
    virtual void PaintLines(int first, int last, bool highlight) = 0;
    virtual void RedrawPanes(bool partial) = 0;
    /// The cursor cell's text into the selection box.
    virtual void ShowCurrentCell() = 0;
    /// The table moved under the panes: the scroll bars follow the view, and the panes are painted afresh.
    virtual void Scrolled(bool columnsMoved) = 0;
    /// The double-click action of a pane on the cursor cell; Enter does the same in some modes.
    virtual void DoubleClick(TablePane pane, bool right) = 0;
    /// The timer of a drag, which calls `Tick` every `AutoScrollPeriod` ms.
    virtual void StartAutoScroll(TablePane pane) = 0;
    virtual void StopAutoScroll(TablePane pane) = 0;
};

class TableController {
public:
    TableController(const Model& model, TableView& view, TableWindow& window)
        : model_{model}, view_{view}, window_{window}
    {
    }

    /// A key. Returns false when the key means nothing to the table.
    bool Key(TableKey key, bool control);
    /// Ctrl+Home and Ctrl+End.
    void ScrollToStart();
    void ScrollToEnd();

    /// The user moved a scroll bar to this position.
    void RowScrolled(int position);
    void ColumnScrolled(int position);

    void Press(TablePane pane, PanePoint point, bool right = false);
    void Move(TablePane pane, PanePoint point);
    void Release(TablePane pane, PanePoint point);
    void Tick(TablePane pane);
    bool Dragging() const { return dragging_; }

    /// Moves the cursor cell and leaves a single cell selected.
    void MoveCursor(int deltaColumn, int deltaRow);

    /// The block from the anchor to a corner, painted highlighted or normal.
    void PaintBlock(int cornerRow, int cornerColumn, bool highlight);
    /// Makes the block run from the anchor to (row, column), repainting only the cells that change.
    void ExtendBlock(int row, int column);

private:
    TableView& View() { return view_; }
    DisplayKind Kind() const { return model_.State.DisplayKind; }
    bool InSummary(int row, int column, int topRow) const;
    bool IsPictureTable() const;
    /// A row whose line would lie past the last table line becomes that line's row.
    int LimitRow(int row) const;

    void ClearSelection();
    void StepRows(int delta);
    void StepColumns(int delta);
    void ExtendLines(int last);
    void ExtendColumns(int last);
    void OrderBlock();

    void PressHeadings(PanePoint point);
    void PressUnitColumn(PanePoint point);
    void PressBody(PanePoint point);

    const Model& model_;
    TableView& view_;
    TableWindow& window_;
    bool dragging_ = false;
    TablePane dragPane_ = TablePane::Body;
    int scrollDirection_ = 0;
};

}  // namespace kesta::ui
