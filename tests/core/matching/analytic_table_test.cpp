/*
 * Checks the groundwork of the analytic search: how cells map to slots and page positions, the
 * wanted transfer matrices of a cell, the storage of conditions and cells inside a Model, and the
 * exit slopes that a dispersion allows. Conditions and cells live in the same Model as the lattice
 * and its optics, so several checks make sure that one leaves the other alone.
 * ComputeWantedMatrices reads the stored conditions and the phases in the Twiss arrays, which
 * therefore have to be set first, and leaves its matrices in the cell. The expected values come
 * from the Twiss transport and from the invariant of the dispersion.
 */
#include "core/matching/analytic_table.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/model/reset.h"
#include "support/lattices.h"

namespace kesta::test {
namespace {

// Slots run up each column from the bottom of the page and then on to the next column. Page row 10
// and page column 1 are taken by the axis labels.
TEST(AnalyticSolutionTable, PageCellsAndSlotsInvertEachOther)
{
    // Constant expressions, so the layout of a kind must remain computable at compile time.
    constexpr AnalyticSolutionTable square = SolutionTableOf(MultipletKind::Doublet);
    constexpr AnalyticSolutionTable roots = SolutionTableOf(MultipletKind::QuadrupletB);
    struct Case {
        AnalyticSolutionTable table;
        int pageRow, pageColumn;
        std::optional<int> slot;
    };
    // By the formula tested below, page cell (8, 3) is slot 9·1 + 210 − 8 = 211 in the square
    // layout and 2·1 + 210 − 8 = 204 in the layout with two roots.
    const Case cases[] = {
        {square, 9, 2, 201},           {roots, 9, 2, 201},  // the first cell, bottom left
        {square, 1, 10, 281},          {roots, 8, 10, 218},
        {square, 8, 3, 211},           {roots, 8, 3, 204},
        {square, 10, 3, std::nullopt},  // the axis labels of the columns
        {square, 5, 1, std::nullopt},   // and of the rows
        {roots, 7, 2, std::nullopt},    // above the two roots
        {square, 0, 5, std::nullopt},  {square, 5, 11, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.SlotOfPageCell(c.pageRow, c.pageColumn), c.slot) << c.pageRow << " " << c.pageColumn;
    }
    for (const AnalyticSolutionTable& table : {square, roots}) {
        // Counted up by one for each cell, independently of the formulas, so a gap or a slot used
        // twice shows at once.
        int slot = AnalyticSolutionTable::FirstSlot;
        for (int j = 1; j <= table.Columns; ++j) {
            for (int i = 1; i <= table.Rows; ++i, ++slot) {
                const PageCell cell = AnalyticSolutionTable::PageCellOf(j, i);
                EXPECT_EQ(table.Slot(j, i), slot);
                EXPECT_EQ(table.SlotOfPageCell(cell.Row, cell.Column), slot);
                // the formula of the cell handler: n·(column − 2) + 210 − row
                EXPECT_EQ(table.Rows * (cell.Column - 2) + 210 - cell.Row, slot);
            }
        }
        EXPECT_EQ(table.LastSlot(), slot - 1);
    }
}

/// β, α after a matrix, from β, α before it: the transport of the Twiss matrix.
std::pair<double, double> Carried(const Matrix2& r, double beta, double alpha)
{
    const double gamma = (1 + alpha * alpha) / beta;
    return {r(1, 1) * r(1, 1) * beta - 2 * r(1, 1) * r(1, 2) * alpha + r(1, 2) * r(1, 2) * gamma,
            -r(1, 1) * r(2, 1) * beta + (r(1, 1) * r(2, 2) + r(1, 2) * r(2, 1)) * alpha - r(1, 2) * r(2, 2) * gamma};
}

// Any matrix that carries the entry values to the exit with a given phase is determined
// completely, so determinant, transported values and phase together pin it down.
TEST(AnalyticWantedMatrices, CarryTheEntryValuesToTheExitWithThePhaseOfTheCell)
{
    Model model;
    AnalyticBoundaryConditions c{.Entry = {.BetaX = 12, .AlphaX = -1.3, .BetaZ = 3, .AlphaZ = 0.4},
                                 .Exit = {.BetaX = 7, .AlphaX = 0.8, .BetaZ = 20, .AlphaZ = -2.1}};
    PutAnalyticBoundaryConditions(model, c);
    // The column index 3 takes its phase from MuX[203] and the row index 5 from MuZ[205]. The slot
    // 222 in the call says where the matrices are stored.
    model.Twiss.MuX[203] = 2.2;
    model.Twiss.MuZ[205] = 0.7;
    const WantedMatrices w = ComputeWantedMatrices(model, 222, 3, 5);
    const AnalyticSolution cell = GetAnalyticSolution(model, MultipletKind::Doublet, 222);
    const Matrix2& h = cell.WantedH;
    const Matrix2& z = cell.WantedZ;
    for (const auto& [r, b1, a1, b2, a2, mu] :
         {std::tuple{h, 12.0, -1.3, 7.0, 0.8, 2.2}, std::tuple{z, 3.0, 0.4, 20.0, -2.1, 0.7}}) {
        EXPECT_NEAR(r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1), 1, 1e-14);
        const auto [beta, alpha] = Carried(r, b1, a1);
        EXPECT_NEAR(beta, b2, 1e-12);
        EXPECT_NEAR(alpha, a2, 1e-12);
        // R12 = √(β1β2)·sin μ, and an arcsine only returns values up to π/2. The phase 2.2
        // therefore comes back as π − 2.2 ≈ 0.94, while 0.7 comes back as itself.
        EXPECT_NEAR(std::asin(r(1, 2) / std::sqrt(b1 * b2)), mu < Pi / 2 ? mu : Pi - mu, 1e-12);
        EXPECT_GT(r(1, 2), 0);
    }
    for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
            // Reversing all lens strengths exchanges the two planes. The half sum of their
            // matrices stays the same under this and is even in the strengths; the half difference
            // changes sign and is odd.
            EXPECT_DOUBLE_EQ(w.S(i, j), (h(i, j) + z(i, j)) / 2);
            EXPECT_DOUBLE_EQ(w.D(i, j), (h(i, j) - z(i, j)) / 2);
        }
    }

    // No phase: a pure scaling of β with the change of α.
    const Matrix2 none = WantedPlaneMatrix(12, -1.3, 7, 0.8, 0);
    // For β from 12 to 7, R11 is about 0.764 and R21 = −2.1/√84 ≈ −0.229.
    EXPECT_DOUBLE_EQ(none(1, 1), std::sqrt(7.0 / 12));
    EXPECT_EQ(none(1, 2), 0);
    EXPECT_DOUBLE_EQ(none(2, 1), (-1.3 - 0.8) / std::sqrt(7.0 * 12));
    EXPECT_DOUBLE_EQ(none(2, 2), std::sqrt(12.0 / 7));

    // The same values and phases in both planes leave nothing odd in the lens strengths.
    c.Exit = {.BetaX = 7, .AlphaX = 0.8, .BetaZ = 7, .AlphaZ = 0.8};
    c.Entry = {.BetaX = 12, .AlphaX = -1.3, .BetaZ = 12, .AlphaZ = -1.3};
    PutAnalyticBoundaryConditions(model, c);
    // MuX[203] still holds 2.2 from above, so both planes now have the same phase in cell (3, 3).
    model.Twiss.MuZ[203] = 2.2;
    const WantedMatrices even = ComputeWantedMatrices(model, 221, 3, 3);
    // Exactly zero: both planes go through the same arithmetic with the same inputs, so even the
    // rounding cancels.
    EXPECT_EQ(even.D, Matrix2{});
}

