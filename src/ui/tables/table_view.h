// The table as the screen shows it: 25 lines from `TopRow` on, the unit column and seven value cells from
// `LeftColumn` on. Screen rows and columns are those of the cursor; lines and columns are absolute.
#pragma once

#include "core/model/table_navigation.h"
#include "core/model/view_state.h"
#include "ui/tables/table_kind.h"

namespace kesta::ui {

inline constexpr int ScreenLines = 25;     ///< lines painted in the body
inline constexpr int CursorRows = 24;      ///< rows the cursor may take
inline constexpr int FirstBodyColumn = 4;  ///< screen columns 4..10 are the value cells
inline constexpr int LastBodyColumn = 10;
inline constexpr int BodyCells = 7;
inline constexpr int MaxTopRow = 4993;   ///< the row scroll bar's range is 0..4992
inline constexpr int SummaryLines = 16;  ///< of the results summary, from its first line
inline constexpr int SummaryFirstColumn = 5, SummaryLastColumn = 9;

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
bool IsCellInSummaryArea(const TableKind& table, int topRow, int column, int screenRow);
bool IsCellInSummaryArea(const Model& model, int topRow, int column, int screenRow);

/// Line 1 on top, value column 1 at the left, the cursor on line 1 in `cursorColumn`, nothing selected.
void ResetView(TableView& view, int cursorColumn = NameColumn);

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
