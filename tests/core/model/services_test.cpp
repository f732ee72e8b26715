// The small services that every mode uses: table entries, families, unit search and point records.
#include <gtest/gtest.h>

#include "core/model/families.h"
#include "core/model/points.h"
#include "core/model/table_entries.h"
#include "core/model/unit_search.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(TableEntries, DeletingClosesTheGap)
{
    // Fills the first count slots with their own number and leaves the rest as default records,
    // whose unit index of 0 marks them as free.
    const auto table = [](int count) {
        UnitTable<RotationPlaneRecord> entries;
        for (int n = 1; n <= count; ++n) entries[n] = {.UnitIndex = n, .TiltAngle = 0.1 * n};
        return entries;
    };
    const auto indices = [](const UnitTable<RotationPlaneRecord>& entries) {
        std::vector<int> used;
        for (const auto& entry : entries) used.push_back(entry.UnitIndex);
        // Five slots are enough to show the gap closing and the first free slot behind it.
        return std::vector(used.begin(), used.begin() + 5);
    };
    const struct {
        int count, deleted;
        // The last two rows name a place behind the entries and one before them; both must leave
        // the table as it was.
        std::vector<int> left;
    } cases[] = {{4, 2, {1, 3, 4, 0, 0}},  {4, 4, {1, 2, 3, 0, 0}}, {1, 1, {0, 0, 0, 0, 0}},
                 {25, 1, {2, 3, 4, 5, 6}}, {4, 5, {1, 2, 3, 4, 0}}, {4, 0, {1, 2, 3, 4, 0}}};
    for (const auto& [count, deleted, left] : cases) {
        UnitTable<RotationPlaneRecord> entries = table(count);
        DeleteEntry(entries, deleted);
        EXPECT_EQ(indices(entries), left) << count << " " << deleted;
        EXPECT_EQ(CountEntries(entries), deleted >= 1 && deleted <= count ? count - 1 : count);
        if (count == 25 && deleted == 1) {
            // In a full table the last record moves from slot 25 to 24 as a whole, angle included
            // (0.1 × 25), and slot 25 must become blank, not keep a second copy.
            EXPECT_EQ(entries[24].TiltAngle, 2.5);
            EXPECT_EQ(entries[25], RotationPlaneRecord{});
        }
    }
}

TEST(Families, AnEditReachesTheWholeFamilyAndARenamedUnitJoinsItsNewOne)
{
    std::vector<Unit> units(12, test::Drift("D", 1));
    // The vector counts from 0 and the lattice from 1: Q sits at units 3 and 12, and the two blank
    // names at units 5 and 6.
    units[2] = test::Quadrupole("Q", 0.5, 1);
    units[11] = test::Quadrupole("Q", 0.5, 2);
    units[4] = units[5] = test::Quadrupole(BlankUnitName, 0.5, 3);
    Model model = test::ModelOf(units);
    Lattice& lattice = model.Lattice;

    lattice.UnitName[7] = "Q";
    PropagateToSameNamedUnits(lattice, 7, UnitField::Name);
    EXPECT_EQ(lattice.QuadGradient[7], 2);  // the last other unit of the name
    EXPECT_EQ(lattice.UnitType[7], UnitKind::Quadrupole);

    // Unit 7 is reached only because the renaming above made it a member of the family.
    lattice.QuadGradient[3] = 5;
    PropagateToSameNamedUnits(lattice, 3, UnitField::QuadGradient);
    EXPECT_EQ(lattice.QuadGradient[7], 5);
    EXPECT_EQ(lattice.QuadGradient[12], 5);

    lattice.QuadGradient[5] = 4;  // unnamed units share nothing
    PropagateToSameNamedUnits(lattice, 5, UnitField::QuadGradient);
    EXPECT_EQ(lattice.QuadGradient[6], 3);

    // Each unit maps to the first one of its name. Unnamed units form no family, so unit 6 maps to
    // itself and not to unit 5.
    const UnitArray<int> first = FirstOfFamily(lattice);
    EXPECT_EQ(first[12], 3);
    EXPECT_EQ(first[6], 6);
    EXPECT_EQ(first[2], 1);
}

TEST(UnitSearch, PatternsAndPathsAcrossTurns)
{
    // A question mark at the end accepts any tail, even none: QF? takes both QF and QF12. Before
    // the end it stands for one character here, so Q?X1 matches Q1X1 but ?1 does not. Case counts,
    // and an empty pattern matches only an empty name.
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } names[] = {{"QF", "QF", true},    {"QF1", "QF", false},   {"QF", "QF?", true}, {"QF12", "QF?", true},
                 {"", "?", true},       {"QD", "?", true},      {"", "", true},      {"QF", "", false},
                 {"Q1X1", "?1", false}, {"Q1X1", "Q?X1", true}, {"qf", "QF", false}};
    for (const auto& [name, pattern, matches] : names) {
        EXPECT_EQ(UnitNameMatches(NameText{name}, pattern), matches) << name << " " << pattern;
    }

    const Model model = test::ModelOf({test::Drift("A", 1), test::Drift("B", 2.5), test::Drift("C", 0.25)});
    const Lattice& lattice = model.Lattice;
    EXPECT_DOUBLE_EQ(PathLengthBetweenUnits(lattice, 1, 4), 3.75);
    EXPECT_DOUBLE_EQ(PathLengthBetweenUnits(lattice, 4, 7), 3.75);
    // Unit numbers run on past the last of the three units, so 3 to 5 means C and then A of the
    // next turn: 0.25 + 1. The unit at the far end is not counted.
    EXPECT_DOUBLE_EQ(PathLengthBetweenUnits(lattice, 3, 5), 1.25);
    EXPECT_EQ(UnitOfPoint(5, 3), 2);
}

TEST(Points, TwissPointsGoAndComeBackAndTheirMismatchCountsInMillimetres)
{
    Twiss twiss;
    // The phase is not part of a TwissPoint, so storing one must leave it alone.
    twiss.MuX[1] = 0.7;
    const TwissPoint point{
        .BetaX = 12, .AlphaX = -0.5, .BetaZ = 3, .AlphaZ = 1, .Dx = 2, .DDx = 0.1, .Dz = -1, .DDz = 0.01};
    PutTwissPoint(twiss, 1, point);
    EXPECT_EQ(GetTwissPoint(twiss, 1), point);
    EXPECT_EQ(twiss.MuX[1], 0.7);
    EXPECT_EQ(TwissPointMismatch(GetTwissPoint(twiss, 1), point), 0);
    TwissPoint off = point;
    // One millimetre in a beta function counts as a mismatch of 1.
    off.BetaZ += 0.001;
    EXPECT_NEAR(TwissPointMismatch(off, point), 1, 1e-9);
}

}  // namespace
}  // namespace kesta
