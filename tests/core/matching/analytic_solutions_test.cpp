/*
 * Checks the search for thin-lens modules, the cell it picks as best, and the line built from a
 * cell. The usual path puts boundary conditions into a Model, lets ComputeAnalyticSolutions fill
 * the table of cells in that same Model, reads cells by slot, and has BuildThinLensModule turn one
 * of them into units with matrices and Twiss values. Conditions, table and module share the one
 * Model, so the conditions must be stored before the search and a cell before its module is built.
 * The helpers work out matrices, transported values and phases from the drifts and lenses
 * themselves, so that the expected results do not come from the search.
 */
#include "core/matching/analytic_solutions.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/matching/analytic_module.h"
#include "core/model/points.h"
#include "support/optics.h"

namespace kesta::test {
namespace {

using K = MultipletKind;

/// A plane's β, α, D, D'.
struct PlaneValues {
    double Beta, Alpha, D, DD;
};

/// The module's matrix in one plane, built from its drifts and lenses in beam order; `sign` −1 for the vertical.
Matrix2 ModuleMatrix(MultipletKind kind, const std::vector<double>& parameters, double sign)
{
    // The first element that the beam meets is the rightmost factor, hence the multiplication from
    // the left below. A drift of 1 followed by a lens of 0.3 gives the rows (1, 1) and (0.3, 1.3).
    Matrix2 m = Matrix2::Identity();
    for (std::size_t p = 0; p < parameters.size(); ++p) {
        Matrix2 element = Matrix2::Identity();
        // Drifts and lenses alternate, so the parity of the index and the kind of the first
        // element decide what a parameter is. A drift fills R12 and is the same in both planes; a
        // lens fills R21 and changes sign in the vertical plane.
        const bool drift = (p % 2 == 0) == StartsWithDrift(kind);
        (drift ? element(1, 2) : element(2, 1)) = drift ? parameters[p] : sign * parameters[p];
        m = element * m;
    }
    return m;
}

// Transports the Twiss values with the usual quadratic form and the dispersion linearly. There is
// no source term for the dispersion because a module holds only drifts and lenses, no bends. The
// determinant of r must be 1, which the products of ModuleMatrix keep. A drift of 1 m takes β =
// 12, α = -0.8 to 12 + 1.6 + 1.64/12 ≈ 13.74, and D = 1.3, D' = 0.15 to D = 1.45.
PlaneValues Carry(const Matrix2& r, const PlaneValues& v)
{
    // From the identity βγ − α² = 1; β must not be zero.
    const double gamma = (1 + v.Alpha * v.Alpha) / v.Beta;
    return {r(1, 1) * r(1, 1) * v.Beta - 2 * r(1, 1) * r(1, 2) * v.Alpha + r(1, 2) * r(1, 2) * gamma,
            -r(1, 1) * r(2, 1) * v.Beta + (r(1, 1) * r(2, 2) + r(1, 2) * r(2, 1)) * v.Alpha - r(1, 2) * r(2, 2) * gamma,
            r(1, 1) * v.D + r(1, 2) * v.DD, r(2, 1) * v.D + r(2, 2) * v.DD};
}

/// The betatron phase of a matrix from the values before it, in [0, 2π).
double Phase(const Matrix2& r, const PlaneValues& v)
{
    // The two arguments are √(β1β2)·sin μ and √(β1β2)·cos μ. Their common factor cancels, so β
    // after the matrix is not needed, and atan2 finds the quadrant that an arcsine of R12 alone
    // would leave open.
    const double mu = std::atan2(r(1, 2), v.Beta * r(1, 1) - v.Alpha * r(1, 2));
    return mu < 0 ? mu + TwoPi : mu;
}

/// Boundary conditions that a known module meets: its own exit values, with its own phase advances as the first
/// values of the grid and its first parameter as the first s1 or g1.
AnalyticBoundaryConditions ConditionsOfModule(MultipletKind kind, const std::vector<double>& module)
{
    // Arbitrary entry values, with different signs of α and D' in the two planes so that a mix-up
    // of planes shows.
    const PlaneValues x{12, -0.8, 1.3, 0.15}, z{4, 0.5, 0.6, -0.08};
    const Matrix2 h = ModuleMatrix(kind, module, 1);
    const Matrix2 v = ModuleMatrix(kind, module, -1);
    const PlaneValues x2 = Carry(h, x), z2 = Carry(v, z);
    // The kinds that scan the phases get zero dispersion at both ends, and the vertical dispersion
    // is set only for kinds that match it too. Entry and exit are switched together, so the two
    // ends stay consistent.
    const bool dispersion = !IsPhaseSearch(kind);
    const bool dispersionZ = MatchesBothDispersions(kind);
    // Only the minimum of each axis matters to the caller, which looks at the first column and row
    // alone; the steps merely give the rest of the grid distinct values.
    return {.Entry = {.BetaX = x.Beta,
                      .AlphaX = x.Alpha,
                      .BetaZ = z.Beta,
                      .AlphaZ = z.Alpha,
                      .Dx = dispersion ? x.D : 0,
                      .DDx = dispersion ? x.DD : 0,
                      .Dz = dispersionZ ? z.D : 0,
                      .DDz = dispersionZ ? z.DD : 0},
            .Exit = {.BetaX = x2.Beta,
                     .AlphaX = x2.Alpha,
                     .BetaZ = z2.Beta,
                     .AlphaZ = z2.Alpha,
                     .Dx = dispersion ? x2.D : 0,
                     .DDx = dispersion ? x2.DD : 0,
                     .Dz = dispersionZ ? z2.D : 0,
                     .DDz = dispersionZ ? z2.DD : 0},
            .MinMuX = Phase(h, x),
            .StepMuX = 0.1,
            .MinMuZ = Phase(v, z),
            .StepMuZ = 0.1,
            .MinS1 = StartsWithDrift(kind) ? module[0] : 0,
            .StepS1 = 0.5,
            .MinG1 = StartsWithDrift(kind) ? 0 : module[0],
            .StepG1 = 0.05};
}

// A round trip: the exit values are calculated from a chosen module, the search runs on them, and
// the cell in the first column and row must give the module back.
TEST(AnalyticSolutions, KnownModulesComeBackFromTheirOwnPhases)
{
    using M = SolutionMark;
    // The module lists its parameters in beam order, drifts and lens strengths in turn; mark is
    // what the search has to say about it.
    struct Case {
        MultipletKind kind;
        std::vector<double> module;
        SolutionMark mark;
    };
    // Each refused module differs from a valid one above it by the sign of a drift, and in one
    // case by its length too. Which mark it gets depends on the kind and on the drift that is
    // negative.
    const Case cases[] = {
        {K::Doublet, {1, 0.3, 2, -0.25, 3}, M::Valid},
        {K::Doublet, {1, -0.3, 2, 0.25, 3}, M::Valid},  // the smaller root is g2
        {K::TripletA, {0.1, 2, -0.3, 3, 0.15}, M::Valid},
        {K::TripletB, {1, 0.2, 2, -0.3, 1.5, 0.25, 3}, M::Valid},
        {K::TripletC, {1, 0.2, 2, -0.3, 1.5, 0.25, 3}, M::Valid},
        {K::QuadrupletA, {0.1, 2, -0.25, 1.5, 0.3, 2.5, -0.15}, M::Valid},
        {K::QuadrupletB, {0.1, 2, -0.25, 1.5, 0.3, 2.5, -0.15}, M::Valid},
        // Modules with a drift of negative length are found, and refused.
        {K::Doublet, {1, 0.3, -0.5, -0.25, 3}, M::NegativeDrift},
        {K::TripletA, {0.1, 2, -0.3, -1, 0.15}, M::NegativeDrift},
        {K::TripletC, {1, 0.2, -0.5, -0.3, 1.5, 0.25, 3}, M::Imaginary},    // an inner drift
        {K::TripletC, {1, 0.2, 2, -0.3, 1.5, 0.25, -1}, M::NegativeDrift},  // the root
        {K::QuadrupletB, {0.1, 2, -0.25, 1.5, 0.3, -2.5, -0.15}, M::Imaginary},
        {K::QuadrupletB, {0.1, -2, -0.25, 1.5, 0.3, 2.5, -0.15}, M::NegativeDrift},
    };
    for (const Case& c : cases) {
        // The remainder keeps the index in range: a module of seven parameters shows its last one,
        // a module of five shows parameter 1 a second time.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << c.module[1] << " "
                                        << c.module[6 % c.module.size()]);
        Model model;
        PutAnalyticBoundaryConditions(model, ConditionsOfModule(c.kind, c.module));
        ComputeAnalyticSolutions(model, c.kind);

        // In the first column and row; of the two roots, the one that the module belongs to. A refused module
        // stops where its fault shows, and has the parameters up to there.
        std::vector<AnalyticSolution> found;
        for (const int slot : {201, 202}) {
            // With both dispersions matched a column holds just two cells, one for each root, so
            // 201 and 202 share their first parameter. For the other kinds 202 is the next row of
            // the grid and has nothing to do with this module.
            if (slot == 202 && !MatchesBothDispersions(c.kind)) continue;
            const AnalyticSolution cell = GetAnalyticSolution(model, c.kind, slot);
            bool same = cell.Mark == c.mark;
            for (std::size_t p = 0; p < c.module.size(); ++p) {
                // A zero stands for a parameter that the search did not reach, so it counts as
                // agreeing. The tolerance is loose because this only picks the root; the valid
                // cells are held to 1e-9 below.
                same = same && (cell.Module[p] == 0 || std::abs(cell.Module[p] - c.module[p]) < 1e-6);
            }
            if (same) found.push_back(cell);
        }
        // Exactly one: none means that the module was lost or marked otherwise, two that the roots
        // cannot be told apart. It also guards the call of front() below.
        ASSERT_EQ(found.size(), 1u);
        const AnalyticSolution& cell = found.front();
        // A refused cell may be incomplete, so its length and later parameters are not compared.
        if (c.mark != M::Valid) continue;
        double length = 0;
        for (std::size_t p = 0; p < c.module.size(); ++p) {
            EXPECT_NEAR(cell.Module[p], c.module[p], 1e-9) << p;
            // Only drifts add length; the first doublet gives 1 + 2 + 3 = 6.
            if ((p % 2 == 0) == StartsWithDrift(c.kind)) length += c.module[p];
        }
        EXPECT_NEAR(cell.Length, length, 1e-9);
        if (IsPhaseSearch(c.kind)) {
            // The module meets its own exit values at its own phases, so nothing but rounding may
            // remain as mismatch.
            EXPECT_NEAR(cell.Mismatch, 0, 1e-9);
        }
    }
}

/// For each slope that the exit may take in each plane whose dispersion is matched, the boundary conditions of the
/// kind's defaults with that slope.
std::vector<AnalyticBoundaryConditions> DefaultsWithEachSlope(MultipletKind kind)
{
    // The list grows plane by plane: one set of conditions, up to two after the horizontal plane,
    // and up to four when the vertical dispersion is matched as well.
    std::vector<AnalyticBoundaryConditions> all{DefaultAnalyticBoundaryConditions(kind)};
    std::vector<Plane> planes{Plane::Horizontal};
    if (MatchesBothDispersions(kind)) planes.push_back(Plane::Vertical);
    for (const Plane plane : planes) {
        std::vector<AnalyticBoundaryConditions> next;
        for (AnalyticBoundaryConditions c : all) {
            // Taken before the loop changes c, so both slopes belong to the same wanted
            // dispersion. The second pass simply overwrites the slope that the first one set.
            const ExitSlopeChoice choice = ExitDispersionSlopes(c, plane);
            for (const double slope : {choice.FirstRoot, choice.SecondRoot}) {
                // The dispersion is written back with the slope because ExitDispersionSlopes may
                // have replaced one that was too large. In that case there is a single slope, and
                // the break avoids adding a second set.
                SetExitDispersion(c, plane, choice.Dispersion, slope);
                next.push_back(c);
                if (choice.DispersionTooLarge) break;
            }
        }
        all = next;
    }
    return all;
}

// Takes the reverse way to the round trip above: from the cells of a page to built lines, whose
// optics at the exit are compared with the wanted values.
TEST(AnalyticSolutions, EveryValidCellOfTheExactDefaultPagesBuildsAModuleThatReachesTheWantedExit)
{
    for (const MultipletKind kind : {K::TripletB, K::TripletC, K::QuadrupletA, K::QuadrupletB}) {
        // Counted over all slope choices of a kind. Without the final check a search that found
        // nothing would pass, as the loop body would never get beyond the mark.
        int valid = 0;  // a page may hold none, but each kind's defaults give some
        for (const AnalyticBoundaryConditions& conditions : DefaultsWithEachSlope(kind)) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(kind) << " " << conditions.Exit.DDx << " " << conditions.Exit.DDz);
            Model model;
            PutAnalyticBoundaryConditions(model, conditions);
            ComputeAnalyticSolutions(model, kind);
            const AnalyticSolutionTable table = SolutionTableOf(kind);
            for (int slot = table.FirstSlot; slot <= table.LastSlot(); ++slot) {
                const AnalyticSolution cell = GetAnalyticSolution(model, kind, slot);
                if (cell.Mark != SolutionMark::Valid) continue;
                ++valid;
                BuildThinLensModule(model, kind, slot);
                // A reference, so that it shows the new optics after ComputeLineOptics below.
                const Twiss& t = model.Twiss;
                const int exit = model.Lattice.EndSlot();
                // Two slots behind the exit, past a blank one, the module carries the wanted
                // values as a point of their own. With seven units the exit is slot 8 and the
                // wanted point slot 10.
                const int wanted = exit + 2;
                double drifts = 0;
                // Runs over the lenses too, so the length stored at the exit must be the sum over
                // all units.
                for (int k = 1; k < exit; ++k) drifts += model.Lattice.UnitLength[k];
                EXPECT_NEAR(model.Lattice.UnitLength[exit], drifts, 1e-12) << slot;
                for (const auto* array : {&t.BetaX, &t.AlphaX, &t.BetaZ, &t.AlphaZ, &t.Dx, &t.DDx}) {
                    EXPECT_NEAR((*array)[exit], (*array)[wanted], 1e-6) << slot;
                }
                if (MatchesBothDispersions(kind)) {
                    EXPECT_NEAR(t.Dz[exit], t.Dz[wanted], 1e-6) << slot;
                    EXPECT_NEAR(t.DDz[exit], t.DDz[wanted], 1e-6) << slot;
                }
                // The line window, which studies the module from its start values, reaches the same exit.
                const TwissPoint reached = GetTwissPoint(t, exit);
                ComputeLineOptics(model);
                EXPECT_LT(TwissPointMismatch(GetTwissPoint(t, exit), reached), 1e-12) << slot;
                // The loop goes on reading cells from this same model, so neither building a
                // module nor computing its optics may disturb the table.
                EXPECT_EQ(GetAnalyticSolution(model, kind, slot), cell);  // the table outlives the module
            }
        }
        EXPECT_GT(valid, 0) << static_cast<int>(kind);
    }
}

