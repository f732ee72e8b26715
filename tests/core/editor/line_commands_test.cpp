/*
 * Tries the commands that insert, delete, copy, cut, paste, undelete and bracket lines of a
 * LinePage, with LineStores holding the lines taken from it. Deleted lines and cut or copied ones
 * go to separate stores, and a paste over existing lines puts the replaced ones with the deleted.
 * A LineRange is a first line, counted from 1, and a number of lines; a paste with 0 lines inserts
 * without replacing. Small pages are compared as words, and a long random run is compared step by
 * step with PlainEditor, which does the same work on simple lists.
 */
#include "core/editor/line_commands.h"

#include <functional>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/editor/brackets.h"
#include "support/lattices.h"
#include "support/lines.h"

namespace kesta::test {
namespace {

/// Drift spaces that are told apart by their lengths, 1 to `count`, and named for them, so that each is a family.
std::vector<Unit> Numbered(int count)
{
    std::vector<Unit> units;
    for (int k = 1; k <= count; ++k) units.push_back(Drift(fmt::format("D{}", k), k));
    return units;
}

TEST(LineCommands, UndeleteGivesBackTheLatestFirstAndNeverWhatWasCut)
{
    LinePage page{LinesOf("A B C D E F G")};
    LineStores stores;
    DeleteLines(page, stores, {2, 2});
    DeleteLines(page, stores, {3, 1});
    ASSERT_TRUE(CutLines(page, stores, {3, 1}));
    EXPECT_EQ(WordsOf(page), "A D G");
    // E, C and B come back, the last deleted first. The fourth call finds the store empty, yet
    // succeeds and inserts a blank line; F, which was cut, stays out.
    for (int n = 0; n < 4; ++n) ASSERT_TRUE(UndeleteLine(page, stores, 1));
    EXPECT_EQ(WordsOf(page), "- B C E A D G");

    ASSERT_TRUE(PasteLines(page, stores, {1, 2}));
    ASSERT_TRUE(PasteLines(page, stores, {1, 0}));
    ASSERT_TRUE(UndeleteLine(page, stores, 8));
    EXPECT_EQ(WordsOf(page), "F F C E A D G B");
}

// A family shares every value: a line that comes back from a store after its family was changed must not join it
// with its old values, nor change the family. It keeps its values under a name of its own, every time alike.
TEST(LineCommands, AStaleLineFromAStoreKeepsItsValuesUnderANameOfItsOwn)
{
    const Unit stale = Quadrupole("QF", 0.5, -0.564986), qf = Quadrupole("QF", 0.5, -0.6);
    Unit wideQf = qf;
    wideQf.ChamberWallsH = {-0.1, 0.1};  // the chamber is each unit's own
    const std::vector<Unit> lines{qf, Drift("D", 1), Quadrupole("QD", 0.5, 0.5), Drift("D", 1), qf};
    // In the double paste the store still says QF, so the second stale line finds QF~2 with equal
    // values and joins it, and the rename is listed once. Replacing both members of QF leaves none
    // to disagree with, so the stale gradient becomes the family's without a rename; that case
    // alone expects another gradient.
    const struct {
        const char* name;
        std::function<bool(LinePage&, LineStores&)> command;
        std::string words;
        std::vector<FamilyRename> renamed;
        double gradient = -0.6;  ///< of QF [m⁻²]
    } cases[] = {
        {"pasted over line 1",
         [&](LinePage& page, LineStores& stores) {
             stores.PasteStore = {stale};
             return PasteLines(page, stores, {1, 1});
         },
         "QF~2 D QD D QF",
         {{"QF", "QF~2"}}},
        {"undeleted",
         [&](LinePage& page, LineStores& stores) {
             stores.UndeleteStore = {stale};
             return UndeleteLine(page, stores, 3);
         },
         "QF D QF~2 QD D QF",
         {{"QF", "QF~2"}}},
        {"pasted twice, the second joins the first",
         [&](LinePage& page, LineStores& stores) {
             stores.PasteStore = {stale, Drift("D", 1)};
             return PasteLines(page, stores, {1, 0}) && PasteLines(page, stores, {1, 0});
         },
         "QF~2 D QF~2 D QF D QD D QF",
         {{"QF", "QF~2"}}},
        {"the same magnet in another chamber joins its family",
         [&](LinePage& page, LineStores& stores) {
             stores.PasteStore = {wideQf};
             return PasteLines(page, stores, {2, 1});
         },
         "QF QF QD D QF",
         {}},
        {"pasted over every member of its family",
         [&](LinePage& page, LineStores& stores) {
             stores.PasteStore = {stale, Drift("D", 1), Quadrupole("QD", 0.5, 0.5), Drift("D", 1), stale};
             return PasteLines(page, stores, {1, 5});
         },
         "QF D QD D QF",
         {},
         -0.564986},
        {"cut and pasted elsewhere",
         [&](LinePage& page, LineStores& stores) {
             return CutLines(page, stores, {1, 2}) && PasteLines(page, stores, {4, 0});
         },
         "QD D QF QF D",
         {}},
    };
    for (const auto& [name, command, words, renamed, gradient] : cases) {
        LinePage page{lines};
        LineStores stores;
        ASSERT_TRUE(command(page, stores)) << name;
        EXPECT_EQ(WordsOf(page), words) << name;
        EXPECT_EQ(page.Renamed(), renamed) << name;
        EXPECT_TRUE(FamiliesAgree(page.UsedLines())) << name;
        for (const Unit& line : page.UsedLines()) {
            if (line.UnitName == "QF") {
                EXPECT_EQ(line.QuadGradient, gradient) << name;
            } else if (line.UnitName == "QF~2") {
                EXPECT_EQ(line.QuadGradient, -0.564986) << name;
            }
        }
    }
}

TEST(LineCommands, StoresHoldFiftyLines)
{
    LinePage page{Numbered(200)};
    LineStores stores;
    EXPECT_TRUE(CopyLines(page, stores, {1, 50}));
    // A cut of 51 lines is refused as a whole: the page and the 50 lines copied before stay as
    // they were.
    EXPECT_FALSE(CutLines(page, stores, {2, 51}));
    EXPECT_EQ(stores.PasteStore, Numbered(50));

    DeleteLines(page, stores, {101, 60});
    // Of the deleted D101 to D160 the store keeps the latest 50, D111 to D160. They return to
    // their old order, and the 51st call puts a blank line above them.
    for (int n = 0; n < 51; ++n) ASSERT_TRUE(UndeleteLine(page, stores, 101));
    std::vector<Unit> expected = Numbered(200);
    // D101 to D109 are taken out and the blank line replaces D110, which leaves 191 lines: 200 -
    // 60 + 51.
    expected.erase(expected.begin() + 100, expected.begin() + 109);
    expected[100] = {};
    EXPECT_TRUE(page == LinePage{expected});
}

TEST(LineCommands, BracketsNestAroundTheirBlock)
{
    LinePage page{LinesOf("A B C D")};
    ASSERT_TRUE(BracketLines(page, {2, 2}, 12));
    ASSERT_TRUE(BracketLines(page, {2, 4}, InvertCode));
    EXPECT_EQ(WordsOf(page), "A ( ( B C )12 )-1 D");
    EXPECT_EQ(page.AllLines()[5].UnitType.View(), ")) 12");
    // A pair needs two lines more, for which a range of the full page leaves no room.
    EXPECT_FALSE(BracketLines(page, {1, MaxUnits}, 2));
}

/// The editor as unbounded lists of lengths: 0 is a blank line, −1 a bracket line.
struct PlainEditor {
    using List = std::vector<int>;
    List Lines, Deleted, Copied;

