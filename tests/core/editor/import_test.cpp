/*
 * Brings the units of a lattice file into a page of the editor and checks what arrives, what is
 * lost and what is renamed. The bytes are first parsed into a document, and only then are its
 * units inserted before a given line, so a damaged file is refused while the page is still
 * untouched. The layout's version code decides which values come from the file and which from the
 * receiving line. Units whose name already stands in the page with other values get a new name,
 * which the page reports.
 */
#include "core/editor/import.h"

#include <gtest/gtest.h>

#include "core/files/lattice_file.h"
#include "core/model/family_names.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/lines.h"

namespace kesta::test {
namespace {

LatticeDocument FileOf(const std::vector<Unit>& units, int versionCode = 350)
{
    return {.FileVersionCode = versionCode, .Units = units};
}

TEST(Import, GivesTheUnitsThatOpeningGivesInEveryLayout)
{
    Model source;
    ASSERT_EQ(ReadLatticeFile(source, ExamplePath("coupled")).Result, IoResult::Ok);
    LatticeDocument document = DocumentOf(source);
    document.Units.push_back({.UnitName = "M", .UnitType = "MPOLE", .MultipoleStrength = 2, .MultipoleOrder = 3});
    for (const int code : {1, 303, 313, 323, 333, 343, 353, 363}) {
        document.FileVersionCode = code;
        // An older layout may not hold all that the document has, so the import is compared with
        // what opening the same bytes gives and not with the source.
        const std::string bytes = ComposeLattice(document).Bytes();
        Model opened;
        ASSERT_EQ(ReadLattice(opened, bytes).Result, IoResult::Ok);

        LatticeDocument file;
        ASSERT_EQ(ParseLatticeUnits(bytes, file).Result, IoResult::Ok);
        LinePage page;
        ImportLattice(page, 1, file);
        EXPECT_TRUE(page == LinePage{GetUnits(opened.Lattice)}) << code;
    }
}

// The editor reads the file whole before a line moves: a file cut short anywhere in its units, or with a damaged
// count, must be refused rather than taken as blanks.
TEST(Import, RefusesAFileCutShortOrWithABadCount)
{
    Model source;
    ASSERT_EQ(ReadLatticeFile(source, ExamplePath("fodo")).Result, IoResult::Ok);
    const std::string bytes = ComposeLattice(DocumentOf(source)).Bytes();
    const std::size_t units = bytes.find("QF");
    // The cuts below are counted from this position, so it has to exist.
    ASSERT_NE(units, std::string::npos);
    // The cuts fall right before the first QF, 40 bytes further on, in the middle of the file and
    // before the last DRIFT.
    for (const std::size_t end : {units, units + 40, bytes.size() / 2, bytes.rfind("DRIFT")}) {
        LatticeDocument file;
        EXPECT_NE(ParseLatticeUnits(bytes.substr(0, end), file).Result, IoResult::Ok) << end;
    }
    std::string badCount = bytes;
    // The replacement is as long as the original, so nothing but one digit of the count changes.
    // If the count were not found, replace would throw and the test could not pass unnoticed.
    badCount.replace(badCount.find("\n320"), 4, "\n3x0");
    LatticeDocument file;
    EXPECT_NE(ParseLatticeUnits(badCount, file).Result, IoResult::Ok);
}

TEST(Import, TakesWhatAnOldLayoutLacksFromTheReceivingLine)
{
    Unit receiver = Quadrupole("Q", 1, 1);
    receiver.MagnetGap = 0.04;
    receiver.ApertureShape = 'E';
    // Layout 1 takes both the gap and the shape from the receiver, 300 only the gap, and 310
    // neither. The receiver is Q, the line before which the units go in, and not A above it.
    for (const auto& [code, gap, shape] : {std::tuple{1, 0.04, 'E'}, {300, 0.04, 'R'}, {310, 0.0, 'R'}}) {
        LinePage page{{Drift("A", 1), receiver}};
        ImportLattice(page, 2, FileOf(LinesOf("X Y"), code));
        EXPECT_EQ(WordsOf(page), "A X Y Q");
        EXPECT_EQ(page.UsedLines()[1].MagnetGap, gap);
        EXPECT_EQ(page.UsedLines()[1].ApertureShape, shape);
    }
}

TEST(Import, AnnouncesEveryLoss)
{
    struct Case {
        int Used, Line;
        bool LosesUnits, LosesImported;
        int Imported, OldKept;
    };
    for (const Case& c : {Case{4981, 1, false, false, 20, 4981}, Case{4982, 1, true, false, 20, 4981},
                          Case{4990, 4980, true, false, 20, 4981}, Case{4990, 4985, true, true, 11, 4990},
                          Case{10, 4999, false, true, 3, 10}}) {
        LinePage page{Repeat({Drift("OLD", 1)}, c.Used)};
        // The plan is made before the import changes the page, so that a loss can be announced
        // while it can still be avoided.
        const ImportPlan plan = PlanImport(page, c.Line, 20);
        EXPECT_EQ(plan.LosesUnits, c.LosesUnits);
        EXPECT_EQ(plan.LosesImportedUnits, c.LosesImported);
        ImportLattice(page, c.Line, FileOf(Repeat({Drift("NEW", 1)}, 20)));
        EXPECT_EQ(std::ranges::count(page.UsedLines(), NameText{"NEW"}, &Unit::UnitName), c.Imported);
        EXPECT_EQ(std::ranges::count(page.UsedLines(), NameText{"OLD"}, &Unit::UnitName), c.OldKept);
    }
}

TEST(Import, AFamilyWithOtherValuesGetsANameOfItsOwn)
{
    const Unit qf = Quadrupole("QF", 0.5, -0.564986), qd = Quadrupole("QD", 0.5, 0.5);
    Unit weakQf = Quadrupole("QF", 0.5, -0.3), wideQd = qd;
    wideQd.ChamberWallsH = {-0.1, 0.1};  // the chamber is each unit's own: still one magnet
    const struct {
        const char* name;
        std::vector<Unit> file;
        std::string words;
        std::vector<FamilyRename> renamed;
    } cases[] = {
        {"same magnets join their families", {qf, wideQd, Drift("D", 1)}, "QF QD D QF QD D", {}},
        {"another strength is renamed, every member alike",
         {weakQf, Drift("D", 1), weakQf},
         "QF~2 D QF~2 QF QD D",
         {{"QF", "QF~2"}}},
        {"a new name stays free of the file's own names",
         {weakQf, Quadrupole("QF~2", 0.5, 0.1)},
         "QF~3 QF~2 QF QD D",
         {{"QF", "QF~3"}}},
        {"another kind of the same name", {Drift("QD", 0.5)}, "QD~2 QF QD D", {{"QD", "QD~2"}}},
    };
    for (const auto& [name, file, words, renamed] : cases) {
        LinePage page{{qf, qd, Drift("D", 1)}};
        ImportLattice(page, 1, FileOf(file));
        EXPECT_EQ(page.Renamed(), renamed) << name;
        EXPECT_EQ(WordsOf(page), words) << name;
        EXPECT_TRUE(FamiliesAgree(page.UsedLines())) << name;
    }
}

// An example lattice and a copy of it whose QF is weaker: the two must not become one family.
TEST(Import, ACopyWithAnotherStrengthKeepsBothMagnets)
{
    Model model;
    ASSERT_EQ(ReadLatticeFile(model, ExamplePath("fodo")).Result, IoResult::Ok);
    LatticeDocument copy = DocumentOf(model);
    for (Unit& unit : copy.Units) {
        if (unit.UnitName == "QF") unit.QuadGradient = -0.3;
    }
    // The copy goes through the bytes of a file, so the strengths compared are those that writing
    // and reading leave. The unchanged families must still match the lattice's own after that, or
    // they would be renamed too.
    LatticeDocument file;
    ASSERT_EQ(ParseLatticeUnits(ComposeLattice(copy).Bytes(), file).Result, IoResult::Ok);
    LinePage page{model.Lattice, {}};
    const int before = page.LastUsedLine();
    ImportLattice(page, before + 1, file);
    ASSERT_EQ(page.Renamed(), (std::vector<FamilyRename>{{"QF", "QF~2"}}));
    // Every unit of the copy has to arrive, none dropped and none merged with its original.
    EXPECT_EQ(page.LastUsedLine(), 2 * before);
    EXPECT_TRUE(FamiliesAgree(page.UsedLines()));
    for (int k = 1; k <= before; ++k) {
        // Lattice units count from 1 and the page's span from 0, so with 10 units before the
        // import, unit 1 of the copy is at index 10.
        const Unit& imported = page.UsedLines()[before + k - 1];
        // Only QF may change its name; every other unit joins the family that it was copied from.
        EXPECT_EQ(imported.UnitName, model.Lattice.UnitName[k] == "QF" ? NameText{"QF~2"} : model.Lattice.UnitName[k]);
    }
}

}  // namespace
}  // namespace kesta::test
