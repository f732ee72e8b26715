/*
 * Puts lines of a page between brackets, expands them and compares the names and values that come
 * out. The code on a closing bracket says whether the block is repeated, mirrored or inverted, and
 * the check replaces each structure by its units. A random test holds the order of the units
 * against a small recursive expander, while the others fix how reversed units are marked and
 * named, and where expansion stops.
 */
#include "core/editor/expansion.h"

#include <random>

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/lines.h"

namespace kesta::test {
namespace {

// Only the entry edge is set, so any angle but 0 gives a bend whose ends differ and which a
// reversal has to mark.
Unit Wedge(std::string_view name, double entryEdge)
{
    Unit bend = SectorBend(name, 1, 0.3);
    bend.EdgeAngle1 = entryEdge;
    return bend;
}

LinePage Expanded(const std::vector<Unit>& block, std::initializer_list<int> codes)
{
    LinePage page{block};
    // The last line is read anew for each code, so a later pair encloses the earlier brackets and
    // the structures nest.
    for (const int code : codes) EXPECT_TRUE(BracketLines(page, {1, page.LastUsedLine()}, code));
    EXPECT_FALSE(CheckAndExpand(page));
    return page;
}

/// Appends a random block to `words`, and returns the letters that it stands for.
std::string RandomBlock(std::mt19937& random, int depth, std::string& words)
{
    std::string letters;
    for (int item = random() % 4; item > 0; --item) {
        // At depth 0 only letters are drawn, which ends the recursion.
        if (depth == 0 || random() % 2) {
            letters += static_cast<char>('A' + random() % 26);
            words += {' ', letters.back()};
            continue;
        }
        words += " (";
        const std::string inner = RandomBlock(random, depth - 1, words);
        // Codes run from -2 to 3. The cast comes before the subtraction, which would wrap around
        // in the generator's unsigned type.
        const int code = static_cast<int>(random() % 6) - 2;
        words += " )" + std::to_string(code);
        // For the inner letters AB, code -2 gives ABBA, -1 gives BA, 0 gives nothing and 3 gives
        // ABABAB.
        for (int copy = 0; copy < (code == -2 ? 1 : code); ++copy) letters += inner;
        if (code < 0) letters.append(inner.rbegin(), inner.rend());
    }
    return letters;
}

TEST(Expansion, AgreesWithARecursiveExpander)
{
    std::mt19937 random{106};
    for (int trial = 0; trial < 150; ++trial) {
        // The leading A keeps a length in the lattice when all that follows expands to nothing,
        // which the check would report as a fault. Three levels of at most three items and three
        // copies give at most 2187 more letters, well within the page.
        std::string words = "A";
        const std::string expected = "A" + RandomBlock(random, 3, words);
        LinePage page{LinesOf(words)};
        ASSERT_FALSE(CheckAndExpand(page)) << words;
        std::string letters = WordsOf(page);
        std::erase(letters, ' ');
        ASSERT_EQ(letters, expected) << words;
    }
}

TEST(Expansion, MarksUnitsWhoseEndsDifferAndASecondInversionRestoresThem)
{
    const Unit solenoid{.UnitName = "S", .UnitType = "SOLEN", .UnitLength = 1, .SolenoidEntryEnd = NoEndField};
    const std::vector block{Wedge("B1", 0.1), Wedge("EVEN", 0), Wedge("ABCDEFGHIJK", 0.2), Wedge(BlankUnitName, 0.3),
                            solenoid};

    const LinePage mirrored = Expanded(block, {MirrorCode});
    // ABCDEFGHIJK gives up its last letter so that the mark fits into 12 characters. EVEN has
    // equal ends and gets no mark; the unnamed wedge gets none either, but its angles are
    // exchanged all the same.
    EXPECT_EQ(WordsOf(mirrored), "B1 EVEN ABCDEFGHIJK - S S!! - ABCDEFGHIJ!! EVEN B1!!");
    EXPECT_EQ(mirrored.UsedLines()[5].SolenoidExitEnd, NoEndField);
    EXPECT_EQ(mirrored.UsedLines()[6].EdgeAngle2, 0.3);
    EXPECT_EQ(mirrored.UsedLines()[9].EdgeAngle1, 0);

    // The whole page is compared, so the shortened name must get its last letter back too.
    EXPECT_TRUE(Expanded(block, {InvertCode, InvertCode}) == LinePage{block});
}

TEST(Expansion, NeverGivesAReversedUnitTheNameOfAnotherMagnet)
{
    // Both names would shorten to MAINDIPOLE!!, so the second family gives up two more letters for
    // its number.
    EXPECT_EQ(WordsOf(Expanded({Wedge("MAINDIPOLE1", 0.1), Wedge("MAINDIPOLE2", 0.1), Wedge("MAINDIPOLE1", 0.1)},
                               {InvertCode})),
              "MAINDIPOLE!! MAINDIPO~2!! MAINDIPOLE!!");
    // Reversing B!! would give B and reversing B would give B!!, but both names already belong to
    // magnets with other values.
    EXPECT_EQ(WordsOf(Expanded({Wedge("B", 0.1), Wedge("B!!", 0.2)}, {MirrorCode})), "B B!! B~2 B~2!!");

    // A true twin, from an earlier command, is joined.
    LinePage page = Expanded({Wedge("B", 0.1)}, {MirrorCode});
    ASSERT_TRUE(BracketLines(page, {1, 2}, MirrorCode));
    ASSERT_FALSE(CheckAndExpand(page));
    EXPECT_EQ(WordsOf(page), "B B!! B B!!");
}

// A structure's copies come in as any pasted line does: one whose family outside has other values keeps its own.
TEST(Expansion, CopiesOfAUnitWhoseFamilyOutsideDiffersKeepTheirValues)
{
    // As a file may hold it.
    LinePage page{{Quadrupole("QF", 0.5, -0.6),
                   Drift("D", 1),
                   {.UnitType = OpeningBracket()},
                   Quadrupole("QF", 0.5, -0.564986),
                   Drift("D", 1),
                   {.UnitType = ClosingBracket(2)}}};
    EXPECT_FALSE(CheckAndExpand(page));
    EXPECT_EQ(WordsOf(page), "QF D QF~2 D QF~2 D");
    // Two copies were renamed, but the family is reported once.
    EXPECT_EQ(page.Renamed(), (std::vector<FamilyRename>{{"QF", "QF~2"}}));
    EXPECT_EQ(page.UsedLines()[4].QuadGradient, -0.564986);
}

TEST(Expansion, StopsAtThePairThatWouldOverflowOrAtAFault)
{
    std::vector lines = LinesOf("( A )2 ( B C D E F G H I J K )3");
    lines.resize(4983, Drift("D", 1));
    LinePage page{lines};
    EXPECT_EQ(CheckAndExpand(page), (LatticeFault{FaultKind::ExpansionTooLong, 14, UnitField::Type}));
    EXPECT_TRUE(WordsOf(page).starts_with("A A ( B"));

    // With one A fewer the same expansion ends at 4999 and goes through.
    page.ReplaceAndCut({1, 1}, {});
    EXPECT_FALSE(CheckAndExpand(page));
    EXPECT_EQ(page.LastUsedLine(), 4999);

    page = LinePage{LinesOf("( A )0")};
    EXPECT_EQ(CheckAndExpand(page), (LatticeFault{FaultKind::NoLength, 1, UnitField::Type}));
}

}  // namespace
}  // namespace kesta::test
