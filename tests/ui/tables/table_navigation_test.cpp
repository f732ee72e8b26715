/*
 * Checks how a table view jumps to a line or column, how units are found by name over several
 * turns, and how names are listed by family. The jump tests need only a TableView and rest on one
 * relation: the top row plus the cursor row minus one is the line, and likewise for columns. The
 * name tests build small lattices, whose units count from 1 in list order.
 */
#include "ui/tables/table_navigation.h"

#include <gtest/gtest.h>

#include "support/lattices.h"

namespace kesta::ui {
namespace {

TEST(GoToLine, BringsTheLineOnScreenWithinTheTable)
{
    struct Case {
        int Line, TopRow, CursorRow;
    };
    const Case cases[] = {{5002, 4979, 24}, {6000, 4979, 24}, {0, 1, 1}, {-7, 1, 1}, {250, 250, 1}, {4990, 4979, 12}};
    for (const auto& [line, top, row] : cases) {
        // The view starts with a column selection, to show that selecting a line removes it.
        TableView view{.SelectedFirstColumn = 5, .SelectedLastColumn = 7};
        GoToSelectedLine(view, line);
        EXPECT_EQ(view.TopRow, top) << line;
        EXPECT_EQ(view.CursorRow, row) << line;
        EXPECT_EQ(view.SelectedFirstLine, top + row - 1);
        EXPECT_EQ(view.CursorColumn, 1);
        EXPECT_EQ(view.SelectedFirstColumn, 0);
    }
}

TEST(GoToLine, PutsTheCursorOnTheAskedColumn)
{
    struct Case {
        int Column, LeftColumn, CursorColumn;
    };
    // Every column from 1 to 30 lands on its own screen column, a value column from column 4 on.
    const Case cases[] = {{2, 1, 2},   {10, 1, 10}, {11, 8, 4},  {12, 9, 4},  {15, 9, 7},
                          {16, 13, 4}, {21, 16, 6}, {22, 19, 4}, {25, 20, 6}, {30, 21, 10}};
    for (const auto& [column, left, cursor] : cases) {
        // Starts with a line selection, which a jump to a single column must clear.
        TableView view{.SelectedFirstLine = 3, .SelectedLastLine = 9};
        GoToLine(view, 40, column);
        EXPECT_EQ(view.LeftColumn, left) << column;
        EXPECT_EQ(view.CursorColumn, cursor) << column;
        // For column 25 the view scrolls to 20 and the cursor stands at 6, and 6 + 20 - 1 = 25.
        EXPECT_EQ(view.CursorColumn + view.LeftColumn - 1, column);
        if (column > 3) {
            EXPECT_GE(view.CursorColumn, 4);
        }
        EXPECT_EQ(view.SelectedFirstLine, 0);
    }

    // Column 0 asks for the whole line: it becomes the selection, the cursor goes to the first
    // column, and the horizontal scroll stays.
    TableView whole{.LeftColumn = 5};
    GoToLine(whole, 40, 0);
    EXPECT_EQ(whole.SelectedFirstLine, 40);
    EXPECT_EQ(whole.SelectedLastLine, 40);
    EXPECT_EQ(whole.CursorColumn, 1);
    EXPECT_EQ(whole.LeftColumn, 5);

    // Column 31 lies beyond the last one, so the call changes neither the cursor nor the
    // selection.
    TableView untouched{.LeftColumn = 5, .CursorColumn = 7, .SelectedFirstLine = 2, .SelectedLastLine = 3};
    GoToLine(untouched, 40, 31);
    EXPECT_EQ(untouched.CursorColumn, 7);
    EXPECT_EQ(untouched.SelectedFirstLine, 2);
}

TEST(GoToLine, AWiderViewShowsTheColumnWithoutScrollingPastTheLastOne)
{
    struct Case {
        int Column, LeftColumn;
    };
    // Eleven value cells: columns up to 14 need no scrolling; further ones start their group at the left, as with
    // seven cells.
    const Case cases[] = {{14, 1}, {15, 9}, {21, 16}, {30, 21}};
    for (const auto& [column, left] : cases) {
        TableView view{.ValueColumns = 11};
        GoToLine(view, 40, column);
        EXPECT_EQ(view.LeftColumn, left) << column;
        EXPECT_EQ(view.CursorColumn + view.LeftColumn - 1, column);
        EXPECT_GE(view.CursorColumn, 4);
        EXPECT_LE(view.CursorColumn, 14);
        // With three leading columns and eleven value cells, the rightmost cell shows column
        // LeftColumn + 13; for column 30 that is 21 + 13 = 34.
        EXPECT_LE(view.LeftColumn + 13, 40) << "no cell past the last column";
    }
}

// Pairs each name with the function that makes its unit, so a test can write its lattice as a
// short list.
Model ModelOfNames(std::initializer_list<std::pair<std::string_view, Unit (*)(std::string_view)>> units)
{
    std::vector<Unit> list;
    for (const auto& [name, make] : units) list.push_back(make(name));
    return test::ModelOf(list);
}

Unit Q(std::string_view name)
{
    return test::Quadrupole(name, 0.5, 1);
}

Unit D(std::string_view name)
{
    return test::Drift(name, 1);
}

TEST(FindAndCount, CoversEveryTurnOfATrack)
{
    Model model = ModelOfNames({{"QF", Q}, {"D", D}, {"QD", Q}, {"D", D}, {"QF2", Q}});
    std::vector<int> found;
    // The search includes its starting line, so it resumes one line further on; starting again at
    // the hit would never end. The pattern "QF?" matches both "QF" and "QF2".
    for (int line = FindNamedUnit(model.Lattice, model.Orbit, "QF?", 1); line > 0;
         line = FindNamedUnit(model.Lattice, model.Orbit, "QF?", line + 1)) {
        found.push_back(line);
    }
    EXPECT_EQ(found, (std::vector<int>{1, 5}));

    model.Orbit.MultiTurnDisplay = true;
    model.Orbit.DisplayTurnCount = 2;
    EXPECT_EQ(SearchedLineCount(model.Lattice, model.Orbit), 10);
    EXPECT_EQ(FindNamedUnit(model.Lattice, model.Orbit, "QD", 4), 8);
    EXPECT_EQ(FindNamedUnit(model.Lattice, model.Orbit, "QD", 9), 0);

    TableView view{.TopRow = 5, .CursorRow = 3};  // line 7, unit 2 of the second turn
    EXPECT_EQ(UnitAtCursor(view, model.Lattice, model.Orbit), 2);
    model.Orbit.MultiTurnDisplay = false;
    EXPECT_EQ(UnitAtCursor(view, model.Lattice, model.Orbit), 0);
}

TEST(Inventory, ListsEachNameOnceWithItsFirstIndexAndCount)
{
    Model model = ModelOfNames({{"A", Q}, {"D", D}, {"B", Q}, {"D", D}, {"A", Q}, {"B", Q}, {"X", D}, {"X", Q}});
    // Takes the name from the first drift, so "D" is first found at unit 4 and counted once.
    model.Lattice.UnitName[2] = BlankUnitName;
    EXPECT_EQ(FamilyInventory(model.Lattice, 4),
              (std::vector<std::string>{"   1____A           ___   2", "   3____B           ___   2"}));
    // A quadrupole whose name a drift bore first is not listed; unnamed units never are.
    EXPECT_EQ(FamilyInventory(model.Lattice, 1),
              (std::vector<std::string>{"   4____D           ___   1", "   7____X           ___   2"}));
    EXPECT_TRUE(FamilyInventory(model.Lattice, 5).empty());
    // Unlike the family list, this one gives every matching unit a line of its own, so "B" appears
    // twice.
    EXPECT_EQ(NameInventory(model.Lattice, "?B"), (std::vector<std::string>{"   3____B", "   6____B"}));
}

TEST(Inventory, CountsLineUpWhateverTheLengthOfTheName)
{
    // Names of 1 to 12 characters: the counts stand in one column of the fixed-pitch list.
    const Model model = ModelOfNames({{"Q", Q}, {"QUADRUPOLE12", Q}, {"QF7", Q}});
    const auto lines = FamilyInventory(model.Lattice, 4);
    ASSERT_EQ(lines.size(), 3U);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), lines[0].size()) << line;
        // The last seven characters are three underscores and the count, right-aligned in four
        // places.
        EXPECT_EQ(line.substr(line.size() - 7), "___   1") << line;
    }
}

TEST(Inventory, SeparatesHorizontalAndVerticalDipoles)
{
    Model model = test::ModelOf({test::SectorBend("BH", 1, 0.1), test::SectorBend("BV", 1, 0), test::Drift("D", 1),
                                 test::SectorBend("B0", 1, 0)});
    // Gives "BV" a vertical angle in place of a horizontal one. "B0" has neither and is therefore
    // listed in both families.
    model.Lattice.BendAngleV[2] = 0.1;
    EXPECT_EQ(FamilyInventory(model.Lattice, 2),
              (std::vector<std::string>{"   1____BH          ___   1", "   4____B0          ___   1"}));
    EXPECT_EQ(FamilyInventory(model.Lattice, 3),
              (std::vector<std::string>{"   2____BV          ___   1", "   4____B0          ___   1"}));
}

}  // namespace
}  // namespace kesta::ui