    List Take(LineRange range)
    {
        const auto first = Lines.begin() + range.First - 1;
        const List taken{first, first + range.Count};
        Lines.erase(first, first + range.Count);
        return taken;
    }
    void Put(int line, const List& block) { Lines.insert(Lines.begin() + line - 1, block.begin(), block.end()); }
    void Delete(LineRange range) { std::ranges::copy(Take(range), std::back_inserter(Deleted)); }
    // Settles the lists after a command and tells whether the page can hold the result. The 100
    // lines past MaxUnits catch what is pushed over the foot; a command of the test adds at most
    // six lines, so the resize cuts off nothing but blanks.
    bool Fits()
    {
        Lines.resize(MaxUnits + 100);
        while (Deleted.size() > 50) Deleted.erase(Deleted.begin());
        return std::all_of(Lines.begin() + MaxUnits, Lines.end(), [](int line) { return line == 0; });
    }
};

TEST(LineCommands, AgreeWithPlainListsAtTheFootOfThePage)
{
    constexpr int Top = 4960;
    // The page starts almost full and the commands work on its last lines, so that many of them
    // would push a used line over the foot.
    LinePage page{Numbered(4995)};
    LineStores stores;
    PlainEditor plain;
    for (const Unit& line : page.AllLines()) plain.Lines.push_back(static_cast<int>(line.UnitLength));
    ASSERT_TRUE(plain.Fits());

    // The fixed seed repeats the run with the same standard library; another library's
    // distributions may turn the same numbers into other ranges.
    std::mt19937 random{6};
    int refusals = 0;
    for (int step = 0; step < 1500; ++step) {
        const int first = std::uniform_int_distribution{Top, MaxUnits}(random);
        const LineRange range{first, std::uniform_int_distribution{1, std::min(6, MaxUnits - first + 1)}(random)};
        // The command is played on a copy, which is dropped if the page refuses: a refusal must
        // leave no trace.
        PlainEditor next = plain;
        bool done = true;
        switch (random() % 7) {
            case 0:
                done = InsertLines(page, range);
                // With braces this would be a list of the two values Count and 0 instead of Count
                // blank lines.
                next.Put(first, PlainEditor::List(range.Count, 0));
                break;
            case 1:
                DeleteLines(page, stores, range);
                next.Delete(range);
                break;
            case 2:
                done = UndeleteLine(page, stores, first);
                next.Put(first, {next.Deleted.empty() ? 0 : next.Deleted.back()});
                if (!next.Deleted.empty()) next.Deleted.pop_back();
                break;
            case 3:
                done = CutLines(page, stores, range);
                next.Copied = next.Take(range);
                break;
            case 4:
                done = PasteLines(page, stores, range);
                // The replaced lines go to the deleted ones first, then the block takes their
                // place.
                next.Delete(range);
                next.Put(first, next.Copied);
                break;
            case 5:
                done = PasteLines(page, stores, {first, 0});
                next.Put(first, next.Copied);
                break;
            default:
                done = BracketLines(page, range, 2);
                // The lower bracket goes in first; after the upper one its place would have moved
                // down by a line.
                next.Put(range.Last() + 1, {-1});
                next.Put(first, {-1});
        }
        // Fits() also trims the lists of next, so it has to run before next is taken over.
        ASSERT_EQ(done, next.Fits()) << "step " << step;
        if (done) plain = next;
        refusals += !done;
        for (int k = Top - 2; k < MaxUnits; ++k) {
            const Unit& line = page.AllLines()[k];
            ASSERT_EQ(line.Kind() == UnitKind::Unknown ? -1 : line.UnitLength, plain.Lines[k]) << "step " << step;
        }
    }
    // Makes sure that the run really met the foot of the page; with few refusals it would prove
    // little about them.
    EXPECT_GT(refusals, 100);
}

}  // namespace
}  // namespace kesta::test
