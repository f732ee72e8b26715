#include "core/matching/match_variables.h"

#include <gtest/gtest.h>

#include "support/lattices.h"

namespace kesta {
namespace {

TEST(MatchVariables, TheFirstMarkIsFoundAndLimitsHoldTheirEnds)
{
    Model model = test::ModelOf(std::vector(6, test::Quadrupole("Q", 0.5, 1)));
    Lattice& lattice = model.Lattice;
    MatchTable table;
    const int gradient = static_cast<int>(MatchParameter::Gradient);
    table[5].MatchLabels[gradient] = VariableMark(3);
    table[6].MatchLabels[1] = VariableMark(3);  // a second mark is never reached
    table[2].MatchLabels[1] = LinkMark(3);
    EXPECT_EQ(VariableMark(3).View(), " VAR. 3 ");
    EXPECT_EQ(LinkMark(12).View(), "Link V12");
    EXPECT_EQ(FindMatchVariableCell(table, 6, 3), (MatchCell{5, MatchParameter::Gradient}));
    EXPECT_EQ(FindMatchLinkCell(table, 6, 3), (MatchCell{2, MatchParameter::Length}));
    EXPECT_EQ(FindMatchVariableCell(table, 4, 3), std::nullopt);  // behind the lattice

    lattice.QuadGradient[5] = 2;
    lattice.UnitLength[2] = 0.5;
    const std::vector<MatchVariable> variables = {
        {{2, MatchParameter::Length}, 0.1, 0.5},   // on its limit: within
        {{5, MatchParameter::Gradient}, -1, 1.5},  // out of range
        {{3, MatchParameter::Position}, 5, 6},     // positions are not limited
        {{5, MatchParameter::Gradient}, 1.8, 3}};  // the same parameter, within these limits
    EXPECT_EQ(LastMatchVariableOutOfRange(lattice, variables), 2);
    EXPECT_EQ(LastMatchVariableOutOfRange(lattice, {}), 0);
}

}  // namespace
}  // namespace kesta
