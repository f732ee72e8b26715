// The tables of numerical matching: the marks and limits of the variable table, and the boundary conditions with the
// groups that the row painter leaves out and the exit relations that stand in place of values.
#include "ui/tables/matching_tables.h"

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "support/lattices.h"
#include "ui/tables/cell_editing.h"
#include "ui/tables/cell_text.h"

namespace kesta::ui {
namespace {

Model TwelveUnits()
{
    std::vector<Unit> units;
    for (int k = 0; k < 6; ++k) units.insert(units.end(), {test::Drift("D", 1), test::ThinLens("Q", 0.1 * (k + 1))});
    return test::ModelOf(units);
}

TEST(MatchVariablesTable, ShowsTheMarksAndLimitsCentredInCellsOfEight)
{
    Model model = TwelveUnits();
    MatchCells& cells = model.Matching.Cells[3];
    cells.MatchLabels[1] = "* Free *";
    cells.MatchLabels[6] = " VAR. 2 ";
    cells.MatchUnitValues[7] = -0.5;
    const TableKind table = DescribeMatchVariables(model);
    EXPECT_EQ(table.Title, "SELECTION OF MATCHING PARAMETERS");
    EXPECT_EQ(table.LastLine, 13);
    EXPECT_EQ(table.LastPaintedLine, 12);  // the end row stays empty, row by row
    EXPECT_EQ(table.ColumnAt(10)->Heading.Bottom, "lattice");
    EXPECT_EQ(table.ColumnAt(17)->Heading.Top, "Min. k,kL");
    EXPECT_TRUE(table.ColumnAt(4)->Centred);

    EXPECT_EQ(PaintedCellText(table, 3, 4, false), "* Free *");
    EXPECT_EQ(CellText(model, table, 3, 9), " VAR. 2          ");
    EXPECT_EQ(PaintedCellText(table, 3, 17, false), " -0.5000");
    EXPECT_EQ(CellText(model, table, 3, 17), "          -0.5000");
    EXPECT_EQ(PaintedCellText(table, 13, 17, false), "");
    EXPECT_EQ(PaintedCellText(table, 13, 17, true), "  0.0000");
    EXPECT_EQ(CellText(model, table, 3, 19), "-----No Data-----");
    // Only the matching window edits the limits.
    EXPECT_FALSE(table.Editable({.Line = 3, .Slot = 3}, 17));
    model.State.ModeName = Mode::NumericalMatching;
    EXPECT_TRUE(DescribeMatchVariables(model).Editable({.Line = 3, .Slot = 3}, 17));
}

TEST(BoundaryConditionsTable, LeavesOutTheGroupsSwitchedOffAndMarksTheExitRelations)
{
    Model model = TwelveUnits();
    const int n = model.Lattice.UnitCount;
    model.Condensed = {.CondensedFirstSlot = n + 3, .CondensedLastSlot = n + 32, .CondensedUnitCount = 30};
    Matching& matching = model.Matching;
    for (int line = 1; line <= MatchTargetRowCount; ++line)
        matching.MatchTargetRows[line] = {1.0 * line, 2.0 * line, 0.5, -1.0 * line};
    matching.MatchMid1Unit = 4;
    matching.Conditions.Mid1Used = true;
    matching.Conditions.DispersionZ = true;
    matching.Conditions.MatchRelationFlags = {true, true, true, false};
    TableKind table = DescribeBoundaryConditions(model);
    EXPECT_EQ(table.LastLine, 30);
    EXPECT_EQ(table.ColumnAt(5)->Heading.Bottom, "    4");
    EXPECT_EQ(table.ColumnAt(7)->Heading.Bottom, "   12");
    // Without horizontal dispersion its lines are not painted row by row, yet a single cell shows them.
    EXPECT_EQ(PaintedCellText(table, 14, 4, false), "");
    EXPECT_NE(PaintedCellText(table, 14, 4, true), "");
    EXPECT_NE(PaintedCellText(table, 20, 4, false), "");
    EXPECT_EQ(PaintedCellText(table, 26, 4, false), "");
    // Mid point 2 is not in use: no values, in any rendering.
    EXPECT_EQ(PaintedCellText(table, 1, 6, true), "");
    EXPECT_EQ(CellText(model, table, 1, 6), "-----No Data-----");
    EXPECT_EQ(CellText(model, table, 4, 5), "     8.0000000000");
    // The relations replace the exit values: the later alpha relation wins, then the collimation overwrites it.
    EXPECT_EQ(CellText(model, table, 8, 7), "..betax = betaz..");
    EXPECT_EQ(PaintedCellText(table, 5, 7, false), ".alphax= -alphaz.");
    EXPECT_EQ(CellText(model, table, 4, 7), "    -4.0000000000");
    matching.Conditions.MatchRelationFlags[3] = true;
    table = DescribeBoundaryConditions(model);
    EXPECT_EQ(PaintedCellText(table, 5, 7, true), ".D'/D= -alph/bet.");
    EXPECT_EQ(CellText(model, table, 5, 7), "D'/D= -alpha/beta");
    EXPECT_EQ(CellText(model, table, 17, 7), "D'/D= -alpha/beta");
}

TEST(BoundaryConditionsTable, RefusesNegativeWeightsAndBetasOfZeroOrBelow)
{
    // A negative weight let the merit fall below zero and call a line matched; a beta of zero or below became the
    // start of the line. A refused value leaves the cell as it was.
    struct Case {
        int Line, Column;  ///< columns 4 entry, 7 exit
        const char* Typed;
        bool Stored;
    };
    const Case cases[] = {
        {3, 7, "-1", false}, {3, 7, "0", true},     {3, 7, "2.5", true},  {30, 7, "-0.1", false}, {12, 5, "-8", false},
        {2, 4, "-5", false}, {2, 4, "0", false},    {8, 7, "0", false},   {8, 4, "3", true},      {1, 7, "-2", false},
        {5, 7, "-3", true},  {14, 7, "-0.5", true}, {2, 7, "1e-9", true},
    };
    for (const Case& c : cases) {
        Model model = TwelveUnits();
        const int n = model.Lattice.UnitCount;
        model.Condensed = {.CondensedFirstSlot = n + 3, .CondensedLastSlot = n + 32, .CondensedUnitCount = 30};
        model.State.ModeName = Mode::NumericalMatching;
        model.State.DisplayKind = TableOf(Result::MatchTargets);
        model.Matching.Conditions = {.DispersionX = true, .PhaseAdvances = true, .Mid1Used = true};
        for (int line = 1; line <= MatchTargetRowCount; ++line) model.Matching.MatchTargetRows[line] = {1, 1, 1, 1};
        const EditOutcome outcome = StoreCellText(model, {.Line = c.Line, .Column = c.Column, .Text = "1"}, c.Typed);
        EXPECT_EQ(outcome.Result, c.Stored ? EditResult::Stored : EditResult::Refused) << c.Line << " " << c.Typed;
        EXPECT_EQ(outcome.Message.empty(), c.Stored) << c.Line << " " << c.Typed;
        const double kept = model.Matching.MatchTargetRows[c.Line][c.Column - 4];
        if (c.Stored) {
            EXPECT_EQ(kept, *ParseReal(c.Typed)) << c.Line << " " << c.Typed;
        } else {
            EXPECT_EQ(kept, 1) << c.Line << " " << c.Typed;
        }
    }
}

}  // namespace
}  // namespace kesta::ui
