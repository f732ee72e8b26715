// What the editor's commands do to the optics of a lattice.
#include <gtest/gtest.h>

#include "core/editor/expansion.h"
#include "core/editor/recombination.h"
#include "core/editor/subdivision.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/survey.h"
#include "support/lattices.h"
#include "support/lines.h"
#include "support/reference.h"

namespace kesta::test {
namespace {

Model ModelOfPage(const LinePage& page)
{
    return ModelOf({page.UsedLines().begin(), page.UsedLines().end()});
}

// The model comes by value because the unit matrices are built into it, so a caller's lattice
// keeps the state it had. Units count from 1, and the product takes in the first and the last.
Matrix6 WholeMatrix(Model model)
{
    BuildAllUnitMatrices(model);
    return MultiplyUnitMatrices(model, 1, model.Lattice.UnitCount);
}

/// The whole matrix, dispersion included, and the end of the survey.
void ExpectSameOptics(Model one, Model other, double tolerance)
{
    const Matrix6 a = WholeMatrix(one), b = WholeMatrix(other);
    // Rows 5 and 6 are left out, but the columns run to 6 so that the dispersion terms in the four
    // transverse rows are compared too.
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 6; ++j) EXPECT_NEAR(a(i, j), b(i, j), tolerance) << "R" << i << j;
    }
    ComputeSurveyGeometry(one);
    ComputeSurveyGeometry(other);
    // Each end position is looked up at its own model's end slot, since the two lattices may have
    // different numbers of units, as a sliced one and its source do.
    for (const auto axis : {&Survey::SurveyX, &Survey::SurveyY, &Survey::SurveyZ}) {
        EXPECT_NEAR((one.Survey.*axis)[one.Lattice.EndSlot()].Position,
                    (other.Survey.*axis)[other.Lattice.EndSlot()].Position, tolerance);
    }
}

TEST(EditedOptics, TheCheckLeavesTheReferenceLatticesAlone)
{
    for (const Reference& reference : AllReferences()) {
        SCOPED_TRACE(reference.Name);
        const LinePage original{GetUnits(SolvedModel(reference).Lattice)};
        LinePage page = original;
        // The check returns a fault or nothing, so false means that it went through.
        ASSERT_FALSE(CheckAndExpand(page));
        // A file has eleven digits of a rectangular bend's edge angles, the check all of them.
        ExpectSameOptics(ModelOfPage(page), ModelOfPage(original), 1e-7);
        // The second check must find nothing left to do: what the first one produced has to be a
        // fixed point, line for line.
        const LinePage checkedOnce = page;
        ASSERT_FALSE(CheckAndExpand(page));
        EXPECT_TRUE(page == checkedOnce);
    }
}

/// Every kind that slices differently, with long names that are alike and with none.
std::vector<Unit> AwkwardLine()
{
    // Each wedge has its 0.15 edge at one end only, the named one at the entry and the unnamed one
    // at the exit, so slices or a reversal that mix up the ends show in the matrix.
    Unit wedge = SectorBend("WEDGE", 1.3, 0.4, 0.1), unnamedWedge = SectorBend(BlankUnitName, 0.9, -0.2);
    wedge.EdgeAngle1 = unnamedWedge.EdgeAngle2 = 0.15;
    return {
        Quadrupole("QUADRUPOL1", 0.6, -0.8), Drift(BlankUnitName, 1.1), Drift(BlankUnitName, 0.7), wedge, unnamedWedge,
        Quadrupole("QUADRUPOL2", 0.6, 0.5),  SectorBend("B", 1, 0.3),   Drift("D", 0.4),           wedge};
}

TEST(EditedOptics, SlicingAndRecombiningChangeNothing)
{
    std::vector units = AwkwardLine();
    units.push_back({.UnitName = "SOL", .UnitType = "SOLEN", .UnitLength = 1, .SolenoidStrength = 0.3});
    Model sliced = ModelOf(units);
    ASSERT_EQ(SubdivideUnits(sliced, 0.25), SubdivisionResult::Ok);
    ExpectSameOptics(sliced, ModelOf(units), 1e-12);

    LinePage page{GetUnits(sliced.Lattice)};
    CombineDividedUnits(page);
    // Without this the comparison below would also pass if recombining had left all the slices as
    // they were.
    EXPECT_LT(page.LastUsedLine(), sliced.Lattice.UnitCount);
    ExpectSameOptics(ModelOfPage(page), ModelOf(units), 1e-12);
}

TEST(EditedOptics, InversionExchangesTheDiagonal)
{
    LinePage page{AwkwardLine()};
    ASSERT_TRUE(BracketLines(page, {1, page.LastUsedLine()}, InvertCode));
    ASSERT_FALSE(CheckAndExpand(page));
    const Matrix6 forward = WholeMatrix(ModelOf(AwkwardLine())), inverted = WholeMatrix(ModelOfPage(page));
    // A line run backwards turns the block (a, b; c, d) of a plane into (d, b; c, a): the diagonal
    // changes places and the other two stay. The block starts at 1 for one transverse plane and at
    // 3 for the other.
    for (const int i : {1, 3}) {
        EXPECT_NEAR(inverted(i, i), forward(i + 1, i + 1), 1e-12);
        EXPECT_NEAR(inverted(i, i + 1), forward(i, i + 1), 1e-12);
        EXPECT_NEAR(inverted(i + 1, i), forward(i + 1, i), 1e-12);
        EXPECT_NEAR(inverted(i + 1, i + 1), forward(i, i), 1e-12);
    }
}

TEST(Subdivision, CutsUnnamedUnitsAloneAndLongFamiliesAllOrNone)
{
    const std::vector units{Drift("A", 0.3), Drift("B", 0.5), Drift(BlankUnitName, 0.6), Drift(BlankUnitName, 0.25),
                            Drift("A", 0.3)};
    Model model = ModelOf(units);
    // Unit 4 has no name, so it alone is cut in two, which makes 5 units 6. Were blank names a
    // family, unit 3 would be cut as well and the count would be 7.
    ASSERT_EQ(SubdivideFamily(model, 4, 2), SubdivisionResult::Ok);
    EXPECT_EQ(model.Lattice.UnitCount, 6);

    model = ModelOf(units);
    // The lengths add up to 1.95, so slices of 0.0003 would need about 6500 units.
    EXPECT_EQ(SubdivideLongFamilies(model, LengthOf::AnyUnit, 0.0003), SubdivisionResult::TooManySlices);
    EXPECT_EQ(SubdivideLongFamilies(model, LengthOf::CouplingUnits, 0.25), SubdivisionResult::Ok);
    // This covers both calls above: the refused one must not leave some families cut, and the line
    // has no coupling units for the other to cut.
    EXPECT_TRUE(GetUnits(model.Lattice) == units);
    ASSERT_EQ(SubdivideLongFamilies(model, LengthOf::AnyUnit, 0.25), SubdivisionResult::Ok);
    // A length of 0.5 gives three slices of B, not two, although 0.25 divides it exactly. Both
    // members of A are cut alike.
    EXPECT_EQ(WordsOf(LinePage{GetUnits(model.Lattice)}), "A A B B B - - - - A A");
}

}  // namespace
}  // namespace kesta::test
