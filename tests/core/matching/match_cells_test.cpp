/*
 * Exercises the matching table's cells on small lattices built in memory: which parameters are
 * offered, how toggling a cell makes or frees a variable, and when another cell may be linked to
 * one. Labels and default limits are put in place before the first toggle, since toggles and link
 * checks work on that table. The numbered marks, variable count and link ratios must then agree
 * after each change. Collecting at the end turns the marks and limits into lists indexed by
 * variable number.
 */
#include "core/matching/match_cells.h"

#include <gtest/gtest.h>

#include "core/matching/match_variables.h"
#include "support/lattices.h"

namespace kesta {
namespace {

using P = MatchParameter;

std::string Label(const Matching& m, int unit, P p)
{
    return std::string{m.Cells[unit].MatchLabels[static_cast<int>(p)].View()};
}

/// D1 Q D2 B(sector) D3 Q T(thin) D1: the two quadrupoles are one family.
Model Line()
{
    // Repeated names make the families: D1 is units 1 and 8, Q is units 2 and 6. The tests below
    // rely on these unit numbers.
    Model model = test::ModelOf({test::Drift("D1", 1), test::Quadrupole("Q", 0.5, 1), test::Drift("D2", 1),
                                 test::SectorBend("B", 1, 0.2), test::Drift("D3", 1), test::Quadrupole("Q", 0.5, 1),
                                 test::ThinLens("T", 0.3), test::Drift("D1", 1)});
    PrepareMatchingTables(model.Matching, model.Lattice);
    return model;
}

TEST(MatchCells, TheTablesOfferWhatEachUnitMayVary)
{
    const Model model = Line();
    const Matching& m = model.Matching;
    struct Case {
        int unit;
        P parameter;
        const char* label;
    };
    const Case cases[] = {
        {1, P::Length, "* Free *"},     {1, P::Gradient, "   --   "},   {2, P::Gradient, "* Free *"},
        {2, P::Position, "* Free *"},  // between D1 and D2
        {4, P::EdgeAngle2, "* Free *"}, {4, P::BendAngleH, "* Free *"}, {4, P::BendAngleV, "   --   "},
        {6, P::Position, "   --   "},  // its neighbours D3 and T: not two drifts
        {7, P::Gradient, "* Free *"},   {7, P::Length, "   --   "},     {8, P::Position, "   --   "},  // the last unit
    };
    for (const Case& c : cases) EXPECT_EQ(Label(m, c.unit, c.parameter), c.label) << c.unit;
    EXPECT_EQ(m.Cells[1].MatchUnitValues[1], 0);  // a drift may shrink to nothing
    EXPECT_EQ(m.Cells[2].MatchUnitValues[1], 0.01);
    // A parameter's two limits lie side by side: the length (1) has its lower one at index 1, the
    // horizontal bend angle (2) has -2.1 at index 3 and 2.1 at index 4.
    EXPECT_EQ(m.Cells[4].MatchUnitValues[4], 2.1);
}

TEST(MatchCells, FreeingRenumbersTheVariablesAboveWithTheirLinksAndRatios)
{
    Model model = Line();
    Matching& m = model.Matching;
    const Lattice& l = model.Lattice;
    ASSERT_EQ(ToggleMatchVariable(m, l, {1, P::Length}), CellRefusal::None);  // 1, and unit 8 of its family
    ASSERT_EQ(ToggleMatchVariable(m, l, {2, P::Gradient}), CellRefusal::None);
    ASSERT_EQ(ToggleMatchVariable(m, l, {4, P::BendAngleH}), CellRefusal::None);
    EXPECT_EQ(Label(m, 8, P::Length), " VAR. 1 ");
    EXPECT_EQ(Label(m, 6, P::Gradient), " VAR. 2 ");  // a family shares its marks

    // The check names no variable: the candidate is held against the newest one, here number 3, a
    // bend angle. So the length of unit 3 is refused although variable 1 is a length, and is
    // accepted once the length of unit 5 has become variable 4.
    ASSERT_EQ(CheckMatchLink(m, l, {4, P::EdgeAngle1}), CellRefusal::Incompatible);
    ASSERT_EQ(CheckMatchLink(m, l, {1, P::Length}), CellRefusal::NotFree);
    ASSERT_EQ(CheckMatchLink(m, l, {3, P::Length}), CellRefusal::Incompatible);
    m.Cells[4].MatchUnitValues[3] = -0.5;  // an edited limit, reset when the cell is freed
    ASSERT_EQ(CheckMatchLink(m, l, {4, P::BendAngleH}), CellRefusal::NotFree);
    ASSERT_EQ(ToggleMatchVariable(m, l, {5, P::Length}), CellRefusal::None);  // 4
    ASSERT_EQ(CheckMatchLink(m, l, {3, P::Length}), CellRefusal::None);
    LinkMatchCell(m, l, {3, P::Length}, 0.25);
    // Unit 2's length would suit variable 4, but a variable carries at most one link.
    EXPECT_EQ(CheckMatchLink(m, l, {2, P::Length}), CellRefusal::ExistingLink);

    // Freeing variable 2 moves 3 and 4 down; the link follows its variable with its ratio.
    ASSERT_EQ(ToggleMatchVariable(m, l, {6, P::Gradient}), CellRefusal::None);
    EXPECT_EQ(m.MatchVarCount, 3);
    // The toggle was on unit 6, yet unit 2 is freed too, as both belong to family Q.
    EXPECT_EQ(Label(m, 2, P::Gradient), "* Free *");
    EXPECT_EQ(Label(m, 4, P::BendAngleH), " VAR. 2 ");
    EXPECT_EQ(Label(m, 5, P::Length), " VAR. 3 ");
    EXPECT_EQ(Label(m, 3, P::Length), "Link V 3");
    // A link is stored as the negative number of its variable, so renumbering turns -4 into -3 and
    // moves the ratio from index 4 to 3.
    EXPECT_EQ(m.Cells[3].MatchVarNumbers[1], -3);
    EXPECT_EQ(m.MatchLinks[3], 0.25);
    EXPECT_EQ(m.MatchLinks[4], 0);

    CollectMatchVariables(m, l);
    EXPECT_EQ(m.MatchVariables[2].Cell, (MatchCell{4, P::BendAngleH}));
    // The edited limit stayed with its cell while the variable went from number 3 to 2.
    EXPECT_EQ(m.MatchVariables[2].LowerLimit, -0.5);
    EXPECT_EQ(m.MatchLinkedCells[3], (MatchCell{3, P::Length}));
    EXPECT_EQ(m.MatchLinkedCells[1], MatchCell{});

    // Freeing a link keeps the count and drops the ratio; freeing a variable frees its link.
    ASSERT_EQ(ToggleMatchVariable(m, l, {3, P::Length}), CellRefusal::None);
    EXPECT_EQ(m.MatchVarCount, 3);
    EXPECT_EQ(m.MatchLinks[3], 0);
    LinkMatchCell(m, l, {3, P::Length}, 2);
    ASSERT_EQ(ToggleMatchVariable(m, l, {5, P::Length}), CellRefusal::None);
    EXPECT_EQ(Label(m, 3, P::Length), "* Free *");
    EXPECT_EQ(m.MatchVarCount, 2);
    ASSERT_EQ(ToggleMatchVariable(m, l, {4, P::BendAngleH}), CellRefusal::None);
    EXPECT_EQ(m.Cells[4].MatchUnitValues[3], -2.1);
}

TEST(MatchCells, LinksJoinOnlyParametersOfOneKind)
{
    struct Case {
        P variable, link;
        CellRefusal expected;
    };
    // The sums matter: the permitted pairs of bend angles (2 + 3 = 5) and edge angles (4 + 5 = 9)
    // share theirs with pairs that must be refused, so comparing sums alone would not do.
    const Case cases[] = {
        {P::Length, P::Length, CellRefusal::None},
        {P::BendAngleH, P::BendAngleV, CellRefusal::None},
        {P::EdgeAngle2, P::EdgeAngle1, CellRefusal::None},
        {P::Gradient, P::Gradient, CellRefusal::None},
        {P::Length, P::EdgeAngle1, CellRefusal::Incompatible},    // 1 + 4 = 5
        {P::BendAngleV, P::Gradient, CellRefusal::Incompatible},  // 3 + 6 = 9
        {P::Position, P::BendAngleH, CellRefusal::Incompatible},  // 7 + 2 = 9
        {P::BendAngleH, P::Gradient, CellRefusal::Incompatible},
        {P::Length, P::Position, CellRefusal::NotAvailable},  // a position is never linked
    };
    for (const Case& c : cases) {
        Model model = test::ModelOf(std::vector(4, test::Drift("", 1)));  // no family
        Matching& m = model.Matching;
        for (int u = 1; u <= 2; ++u) {
            // Labels are written by hand so that even a drift offers each parameter, leaving the
            // pairing of kinds to decide the result.
            for (int p = 1; p <= MatchParameterCount; ++p) m.Cells[u].MatchLabels[p] = "* Free *";
        }
        ASSERT_EQ(ToggleMatchVariable(m, model.Lattice, {1, c.variable}), CellRefusal::None);
        EXPECT_EQ(CheckMatchLink(m, model.Lattice, {2, c.link}), c.expected)
            << static_cast<int>(c.variable) << " " << static_cast<int>(c.link);
    }
}

TEST(MatchCells, TheTwentyFifthVariableIsRefusedButFreeingStillWorks)
{
    Model model = test::ModelOf(std::vector(30, test::Quadrupole("", 0.5, 1)));
    Matching& m = model.Matching;
    const Lattice& l = model.Lattice;
    PrepareMatchingTables(m, l);
    for (int u = 1; u <= 24; ++u) ASSERT_EQ(ToggleMatchVariable(m, l, {u, P::Gradient}), CellRefusal::None);
    EXPECT_EQ(ToggleMatchVariable(m, l, {25, P::Gradient}), CellRefusal::TooManyVariables);
    // Unit 3 already holds variable 3, so this toggle frees it and is not stopped by the limit of
    // 24; variable 24 becomes 23.
    EXPECT_EQ(ToggleMatchVariable(m, l, {3, P::Gradient}), CellRefusal::None);
    EXPECT_EQ(m.MatchVarCount, 23);
    EXPECT_EQ(Label(m, 24, P::Gradient), " VAR.23 ");
    // Lines past the lattice are no cells of the table.
    EXPECT_EQ(ToggleMatchVariable(m, l, {31, P::Gradient}), CellRefusal::NotAvailable);
    EXPECT_EQ(ToggleMatchVariable(m, l, {5000, P::Gradient}), CellRefusal::NotAvailable);
}

}  // namespace
}  // namespace kesta