/// Quadruplet B's example values hold modules only where the vertical exit slope takes its second root and the
/// horizontal one its first: with the slopes that the dialogs preset its page is empty. The lengths are those of the
/// modules that a Newton search on the six matrix conditions finds for g1 = 0, 0.02, 0.04 and 0.06 1/m.
TEST(AnalyticSolutions, TheQuadrupletBExamplesHoldModulesOnlyWithTheSecondVerticalSlope)
{
    // The flags choose the second root of the exit slope in each plane; modules lists the valid
    // cells expected, in slot order.
    struct Case {
        bool secondX, secondZ;
        std::vector<std::pair<int, double>> modules;  // slot, length [m]
    };
    // All expected slots are odd: with two cells to a column, 211, 213, 215 and 217 are the first
    // cells of columns 6 to 9.
    const Case cases[] = {
        {false, false, {}},
        {false, true, {{211, 50.694932425766}, {213, 66.612536289766}, {215, 68.125516333125}, {217, 64.534663144970}}},
        {true, false, {}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.secondX << c.secondZ);
        AnalyticBoundaryConditions conditions = DefaultAnalyticBoundaryConditions(K::QuadrupletB);
        for (const auto& [plane, second] : {std::pair{Plane::Horizontal, c.secondX}, {Plane::Vertical, c.secondZ}}) {
            const ExitSlopeChoice choice = ExitDispersionSlopes(conditions, plane);
            // With a dispersion that is too large there would be only one slope, and the choice
            // between first and second root would mean nothing.
            ASSERT_FALSE(choice.DispersionTooLarge);
            SetExitDispersion(conditions, plane, choice.Dispersion, second ? choice.SecondRoot : choice.FirstRoot);
        }
        Model model;
        PutAnalyticBoundaryConditions(model, conditions);
        ComputeAnalyticSolutions(model, K::QuadrupletB);
        std::vector<std::pair<int, double>> found;
        for (int slot = 201; slot <= SolutionTableOf(K::QuadrupletB).LastSlot(); ++slot) {
            // A cell without a solution still needs a mark that says why; None would mean that the
            // search skipped it.
            EXPECT_NE(SolutionMarkAt(model, slot), SolutionMark::None) << slot;
            const AnalyticSolution cell = GetAnalyticSolution(model, K::QuadrupletB, slot);
            if (cell.Mark == SolutionMark::Valid) found.emplace_back(slot, cell.Length);
        }
        // Stops the case on a wrong count, so that the loop below never indexes past the expected
        // modules.
        ASSERT_EQ(found.size(), c.modules.size());
        for (std::size_t n = 0; n < found.size(); ++n) {
            EXPECT_EQ(found[n].first, c.modules[n].first);
            EXPECT_NEAR(found[n].second, c.modules[n].second, 1e-8) << found[n].first;
        }
    }
}

