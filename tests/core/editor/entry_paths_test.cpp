// Every way by which units come into the lattice: a file opened in each layout, an import, a paste, an undelete, a
// structure, a recombination and a subdivision, each with units of one name and other values, and with a value that
// the check would change. None of them may leave a family holding two sets of values, and each says which names it
// gave; none lets a lattice count as checked that the check would change.
#include <functional>

#include <gtest/gtest.h>

#include "core/editor/expansion.h"
#include "core/editor/import.h"
#include "core/editor/lattice_check.h"
#include "core/editor/line_commands.h"
#include "core/editor/recombination.h"
#include "core/editor/subdivision.h"
#include "core/files/lattice_file.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/lines.h"
#include "support/reference.h"

namespace kesta::test {
namespace {

using enum FileLayout;

const Unit Qf = Quadrupole("QF", 0.5, -0.564986), StrongQf = Quadrupole("QF", 0.5, -0.6),
           WeakQf = Quadrupole("QF", 0.5, -0.3), Qd = Quadrupole("QD", 0.5, 0.516774);

/// What a path left: the lines, and the families that it renamed.
struct Arrival {
    std::vector<Unit> Lines;
    std::vector<FamilyRename> Renamed;
};

Arrival FromPage(const LinePage& page)
{
    const std::span lines = page.UsedLines();
    return {{lines.begin(), lines.end()}, page.Renamed()};
}

Arrival Opened(const std::vector<Unit>& units, FileLayout layout)
{
    const std::string bytes = ComposeLattice(DocumentOf(ModelOf(units), layout)).Bytes();
    Model model;
    const LatticeReadResult read = ReadLattice(model, bytes);
    EXPECT_EQ(read.Result, IoResult::Ok);
    return {GetUnits(model.Lattice), read.Renamed};
}

/// A drift that the old layouts hold, so that every layout reads back the same units.
Unit Gap(double length)
{
    return Drift("D", length);
}

TEST(EntryPaths, NoPathLeavesAFamilyHoldingTwoSetsOfValues)
{
    const std::vector<Unit> file{Qf, Gap(1), StrongQf, Gap(1), Qd, Gap(1), StrongQf, Qf};
    const struct {
        const char* name;
        std::function<Arrival()> path;
        std::vector<FamilyRename> renamed;
        std::string words;  ///< the names in order
    } cases[] = {
        {"opened in the layout 2.0", [&] { return Opened(file, V20); }, {{"QF", "QF~2"}}, "QF D QF~2 D QD D QF~2 QF"},
        {"opened in the layout 3.2", [&] { return Opened(file, V32); }, {{"QF", "QF~2"}}, "QF D QF~2 D QD D QF~2 QF"},
        {"opened in the layout 3.4", [&] { return Opened(file, V34); }, {{"QF", "QF~2"}}, "QF D QF~2 D QD D QF~2 QF"},
        {"opened in the layout 3.5", [&] { return Opened(file, V35); }, {{"QF", "QF~2"}}, "QF D QF~2 D QD D QF~2 QF"},
        {"imported against a lattice with a third value",
         [&] {
             LinePage page{{WeakQf, Drift("L", 2)}};
             LatticeDocument document{.FileVersionCode = 353, .Units = file};
             ImportLattice(page, 3, document);
             return FromPage(page);
         },
         {{"QF", "QF~2"}, {"QF", "QF~3"}},
         "QF L QF~2 D QF~3 D QD D QF~3 QF~2"},
        {"imported from a layout without gaps onto lines of other gaps",
         [&] {
             Unit narrow = Drift("A", 2), wide = Drift("B", 2);
             narrow.MagnetGap = 0.03;
             wide.MagnetGap = 0.05;
             LinePage page{{narrow, wide}};
             ImportLattice(page, 1, {.FileVersionCode = 1, .Units = {Qf, Qf}});
             return FromPage(page);
         },
         {},
         "QF QF A B"},
        {"pasted, both values against a third",
         [&] {
             LinePage page{{WeakQf, Drift("L", 2)}};
             LineStores stores{.PasteStore = {Qf, StrongQf}};
             EXPECT_TRUE(PasteLines(page, stores, {3, 0}));
             return FromPage(page);
         },
         {{"QF", "QF~2"}, {"QF", "QF~3"}},
         "QF L QF~2 QF~3"},
        {"pasted, the first value is the lattice's",
         [&] {
             LinePage page{{StrongQf, Drift("L", 2)}};
             LineStores stores{.PasteStore = {Qf, StrongQf, Qf}};
             EXPECT_TRUE(PasteLines(page, stores, {3, 0}));
             return FromPage(page);
         },
         {{"QF", "QF~2"}},
         "QF L QF~2 QF QF~2"},
        {"undeleted one by one",
         [&] {
             LinePage page{{WeakQf, Drift("L", 2)}};
             LineStores stores{.UndeleteStore = {StrongQf, Qf}};
             EXPECT_TRUE(UndeleteLine(page, stores, 3));
             EXPECT_TRUE(UndeleteLine(page, stores, 3));
             return FromPage(page);
         },
         {{"QF", "QF~2"}, {"QF", "QF~3"}},
         "QF L QF~3 QF~2"},
        {"a structure repeated",
         [&] {
             LinePage page{{Qf, Drift("L", 2)}};
             EXPECT_TRUE(page.Replace({3, 0}, LinesOf("( X )2")));
             page.Lines({4, 1})[0] = StrongQf;
             EXPECT_FALSE(CheckAndExpand(page));
             return FromPage(page);
         },
         {{"QF", "QF~2"}},
         "QF L QF~2 QF~2"},
        {"recombined",
         [&] {
             Unit slice = StrongQf;
             slice.UnitLength /= 2;
             LinePage page{{Qf, Drift("L", 2), slice, slice, Drift("L", 2), StrongQf}};
             CombineDividedUnits(page);
             return FromPage(page);
         },
         {{"QF", "QF~2"}},
         "QF L QF{2} L QF~2"},
    };
    for (const auto& [name, path, renamed, words] : cases) {
        const Arrival arrival = path();
        EXPECT_EQ(arrival.Renamed, renamed) << name;
        EXPECT_EQ(WordsOf(LinePage{arrival.Lines}), words) << name;
        EXPECT_TRUE(FamiliesAgree(arrival.Lines)) << name;
    }
}

/// The lattice that a file opens as, and whether it counts as checked, with what the check would change.
struct Opening {
    std::vector<Unit> Lines;
    bool Checked = false;
    std::vector<CheckedChange> Changes;
};

Opening OpenedAs(const std::vector<Unit>& units, FileLayout layout, bool checked)
{
    Model written = ModelOf(units);
    written.State.LatticeCheckedOk = checked;
    Model model;
    const LatticeReadResult read = ReadLattice(model, ComposeLattice(DocumentOf(written, layout)).Bytes());
    EXPECT_EQ(read.Result, IoResult::Ok);
    EXPECT_FALSE(read.Unchecked);
    return {GetUnits(model.Lattice), model.State.LatticeCheckedOk, read.CheckWouldChange};
}

// A value that the check would change: a sextupole with a gradient, which the check sets to 0. A file that claims to
// be checked opens as not checked and as it stands, in every layout, with the unit and the field named; every other
// path brings the value in as it is, into a lattice that does not count as checked. Either way the check then makes
// it 0 before anything is studied. A checked lattice that is cut stays one that the check leaves as it is.
TEST(EntryPaths, AValueThatTheCheckWouldChangeIsStudiedOnlyAsTheCheckMakesIt)
{
    const Unit sf{
        .UnitName = "SF", .UnitType = "SEXTU", .UnitLength = 0.2, .QuadGradient = 0.2, .SextupoleStrength = 1.5};
    const std::vector<Unit> file{Gap(1), sf, Gap(1)};
    const std::vector<FieldChange> gradientZeroed{{UnitField::QuadGradient, CheckChange::UnusedZeroed}};
    const struct {
        const char* name;
        std::function<Opening()> path;
        bool told;  ///< the user is told what the check would change
    } cases[] = {
        {"opened in the layout 2.0", [&] { return OpenedAs(file, V20, true); }, true},
        {"opened in the layout 3.2", [&] { return OpenedAs(file, V32, true); }, true},
        {"opened in the layout 3.4", [&] { return OpenedAs(file, V34, true); }, true},
        {"opened in the layout 3.5", [&] { return OpenedAs(file, V35, true); }, true},
        {"opened from a file that is not checked", [&] { return OpenedAs(file, V35, false); }, false},
        {"imported",
         [&] {
             LinePage page;
             ImportLattice(page, 1, {.FileVersionCode = 353, .Units = file});
             return Opening{FromPage(page).Lines};
         },
         false},
        {"pasted",
         [&] {
             LinePage page{{Gap(1)}};
             LineStores stores{.PasteStore = {sf, Gap(1)}};
             EXPECT_TRUE(PasteLines(page, stores, {2, 0}));
             return Opening{FromPage(page).Lines};
         },
         false},
        {"undeleted",
         [&] {
             LinePage page{{Gap(1), Gap(1)}};
             LineStores stores{.UndeleteStore = {sf}};
             EXPECT_TRUE(UndeleteLine(page, stores, 2));
             return Opening{FromPage(page).Lines};
         },
         false},
        {"a structure repeated",
         [&] {
             LinePage page{{Gap(1)}};
             EXPECT_TRUE(page.Replace({2, 0}, LinesOf("( X )1")));
             page.Lines({3, 1})[0] = sf;
             EXPECT_TRUE(page.Replace({5, 0}, std::vector{Gap(1)}));
             // The expansion checks the lines as it goes, as F2 does; this path is the check's own.
             EXPECT_FALSE(CheckAndExpand(page));
             return Opening{FromPage(page).Lines, true};
         },
         false},
        {"recombined",
         [&] {
             Unit slice = sf;
             slice.UnitLength /= 2;
             LinePage page{{Gap(1), slice, slice, Gap(1)}};
             CombineDividedUnits(page);
             return Opening{FromPage(page).Lines};
         },
         false},
    };
    for (const auto& [name, path, told] : cases) {
        const Opening opened = path();
        const auto unit =
            std::ranges::find_if(opened.Lines, [](const Unit& line) { return line.Kind() == UnitKind::Sextupole; });
        ASSERT_NE(unit, opened.Lines.end()) << name;
        const int line = static_cast<int>(unit - opened.Lines.begin()) + 1;
        if (!opened.Checked) {
            // As it came: the check has not seen it, and nothing may study it.
            EXPECT_EQ(unit->QuadGradient, 0.2) << name;
        } else {
            EXPECT_EQ(unit->QuadGradient, 0) << name;
        }
        EXPECT_EQ(opened.Changes.size(), told ? 1u : 0u) << name;
        if (told && !opened.Changes.empty()) {
            EXPECT_EQ(opened.Changes[0].Line, line) << name;
            EXPECT_EQ(opened.Changes[0].Changes, gradientZeroed) << name;
            EXPECT_EQ(opened.Changes[0].Normalised.QuadGradient, 0) << name;
        }
        std::vector<Unit> lines = opened.Lines;
        ASSERT_FALSE(CheckLattice(lines).Fault) << name;
        EXPECT_EQ(lines[line - 1].QuadGradient, 0) << name;
        EXPECT_EQ(lines[line - 1].SextupoleStrength, 1.5) << name;
    }

    // Subdivision works on a lattice that may count as checked: every slice is as the check leaves it.
    Unit rbend = SectorBend("RB", 1.8, 0.5235987756);
    rbend.UnitType = "RBEND";
    rbend.EdgeAngle1 = rbend.EdgeAngle2 = 0.2617993878;
    Unit solenoid{.UnitName = "SOL",
                  .UnitType = "SOLEN",
                  .UnitLength = 1,
                  .SolenoidStrength = 0.12,
                  .SolenoidEntryEnd = 1,
                  .SolenoidExitEnd = -1};
    Model model = ModelOf({Gap(1), rbend, Quadrupole("Q", 0.7, 0.5), solenoid, Gap(1)});
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        ASSERT_TRUE(CheckNormalisation(GetUnit(model.Lattice, k)).Changes.empty()) << k;
    }
    ASSERT_EQ(SubdivideUnits(model, 0.25), SubdivisionResult::Ok);
    ASSERT_GT(model.Lattice.UnitCount, 5);
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        const UnitNormalisation slice = CheckNormalisation(GetUnit(model.Lattice, k));
        EXPECT_FALSE(slice.Fault) << k;
        EXPECT_TRUE(slice.Changes.empty()) << k;
    }
}

