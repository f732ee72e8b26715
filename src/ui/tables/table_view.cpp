#include "ui/tables/table_view.h"

#include <algorithm>

namespace kesta::ui {

bool IsCellInSummaryArea(const TableKind& table, int topRow, int column, int screenRow)
{
    const int first = table.SummaryFirstLine;
    const int line = topRow + screenRow - 1;
    return first > 0 && line >= first && line < first + SummaryLines && column >= SummaryFirstColumn &&
           column <= SummaryLastColumn;
}

bool IsCellInSummaryArea(const Model& model, int topRow, int column, int screenRow)
{
    const auto table = DescribeTable(model);
    return table && IsCellInSummaryArea(*table, topRow, column, screenRow);
}

void ResetView(TableView& view, int cursorColumn)
{
    view = TableView{.CursorColumn = cursorColumn, .AnchorColumn = cursorColumn};
}

void ResetViewUnlessShown(TableView& view, int unitCount)
{
    if (view.TopRow < 1 || view.TopRow > unitCount || view.TopRow > LastTopRowForLine) ResetView(view);
}

ScreenColumns SelectedScreenColumns(const TableView& view)
{
    if (view.SelectedFirstColumn == 0) return {};
    const auto [first, last] = std::minmax(view.SelectedFirstColumn, view.SelectedLastColumn);
    return {std::max(FirstBodyColumn, first - view.LeftColumn + 1),
            std::min(LastBodyColumn, last - view.LeftColumn + 1)};
}

}  // namespace kesta::ui