TEST(AnalyticSolutions, TheDoubletDefaultPageHasTenModulesAndPointsAtTheBest)
{
    Model model;
    PutAnalyticBoundaryConditions(model, DefaultAnalyticBoundaryConditions(K::Doublet));
    ComputeAnalyticSolutions(model, K::Doublet);
    int valid = 0;
    // The page is a square grid of 9 by 9 cells, 81 slots in all.
    for (int slot = 201; slot <= 281; ++slot) {
        valid += SolutionMarkAt(model, slot) == SolutionMark::Valid;
        EXPECT_NE(SolutionMarkAt(model, slot), SolutionMark::None) << slot;
    }
    EXPECT_EQ(valid, 10);
    const int best = BestAnalyticSolution(model);
    // The tolerance is half a unit of the fourth decimal, so the expected value is meant as
    // rounded to four places.
    EXPECT_NEAR(GetAnalyticSolution(model, K::Doublet, best).Mismatch, 0.1241, 0.00005);
    // Needed besides the mismatch, because BestAnalyticSolution also returns a slot, 201, when it
    // finds no candidate.
    EXPECT_EQ(SolutionMarkAt(model, best), SolutionMark::Valid);
}

// Inputs at which sines vanish or squares overflow. The search may refuse such cells, but it has
// to mark each one, and a cell marked valid must hold finite numbers.
TEST(AnalyticSolutions, DegenerateConditionsMarkEveryCellAndOfferOnlyFiniteModules)
{
    struct Case {
        const char* what;
        TwissPoint entry, exit;
        double minMu, stepMu;
    };
    const TwissPoint usual{
        .BetaX = 10, .AlphaX = 0.3, .BetaZ = 5, .AlphaZ = -0.2, .Dx = 1, .DDx = 0.1, .Dz = 0.5, .DDz = -0.05};
    TwissPoint huge = usual;
    // Still representable, as are products with the usual values; the square of 1e300 is not and
    // becomes infinite.
    huge.BetaX = huge.BetaZ = 1e300;
    TwissPoint tiny = usual;
    tiny.BetaX = tiny.BetaZ = 1e-300;
    // With phase and step 0 each phase on the grid is 0, and R12 vanishes exactly. Starting at 2π
    // in steps of π, the sine is only zero up to rounding, so divisions by it give huge numbers
    // instead of infinite ones.
    const Case cases[] = {
        {"the same values and no phase", usual, usual, 0, 0},
        {"a whole turn", usual, usual, TwoPi, Pi},
        {"huge betas", usual, huge, 0.5, 0.2},
        {"tiny betas", tiny, usual, 0.5, 0.2},
    };
    for (const MultipletKind kind : AllMultipletKinds) {
        for (const Case& c : cases) {
            Model model;
            AnalyticBoundaryConditions conditions = DefaultAnalyticBoundaryConditions(kind);
            conditions.Entry = c.entry;
            conditions.Exit = c.exit;
            conditions.MinMuX = conditions.MinMuZ = c.minMu;
            conditions.StepMuX = conditions.StepMuZ = c.stepMu;
            PutAnalyticBoundaryConditions(model, conditions);
            ComputeAnalyticSolutions(model, kind);
            const AnalyticSolutionTable table = SolutionTableOf(kind);
            for (int slot = table.FirstSlot; slot <= table.LastSlot(); ++slot) {
                const AnalyticSolution cell = GetAnalyticSolution(model, kind, slot);
                EXPECT_NE(cell.Mark, SolutionMark::None) << c.what << " " << slot;
                if (cell.Mark != SolutionMark::Valid) continue;
                EXPECT_TRUE(std::isfinite(cell.Length)) << c.what << " " << static_cast<int>(kind) << " " << slot;
                // Only the parameters that the kind uses; a search with five leaves the fields of
                // the sixth and seventh as they were.
                for (int p = 0; p < ModuleUnitCount(kind); ++p) {
                    EXPECT_TRUE(std::isfinite(cell.Module[p]))
                        << c.what << " " << static_cast<int>(kind) << " " << slot;
                }
            }
        }
    }
}

