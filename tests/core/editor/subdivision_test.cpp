#include "core/editor/subdivision.h"

#include <gtest/gtest.h>

#include "core/editor/line_page.h"
#include "core/editor/recombination.h"
#include "support/lattices.h"

namespace kesta::test {
namespace {

Unit EdgedBend(std::string_view name)
{
    Unit bend = SectorBend(name, 2, 0.2);
    bend.EdgeAngle1 = bend.EdgeAngle2 = 0.1;
    return bend;
}

void ExpectUnchanged(const Model& model, const Model& before)
{
    EXPECT_TRUE(GetUnits(model.Lattice) == GetUnits(before.Lattice));
    EXPECT_EQ(model.Orbit.KickArray, before.Orbit.KickArray);
    EXPECT_EQ(model.Tables, before.Tables);
}

TEST(Subdivision, MovesKicksAndTableEntriesToTheFirstSliceOfTheirUnit)
{
    Model model = ModelOf({Drift("D", 1), EdgedBend("B"), Quadrupole("Q", 0.5, 1), Drift("FOIL", 0.4)});
    model.Orbit.KickArray[3] = {1e-3, -2e-3};
    model.Orbit.KickArray[4] = {5e-4, 0};
    model.Tables.RotationPlaneTable[1] = {.UnitIndex = 3, .UnitName = "Q", .UnitType = "QUADR", .TiltAngle = 0.5};
    model.Tables.ScattererTable[1] = {.UnitIndex = 4, .UnitName = "FOIL", .UnitType = "DRIFT"};
    model.Tables.EddyCurrentTable[1] = {.UnitIndex = 2, .UnitName = "B", .UnitType = "SBEND"};

    ASSERT_EQ(SubdivideUnits(model, 0.5), SubdivisionResult::Ok);  // 2 + 4 + 1 + 1 units
    const Lattice& lattice = model.Lattice;
    ASSERT_EQ(lattice.UnitCount, 8);
    EXPECT_EQ(model.Orbit.KickArray[7], (Kick{1e-3, -2e-3}));
    EXPECT_EQ(model.Orbit.KickArray[8], (Kick{5e-4, 0}));
    EXPECT_EQ(model.Orbit.KickArray[3], Kick{});
    EXPECT_EQ(model.Tables.RotationPlaneTable[1].UnitIndex, 7);
    EXPECT_EQ(model.Tables.ScattererTable[1].UnitIndex, 8);
    const EddyCurrentRecord& eddy = model.Tables.EddyCurrentTable[1];
    EXPECT_EQ(eddy.UnitIndex, 3);
    EXPECT_EQ(eddy.UnitName, lattice.UnitName[3]);  // the entry slice has a name of its own
    EXPECT_EQ(lattice.UnitName[3].View(), "B<");
    EXPECT_EQ(lattice.UnitName[6].View(), "B>");
}

// The line behind the last slice holds no length, so that a keyword typed there makes no unit of the lattice's
// total length, and a combination carries none along.
TEST(Subdivision, LeavesTheFreeLinesOfThePageWithoutLength)
{
    Model model = ModelOf({Drift("D", 1), EdgedBend("B"), Quadrupole("Q", 0.5, 1)});
    ASSERT_EQ(SubdivideUnits(model, 0.5), SubdivisionResult::Ok);
    const int sliced = model.Lattice.UnitCount;
    LinePage page{model.Lattice, BlankUnit(model.Settings)};
    CombineDividedUnits(page);
    page.StoreIn(model.Lattice);
    for (int line = page.LastUsedLine() + 1; line <= sliced + 1; ++line) {
        EXPECT_EQ(model.Lattice.UnitLength[line], 0) << line;
    }
}

TEST(Subdivision, AFailedCutChangesNothing)
{
    // A full name loses its last letter for the mark, and must not then name a different magnet.
    Model model = ModelOf({EdgedBend("BENDWITHEDGE"), Quadrupole("BENDWITHEDG<", 0.5, 1), Drift("D", 1)});
    model.Orbit.KickArray[2] = {1e-3, 0};
    model.Tables.RotationPlaneTable[1] = {.UnitIndex = 2, .UnitName = "BENDWITHEDG<", .UnitType = "QUADR"};
    Model before = model;
    EXPECT_EQ(SubdivideUnits(model, 0.5),
              (Subdivision{SubdivisionResult::NamesMeet, "BENDWITHEDG<", "BENDWITHEDGE", "BENDWITHEDG<"}));
    ExpectUnchanged(model, before);

    // Nor may the end slices of two families meet under one name: the message names both, in lattice order, and the
    // slice name.
    Unit other = EdgedBend("BENDMAGNET_B");
    other.EdgeAngle1 = 0.05;
    model = ModelOf({Drift("D", 1), EdgedBend("BENDMAGNET_A"), other, Drift("D", 1)});
    before = model;
    EXPECT_EQ(SubdivideUnits(model, 0.5),
              (Subdivision{SubdivisionResult::NamesMeet, "BENDMAGNET_<", "BENDMAGNET_A", "BENDMAGNET_B"}));
    ExpectUnchanged(model, before);
    model = ModelOf({Drift("D", 1), Quadrupole("BENDWITHEDG<", 0.5, 1), EdgedBend("BENDWITHEDGE")});
    EXPECT_EQ(SubdivideUnits(model, 0.5),
              (Subdivision{SubdivisionResult::NamesMeet, "BENDWITHEDG<", "BENDWITHEDGE", "BENDWITHEDG<"}));

    // A name of marks alone has no room for one more.
    model = ModelOf({EdgedBend("<>"), Drift("D", 1)});
    before = model;
    EXPECT_EQ(SubdivideUnits(model, 0.5), SubdivisionResult::NoUniqueName);
    ExpectUnchanged(model, before);

    // Two magnets of one family may share the marked names.
    Model family = ModelOf({EdgedBend("BENDWITHEDGE"), Drift("D", 1), EdgedBend("BENDWITHEDGE")});
    EXPECT_EQ(SubdivideUnits(family, 1), SubdivisionResult::Ok);
    EXPECT_EQ(family.Lattice.UnitCount, 5);

    model = ModelOf({Drift("D", 10), Quadrupole("Q", 0.5, 1)});
    model.Orbit.KickArray[2] = {1e-3, 0};
    before = model;
    EXPECT_EQ(SubdivideUnits(model, 0.001), SubdivisionResult::TooManySlices);
    ExpectUnchanged(model, before);
}

}  // namespace
}  // namespace kesta::test