// The check's rules for the lattice as a whole hold for a file that claims to be checked as they hold for F8: lengths
// that add up to 0, as the file has them or as the check leaves them, and more units than the editor takes. Such a
// file opens as not checked, with the fault that F8 would report.
TEST(EntryPaths, ACheckedFileIsHeldToTheRulesOfTheWholeLattice)
{
    const Unit marker{.UnitName = "M", .UnitType = "MARK", .UnitLength = 0.5};
    const struct {
        const char* name;
        std::vector<Unit> units;
        std::optional<LatticeFault> fault;
    } cases[] = {
        {"no unit has a length",
         {Gap(0), Quadrupole("Q", 0, 0.5)},
         LatticeFault{FaultKind::NoLength, 1, UnitField::Type}},
        {"only markers have one, which the check sets to 0",
         {marker, Gap(0), marker},
         LatticeFault{FaultKind::NoLength, 1, UnitField::Type}},
        {"as many units as the editor takes", std::vector<Unit>(MaxUnits - 1, Gap(0.1)), std::nullopt},
        {"one unit more", std::vector<Unit>(MaxUnits, Gap(0.1)),
         LatticeFault{FaultKind::TooManyUnits, MaxUnits, UnitField::Type}},
    };
    for (const auto& [name, units, fault] : cases) {
        std::vector<Unit> lines = units;
        EXPECT_EQ(CheckLattice(lines).Fault, fault) << name;
        // The layout that holds markers as markers.
        Model written = ModelOf(units);
        written.State.LatticeCheckedOk = true;
        Model model;
        const LatticeReadResult read = ReadLattice(model, ComposeLattice(DocumentOf(written, V35)).Bytes());
        ASSERT_EQ(read.Result, IoResult::Ok) << name;
        EXPECT_EQ(read.Unchecked, fault) << name;
        EXPECT_TRUE(read.CheckWouldChange.empty()) << name;
        EXPECT_EQ(model.State.LatticeCheckedOk, !fault) << name;
    }
}