// Fills the table by hand, without a search, so that the choice of the best cell is tested alone.
TEST(AnalyticSolutions, TheBestCellIsTheFirstSmallestSquareAfterTheFirstSlot)
{
    struct Case {
        std::vector<std::pair<int, double>> valid;  // slot and square
        std::vector<int> otherMarks;                // slots marked "n" with a small square
        int best;
    };
    // The cells are stored in the order given. For the equal squares 230 goes in before 220, so
    // the expected 220 shows that slot order decides and not the order of storing.
    const Case cases[] = {
        {{}, {}, 201},                              // nothing valid
        {{{201, 0}, {240, 5}}, {}, 240},            // the first slot is no candidate
        {{{230, 4}, {220, 4}, {250, 4}}, {}, 220},  // equals: the first in slot order
        {{{209, 3}, {281, 2}}, {210}, 281},         // the last slot is one; other marks are not
        {{{230, 1e6}}, {}, 201},                    // not below 10⁶
    };
    for (const Case& c : cases) {
        Model model;
        for (const auto& [slot, square] : c.valid) {
            PutAnalyticSolution(model, K::Doublet, slot,
                                {.Mark = SolutionMark::Valid, .Mismatch = std::sqrt(square), .MismatchSquare = square});
        }
        for (const int slot : c.otherMarks) {
            PutAnalyticSolution(model, K::Doublet, slot, {.Mark = SolutionMark::NegativeDrift});
        }
        EXPECT_EQ(BestAnalyticSolution(model), c.best);
    }
    EXPECT_EQ(SolutionTableOf(K::Doublet).PageCellOfSlot(209), (PageCell{1, 2}));  // the top row of the grid
}