TEST(AnalyticStorage, KeepsConditionsAndCellsApartFromTheModuleAndFromEachLayout)
{
    Model model = ModelOf({Drift("D1", 1), ThinLens("L1", 0.3), Drift("D2", 2), ThinLens("L2", -0.2), Drift("D3", 1),
                           ThinLens("L3", 0.1), Drift("D4", 0.5)});
    // A copy of the line before anything is stored, for the comparison of units, matrices and
    // optics at the end.
    const Model before = model;
    // Each field has a number of its own, so two fields that share a place or are swapped cannot
    // go unnoticed.
    const AnalyticBoundaryConditions c{
        .Entry = {.BetaX = 1, .AlphaX = 2, .BetaZ = 3, .AlphaZ = 4, .Dx = 5, .DDx = 6, .Dz = 7, .DDz = 8},
        .Exit = {.BetaX = 9, .AlphaX = 10, .BetaZ = 11, .AlphaZ = 12, .Dx = 13, .DDx = 14, .Dz = 15, .DDz = 16},
        .MinMuX = 17,
        .StepMuX = 18,
        .MinMuZ = 19,
        .StepMuZ = 20,
        .MinS1 = 21,
        .StepS1 = 22,
        .MinG1 = 23,
        .StepG1 = 24};
    PutAnalyticBoundaryConditions(model, c);
    EXPECT_EQ(GetAnalyticBoundaryConditions(model), c);

    AnalyticSolution a{.Mark = SolutionMark::Valid, .Length = 4.5, .Mismatch = -3, .MismatchSquare = 9};
    a.WantedH(1, 2) = 0.25;
    a.WantedZ(2, 1) = -0.5;
    a.Module = {1, 0.3, 2, -0.2, 1, 0.1, 0.5};
    AnalyticSolution b = a;
    b.Mark = SolutionMark::Imaginary;
    b.Module = {0.1, 2, -0.25, 1.5, 0.3, 2.5, -0.15};
    // One kind starts with a drift and the other with a lens, so the two cells test both
    // arrangements of the parameters in one model.
    PutAnalyticSolution(model, MultipletKind::TripletB, 205, a);
    PutAnalyticSolution(model, MultipletKind::QuadrupletA, 219, b);
    EXPECT_EQ(GetAnalyticSolution(model, MultipletKind::TripletB, 205), a);
    EXPECT_EQ(GetAnalyticSolution(model, MultipletKind::QuadrupletA, 219), b);
    EXPECT_EQ(SolutionMarkAt(model, 205), SolutionMark::Valid);
    EXPECT_EQ(SolutionMarkAt(model, 219), SolutionMark::Imaginary);
    EXPECT_EQ(SolutionMarkAt(model, 207), SolutionMark::None);
    // With nine rows, column 3 starts at slot 200 + 2·9 + 1 = 219, where b has 0.1 as its first
    // parameter.
    EXPECT_EQ(ColumnAxisValue(model, MultipletKind::QuadrupletA, 3), 0.1);  // from the first cell of the column

    // A search stores five parameters and leaves the fields of the sixth and seventh alone.
    AnalyticSolution d = a;
    d.Module = {9, 9, 9, 9, 9, 7, 7};
    PutAnalyticSolution(model, MultipletKind::Doublet, 205, d);
    // The 7s given to the doublet must not arrive. Read as a triplet, the slot still shows the 0.1
    // and 0.5 that a left there.
    d.Module[5] = 0.1;
    d.Module[6] = 0.5;
    EXPECT_EQ(GetAnalyticSolution(model, MultipletKind::TripletB, 205), d);

    // Covers the seven units and the end slot behind them.
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        EXPECT_EQ(GetUnit(model.Lattice, k), GetUnit(before.Lattice, k)) << k;
        EXPECT_EQ(model.UnitMatrix[k], before.UnitMatrix[k]) << k;
        EXPECT_EQ(model.Twiss.BetaX[k], before.Twiss.BetaX[k]) << k;
    }

    ClearUnitsFrom(model, 1);  // a kind's first run
    EXPECT_EQ(SolutionMarkAt(model, 205), SolutionMark::None);
    // Clearing leaves the betas at 0, which differs from a TwissPoint's own default, so the
    // expected point names them.
    const TwissPoint none{.BetaX = 0, .BetaZ = 0};
    EXPECT_EQ(GetAnalyticBoundaryConditions(model), (AnalyticBoundaryConditions{.Entry = none, .Exit = none}));
}

