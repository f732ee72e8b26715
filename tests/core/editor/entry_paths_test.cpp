// Every way by which units come into the lattice, each with units of one name and other values: a file opened in
// each layout, an import, a paste, an undelete, a structure, a recombination and a subdivision. None of them may leave
// a family holding two sets of values, and each says which names it gave.
#include <functional>

#include <gtest/gtest.h>

#include "core/editor/expansion.h"
#include "core/editor/import.h"
#include "core/editor/line_commands.h"
#include "core/editor/recombination.h"
#include "core/editor/subdivision.h"
#include "core/files/lattice_file.h"
#include "support/lattices.h"
#include "support/lines.h"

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