// Uses a cell written by hand that does not solve the conditions. What counts here is how its
// numbers are laid out as units, names, matrices and points.
TEST(ThinLensModule, IsALineOfItsKindsLayoutWithCompleteMatrices)
{
    struct Case {
        MultipletKind kind;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {K::Doublet, {"Drift s1", "Lens g2", "Drift s3", "Lens g4", "Drift s5", "Exit", "", "Wanted"}},
        {K::QuadrupletA,
         {"Lens g1", "Drift s2", "Lens g3", "Drift s4", "Lens g5", "Drift s6", "Lens g7", "Exit", "", "Wanted"}},
    };
    for (const Case& c : cases) {
        Model model;
        const AnalyticBoundaryConditions conditions = DefaultAnalyticBoundaryConditions(c.kind);
        PutAnalyticBoundaryConditions(model, conditions);
        AnalyticSolution cell{.Mark = SolutionMark::Valid, .Length = 6};
        // The same seven numbers serve both kinds. The doublet uses the first five, as drifts and
        // lenses in turn; the quadruplet starts with a lens, so each number there has the other
        // role.
        cell.Module = {1, 0.3, 2, -0.25, 3, 0.1, -0.2};
        PutAnalyticSolution(model, c.kind, 230, cell);
        BuildThinLensModule(model, c.kind, 230);

        const Lattice& l = model.Lattice;
        // The last three names belong to the exit, the blank slot and the wanted point, which are
        // not units: 8 names give 5 units, 10 give 7.
        const int count = static_cast<int>(c.names.size()) - 3;
        ASSERT_EQ(l.UnitCount, count);
        for (int k = 1; k <= static_cast<int>(c.names.size()); ++k) {
            EXPECT_EQ(l.UnitName[k].IsBlank() ? "" : l.UnitName[k].View(), c.names[k - 1]) << k;
        }
        for (int k = 1; k <= count; ++k) {
            const bool lens = l.Kind(k) == UnitKind::ThinQuadrupole;
            EXPECT_EQ(lens ? l.ThinQuadStrength[k] : l.UnitLength[k], cell.Module[k - 1]) << k;
            // A lens has its strength in R21, a drift its length in R12. Equality is exact because
            // the parameters are taken over without arithmetic.
            EXPECT_EQ(model.UnitMatrix[k](lens ? 2 : 1, lens ? 1 : 2), cell.Module[k - 1]) << k;
            if (lens) {
                EXPECT_EQ(model.UnitMatrix[k](4, 3), -cell.Module[k - 1]) << k;
            }
        }
        // This is the length stored in the cell. The doublet's drifts add up to 6 as well, but the
        // quadruplet's give 0.3 − 0.25 + 0.1 = 0.15, so a sum over the units would fail here.
        EXPECT_EQ(l.TotalLength(), 6);
        // Whole matrices, and the full product behind the end slot.
        for (const int slot : {1, 2, count + 2}) {
            // The diagonal beyond the two transverse planes; a matrix filled only in its plane
            // blocks would have zeros here.
            EXPECT_EQ(model.UnitMatrix[slot](5, 5), 1) << slot;
            EXPECT_EQ(model.UnitMatrix[slot](6, 6), 1) << slot;
        }
        const Matrix2 h =
            ModuleMatrix(c.kind, std::vector<double>(cell.Module.begin(), cell.Module.begin() + count), 1);
        // The end slot holds the product of the whole module, compared here with the one
        // multiplied by the helper in the horizontal plane.
        EXPECT_NEAR(model.UnitMatrix[count + 1](1, 2), h(1, 2), 1e-12);
        EXPECT_NEAR(model.UnitMatrix[count + 1](2, 1), h(2, 1), 1e-12);
        EXPECT_EQ(model.Start.TwissStartValues, conditions.Entry);
        // Building the module must leave the stored conditions readable, since they share the
        // model with it.
        EXPECT_EQ(GetAnalyticBoundaryConditions(model), conditions);
        EXPECT_EQ(model.Twiss.BetaX[count + 3], conditions.Exit.BetaX);
        EXPECT_EQ(model.Header.LatticeName, "TLModule");
        EXPECT_EQ(model.Header.MachineKind, "transfer line");
        EXPECT_TRUE(model.State.LatticeCheckedOk);
    }
}

}  // namespace
}  // namespace kesta::test