TEST(AnalyticExitSlopes, GiveTheExitTheInvariantOfTheEntry)
{
    // γD² + 2αDD' + βD'², which drifts and lenses leave unchanged. A module of these can therefore
    // only reach exit slopes that give it the value it had at the entry.
    const auto invariant = [](double beta, double alpha, double d, double dd) {
        return (1 + alpha * alpha) / beta * d * d + 2 * alpha * d * dd + beta * dd * dd;
    };
    AnalyticBoundaryConditions c{
        .Entry = {.BetaX = 10, .AlphaX = 0.6, .BetaZ = 4, .AlphaZ = -1, .Dx = 1.5, .DDx = 0.2, .Dz = 0.5, .DDz = -0.1},
        .Exit = {.BetaX = 30, .AlphaX = -2, .BetaZ = 8, .AlphaZ = 0.5}};
    // The entry values give 0.306 + 0.36 + 0.4 = 1.066 horizontally and 0.125 + 0.1 + 0.04 = 0.265
    // vertically.
    const double hx = invariant(10, 0.6, 1.5, 0.2);
    const double hz = invariant(4, -1, 0.5, -0.1);

    // No exit dispersion: ±√(H/β2), whatever α2.
    const ExitSlopeChoice zero = ExitDispersionSlopes(c, Plane::Horizontal);
    EXPECT_FALSE(zero.DispersionTooLarge);
    EXPECT_DOUBLE_EQ(zero.FirstRoot, -std::sqrt(hx / 30));
    EXPECT_DOUBLE_EQ(zero.SecondRoot, std::sqrt(hx / 30));

    // Below the largest dispersion that the invariant allows, √(8·0.265) ≈ 1.46, so there are two
    // slopes, about −0.20 and 0.09.
    c.Exit.Dz = 0.9;
    const ExitSlopeChoice two = ExitDispersionSlopes(c, Plane::Vertical);
    ASSERT_FALSE(two.DispersionTooLarge);
    EXPECT_LT(two.FirstRoot, two.SecondRoot);
    for (const double slope : {two.FirstRoot, two.SecondRoot}) {
        EXPECT_NEAR(invariant(8, 0.5, 0.9, slope), hz, 1e-12);
    }

    // Too large, and negative: the largest dispersion of the invariant, positive, with its one slope.
    c.Exit.Dx = -50;
    const ExitSlopeChoice large = ExitDispersionSlopes(c, Plane::Horizontal);
    EXPECT_TRUE(large.DispersionTooLarge);
    EXPECT_DOUBLE_EQ(large.Dispersion, std::sqrt(30 * hx));
    EXPECT_DOUBLE_EQ(large.FirstRoot, 2 * std::sqrt(30 * hx) / 30);
    EXPECT_NEAR(invariant(30, -2, large.Dispersion, large.FirstRoot), hx, 1e-12);

    // The dispersion carried through a drift and a lens: one of the two slopes is the carried one.
    // Drift 2 m then a lens of R21 = −0.3: D = 1.5 + 2·0.2 = 1.9, D' = 0.2 − 0.3·1.9 = −0.37.
    const auto [beta, alpha] = std::pair{10 - 2 * 2 * 0.6 + 4 * (1 + 0.36) / 10, 0.6 - 2 * (1 + 0.36) / 10};
    // The drift gives β = 10 − 2.4 + 0.544 = 8.144 and α = 0.6 − 0.272 = 0.328; the lens leaves β
    // and D as they are.
    c.Exit.BetaX = beta;
    c.Exit.AlphaX = alpha + 0.3 * beta;  // α after the lens: α − R21·β
    c.Exit.Dx = 1.9;
    const ExitSlopeChoice carried = ExitDispersionSlopes(c, Plane::Horizontal);
    // The roots are about −0.92 and −0.37. The check takes the nearer one, as which of the two a
    // real line follows depends on its elements.
    EXPECT_NEAR(std::min(std::abs(carried.FirstRoot + 0.37), std::abs(carried.SecondRoot + 0.37)), 0, 1e-12);
}

}  // namespace
}  // namespace kesta::test
