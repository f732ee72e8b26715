// The table as the screen shows it: 25 lines from `TopRow` on, the unit column and `ValueColumns` value cells
// from `LeftColumn` on (seven on the 1024-wide screen). Screen rows and columns are those of the cursor; lines and
// columns are absolute.
#pragma once

#include "core/studies/study_dialogs.h"
#include "ui/common/view_state.h"
#include "ui/tables/table_kind.h"
#include "ui/tables/table_navigation.h"

namespace kesta::ui {

inline constexpr int ScreenLines = 25;     ///< lines painted in the body
inline constexpr int CursorRows = 24;      ///< rows the cursor may take
inline constexpr int FirstBodyColumn = 4;  ///< screen columns 4..LastBodyColumn are the value cells
inline constexpr int LastAbsoluteColumn = 40;
inline constexpr int MaxValueColumns = LastAbsoluteColumn - FirstBodyColumn + 1;
inline constexpr int MaxTopRow = 4993;   ///< the row scroll bar's range is 0..4992
inline constexpr int SummaryLines = 16;  ///< of the results summary, from its first line
inline constexpr int SummaryColumns = 5;

/// The last value cell on screen: 10 on the 1024-wide screen.
constexpr int LastBodyColumn(const TableView& view)
{
    return FirstBodyColumn + view.ValueColumns - 1;
}

/// The highest `LeftColumn`, at which the last column stands in the last cell: 31 with seven cells.
constexpr int LastLeftColumn(const TableView& view)
{
    return LastAbsoluteColumn - LastBodyColumn(view) + 1;
}

/// The column scroll bar's range is 0..this, and a page of it one cell less than the screen shows.
constexpr int LastColumnPosition(const TableView& view)
{
    return LastLeftColumn(view) - 1;
}
constexpr int ColumnPageStep(const TableView& view)
{
    return view.ValueColumns - 1;
}

/// The screen columns of the results summary: 5 to 9 with seven cells, in the middle of a wider body.
constexpr int SummaryFirstColumn(const TableView& view)
{
    return FirstBodyColumn + (view.ValueColumns - SummaryColumns) / 2;
}
constexpr int SummaryLastColumn(const TableView& view)
{
    return SummaryFirstColumn(view) + SummaryColumns - 1;
}

/// The absolute line of a screen row.
constexpr int LineOfRow(const TableView& view, int row)
{
    return row + view.TopRow - 1;
}

/// The absolute column of a screen column; the unit column is its own.
constexpr int ColumnOfScreen(const TableView& view, int column)
{
    return column < FirstBodyColumn ? column : column + view.LeftColumn - 1;
}

/// Whether the screen cell lies in the results summary, which the cursor and selections never enter.
bool IsCellInSummaryArea(const TableKind& table, const TableView& view, int topRow, int column, int screenRow);
bool IsCellInSummaryArea(const Model& model, const TableView& view, int topRow, int column, int screenRow);

/// Line 1 on top, value column 1 at the left, the cursor on line 1 in `cursorColumn`, nothing selected. The width
/// of the view stays.
void ResetView(TableView& view, int cursorColumn = NameColumn);

/// What a command of the studies asks of the view once it has returned.
void ApplyTableReset(TableView& view, const TableReset& reset);

/// Gives the view `valueColumns` cells: the columns on the left stay, unless the last columns would leave cells
/// empty; the cursor and its block stay on screen.
void FitView(TableView& view, int valueColumns);

/// What the table commands do before they show another kind: the view is reset when its top line is not a unit
/// line or lies too far down.
void ResetViewUnlessShown(TableView& view, int unitCount);

/// The screen columns of the column selection that lie on screen; first > last when none does.
struct ScreenColumns {
    int First = 0;
    int Last = -1;
};
ScreenColumns SelectedScreenColumns(const TableView& view);

}  // namespace kesta::ui
