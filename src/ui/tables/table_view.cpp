/*
 * Keeps the table's window, cursor and selection consistent when the table, its width or its kind
 * changes. Positions in TableView are partly absolute and partly on screen, and LeftColumn and
 * TopRow convert between them. A TopRow of 0 is not a line: it makes ResetViewUnlessShown start
 * afresh.
 */
#include "ui/tables/table_view.h"

#include <algorithm>

namespace kesta::ui {

bool IsCellInSummaryArea(const TableKind& table, const TableView& view, int topRow, int column, int screenRow)
{
    const int first = table.SummaryFirstLine;
    const int line = topRow + screenRow - 1;
    return first > 0 && line >= first && line < first + SummaryLines && column >= SummaryFirstColumn(view) &&
           column <= SummaryLastColumn(view);
}

bool IsCellInSummaryArea(const Model& model, const TableView& view, int topRow, int column, int screenRow)
{
    const auto table = DescribeTable(model);
    return table && IsCellInSummaryArea(*table, view, topRow, column, screenRow);
}

void ResetView(TableView& view, int cursorColumn)
{
    view = TableView{.CursorColumn = cursorColumn, .AnchorColumn = cursorColumn, .ValueColumns = view.ValueColumns};
}

void ApplyTableReset(TableView& view, const TableReset& reset)
{
    switch (reset.View) {
        case TableReset::Fresh::No: break;
        case TableReset::Fresh::CursorOnName: ResetView(view, NameColumn); break;
        case TableReset::Fresh::CursorOnFirstValue: ResetView(view, FirstValueColumn); break;
    }
    // Must follow the reset, which would overwrite TopRow.
    if (reset.FromTop) view.TopRow = 0;
}

void FitView(TableView& view, int valueColumns)
{
    view.ValueColumns = std::clamp(valueColumns, 1, MaxValueColumns);
    // The limits depend on ValueColumns, so that is set first. Widening from seven cells to ten
    // lowers the highest LeftColumn from 31 to 28.
    view.LeftColumn = std::clamp(view.LeftColumn, 1, LastLeftColumn(view));
    view.CursorColumn = std::min(view.CursorColumn, LastBodyColumn(view));
    view.AnchorColumn = std::min(view.AnchorColumn, LastBodyColumn(view));
}

void ResetViewUnlessShown(TableView& view, int unitCount)
{
    if (view.TopRow < 1 || view.TopRow > unitCount || view.TopRow > LastTopRowForLine) ResetView(view);
}

ScreenColumns SelectedScreenColumns(const TableView& view)
{
    if (view.SelectedFirstColumn == 0) return {};
    const auto [first, last] = std::minmax(view.SelectedFirstColumn, view.SelectedLastColumn);
    // Columns 12 to 15 with LeftColumn 3 would be 10 to 13 on screen; seven cells cut that to 10
    // alone.
    return {std::max(FirstBodyColumn, first - view.LeftColumn + 1),
            std::min(LastBodyColumn(view), last - view.LeftColumn + 1)};
}

}  // namespace kesta::ui
