/*
 * Runs CombineDividedUnits on short pages and checks which equal neighbours become one line, and
 * under what name.
 */
#include "core/editor/recombination.h"

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/lines.h"

namespace kesta::test {
namespace {

TEST(Recombination, NamesTheJoinedUnits)
{
    // The run of four behind a run of three leaves one A single, so that A{3} is the same magnet
    // in both places. Long names give up letters for the count, and two that would then look alike
    // are told apart by ~2. A bracket ends a run.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"A A A B A A A A", "A{3} B A A{3}"},
        {"A A A A B A A A A A A B A A", "A{4} B A{2} A{4} B A{2}"},
        {"ABCDEFGHIJKL ABCDEFGHIJKL", "ABCDEFGHL{2}"},
        {"QUADRUPOL1 QUADRUPOL1 QUADRUPOL2 QUADRUPOL2 QUADRUPOL1 QUADRUPOL1", "QUADRUPO{2} QUADRUP~2{2} QUADRUPO{2}"},
        {"A A A{2}", "A~2{2} A{2}"},
        {"( A A )2 A", "( A{2} )2 A"},
    };
    for (const auto& [slices, joined] : cases) {
        LinePage page{LinesOf(slices)};
        CombineDividedUnits(page);
        EXPECT_EQ(WordsOf(page), joined);
    }
}

TEST(Recombination, LeavesUnitsThatAreNotSlices)
{
    Unit wedge = SectorBend("W", 1, 0.1);
    wedge.EdgeAngle2 = 0.1;
    const Unit units[] = {
        Drift(BlankUnitName, 1),
        ThinLens("T", 0.1),
        wedge,
        {.UnitName = "R", .UnitType = "RBEND", .UnitLength = 1},
        {.UnitName = "S", .UnitType = "SOLEN", .UnitLength = 1, .SolenoidExitEnd = 1},
    };
    for (const Unit& unit : units) {
        // Joining the pair would leave one used line instead of two.
        LinePage page{{unit, unit}};
        CombineDividedUnits(page);
        EXPECT_EQ(page.LastUsedLine(), 2) << unit.UnitType.View();
    }
}

}  // namespace
}  // namespace kesta::test
