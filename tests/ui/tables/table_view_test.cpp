// What the reset that a command of the studies asks for does to the table's view.
#include "ui/tables/table_view.h"

#include <gtest/gtest.h>

namespace kesta::ui {
namespace {

TEST(TableReset, AFreshViewKeepsItsWidthAndFromTopLeavesTheTableToStartAtItsFirstLine)
{
    // Scrolled, with a block from the anchor, in a window of eleven value columns.
    const TableView scrolled{.TopRow = 40,
                             .LeftColumn = 5,
                             .CursorRow = 3,
                             .CursorColumn = 8,
                             .AnchorRow = 5,
                             .AnchorColumn = 6,
                             .ValueColumns = 11};
    TableView fromTop = scrolled;
    fromTop.TopRow = 0;
    const TableView fresh{.ValueColumns = 11};
    const TableView onValues{.CursorColumn = FirstValueColumn, .AnchorColumn = FirstValueColumn, .ValueColumns = 11};
    TableView freshFromTop = fresh;
    freshFromTop.TopRow = 0;
    struct Case {
        TableReset Reset;
        TableView Expected;
    };
    const Case cases[] = {
        {TableKept, scrolled},
        {TableFromTop, fromTop},
        {FreshTable, fresh},
        {FreshTableOnValues, onValues},
        {Then(FreshTable, TableFromTop), freshFromTop},
        {Then(TableFromTop, FreshTableOnValues), onValues},
    };
    for (const auto& [reset, expected] : cases) {
        TableView view = scrolled;
        ApplyTableReset(view, reset);
        EXPECT_EQ(view, expected) << static_cast<int>(reset.View) << reset.FromTop;
    }

    // The next table shown then starts on its first line, whatever line was on top.
    TableView view = scrolled;
    ApplyTableReset(view, TableFromTop);
    ResetViewUnlessShown(view, 100);
    EXPECT_EQ(view, fresh);
}

}  // namespace
}  // namespace kesta::ui