// The examples and the reference lattices hold no such conflict: each opens with every name and value as the file has
// it, and counts as checked, so that it reads, studies and writes as it always did.
TEST(EntryPaths, EveryExampleAndReferenceLatticeComesInAsItStands)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& file : std::filesystem::directory_iterator{SourcePath("examples")}) {
        if (file.path().extension() == ".lat") paths.push_back(file.path());
    }
    for (const Reference& reference : AllReferences()) paths.push_back(reference.LatticePath);
    ASSERT_GT(paths.size(), 7u);
    for (const std::filesystem::path& path : paths) {
        const FileContents file = ReadWholeFile(path);
        ASSERT_EQ(file.Result, IoResult::Ok) << path;
        Model model;
        const LatticeReadResult read = ReadLattice(model, file.Bytes);
        ASSERT_EQ(read.Result, IoResult::Ok) << path;
        EXPECT_TRUE(read.Renamed.empty()) << path;
        EXPECT_TRUE(read.Separated.empty()) << path;
        EXPECT_FALSE(read.Unchecked) << path;
        EXPECT_TRUE(read.CheckWouldChange.empty()) << path;
        EXPECT_TRUE(model.State.LatticeCheckedOk) << path;
    }
}

// Subdivision makes the names of end slices itself, with marks that tell what they are, so it does not rename: where
// the slices of two families would meet under one name it refuses, names both, and leaves the lattice as it was.
TEST(EntryPaths, SubdivisionRefusesToMakeOneFamilyOfTwoMagnets)
{
    Unit a = SectorBend("BENDMAGNET_A", 2.4, 0.19634954085), b = a;
    a.EdgeAngle1 = a.EdgeAngle2 = 0.09;
    b.UnitName = "BENDMAGNET_B";
    b.EdgeAngle1 = -0.05;
    b.EdgeAngle2 = 0.02;
    Model model = ModelOf({Gap(1), a, Gap(1), b, Gap(1), a});
    const std::vector<Unit> before = GetUnits(model.Lattice);
    EXPECT_EQ(SubdivideUnits(model, 0.5),
              (Subdivision{SubdivisionResult::NamesMeet, "BENDMAGNET_<", "BENDMAGNET_A", "BENDMAGNET_B"}));
    EXPECT_TRUE(GetUnits(model.Lattice) == before);
}

}  // namespace
}  // namespace kesta::test
