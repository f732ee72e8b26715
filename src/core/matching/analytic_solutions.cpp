/*
 * Turns the wanted matrices of a grid cell into the drifts and lens strengths of a thin-lens
 * module, and picks the best cell of a search. ComputeAnalyticSolutions first writes the phase
 * axes into the Twiss arrays, then for one cell after another has the wanted matrices built from
 * them, calls the solver of the kind and stores the result in the model. The solvers touch no
 * model: they take S and D and return a cell whose mark tells whether a module was found.
 * BestAnalyticSolution reads stored marks and mismatches, so the table must be filled before it
 * runs.
 */
#include "core/matching/analytic_solutions.h"

#include <cmath>

#include "base/numbers.h"
#include "core/optics/dispersion_invariant.h"

namespace kesta {
namespace {

using Mark = SolutionMark;

// Takes the cell by value, so the parameters found before a refusal travel on with its mark; those
// not reached stay 0.
AnalyticSolution Marked(AnalyticSolution cell, Mark mark)
{
    cell.Mark = mark;
    return cell;
}

/// Whether a module was found whose every number is finite: a divisor that is not 0 but too small for the
/// arithmetic gives infinities, which no lattice can hold.
bool IsFinite(const AnalyticSolution& cell)
{
    // Mismatch needs no test of its own, as an infinity or a NaN in it passes on to its square.
    bool finite = std::isfinite(cell.Length) && std::isfinite(cell.MismatchSquare);
    for (const double p : cell.Module) finite = finite && std::isfinite(p);
    return finite;
}

/// The root of a·x² + b·x + c = 0 with the discriminant q; `sign` +1 gives −(b + √q)/(2a).
double Root(double a, double b, double q, double sign)
{
    // Which root a sign picks depends on the sign of a. With a = 1, b = −5 and q = 1, sign +1
    // gives 2 and −1 gives 3; with a = −1 and b = 5 the two change places. The callers have
    // refused q < 0 and a = 0 beforehand.
    return (-0.5 * b) / a - (0.5 * sign * std::sqrt(q)) / a;
}

}  // namespace

AnalyticSolution SolveDoubletCell(const WantedMatrices& w)
{
    const Matrix2& S = w.S;
    const Matrix2& D = w.D;
    AnalyticSolution cell;
    // S21 = s3·g2·g4, D21 = g2 + g4, S11 = 1 + s5·S21, S22 = 1 + s1·S21, D11 + D22 = D21·L.
    if (S(2, 1) == 0 || D(2, 1) == 0) return Marked(cell, Mark::ZeroDivisor);
    // Example: s1 = 1, g2 = 1, s3 = 2, g4 = −0.5, s5 = 1 has S21 = −1, S11 = S22 = 0, D21 = 0.5,
    // D11 = 2.5 and D22 = −0.5. Back come s1 = s5 = (0 − 1)/(−1) = 1, length = 2/0.5 = 4 and s3 =
    // 2.
    const double s1 = (S(2, 2) - 1) / S(2, 1);
    const double s5 = (S(1, 1) - 1) / S(2, 1);
    const double length = (D(1, 1) + D(2, 2)) / D(2, 1);
    const double s3 = length - s1 - s5;
    cell.Length = length;
    cell.Module[0] = s1;
    cell.Module[2] = s3;
    cell.Module[4] = s5;
    if (s3 == 0) return Marked(cell, Mark::ZeroDivisor);

    // g2 and g4 are the roots of g² − D21·g + S21/s3 = 0; D11 = s3·g2 + s5·D21 tells which is g2.
    const double q = Square(D(2, 1)) - 4 * S(2, 1) / s3;
    if (q < 0) return Marked(cell, Mark::Imaginary);
    // In the example q = 0.25 + 2 = 2.25, so the roots are 1 and −0.5, and g2Wanted = (2.5 −
    // 0.5)/2 = 1 picks the larger. Taking the other root as the remainder keeps g2 + g4 = D21.
    const double larger = D(2, 1) / 2 + std::sqrt(q) / 2;
    const double smaller = D(2, 1) - larger;
    const double g2Wanted = (D(1, 1) - s5 * D(2, 1)) / s3;
    const double g2 = std::abs(larger - g2Wanted) <= std::abs(smaller - g2Wanted) ? larger : smaller;
    cell.Module[1] = g2;
    cell.Module[3] = D(2, 1) - g2;
    if (s1 < 0 || s3 < 0 || s5 < 0) return Marked(cell, Mark::NegativeDrift);

    // M/S21² = D12 − s1·D11 − s5·D22 + s1·s5·D21, which vanishes when the phases suit the module.
    const double m = Square(S(2, 1)) * D(1, 2) - (S(2, 2) - 1) * D(1, 1) * S(2, 1) - (S(1, 1) - 1) * D(2, 2) * S(2, 1) +
                     (S(2, 2) - 1) * D(2, 1) * (S(1, 1) - 1);
    // m carries the factor S21², which weights the mismatch: for the same error in D12, a cell
    // with twice the S21 has four times the m.
    cell.Mismatch = 100 * m;
    cell.MismatchSquare = Square(100 * m);
    return Marked(cell, Mark::Valid);
}

// Rests on D12 = s2·s4·g3, S12 = s2 + s4, S11 = 1 + g1·D12 and S22 = 1 + g5·D12: the outer lenses
// come first, then the middle lens from what they leave of D21, and the drifts last. The two exact
// solvers end in these same formulas once their outer elements are taken off.
AnalyticSolution SolveTripletACell(const WantedMatrices& w)
{
    const Matrix2& S = w.S;
    const Matrix2& D = w.D;
    AnalyticSolution cell;
    if (D(1, 2) == 0) return Marked(cell, Mark::ZeroDivisor);
    const double g1 = (S(1, 1) - 1) / D(1, 2);
    const double g5 = (S(2, 2) - 1) / D(1, 2);
    // Example: g1 = g5 = 0.5, s2 = 1, g3 = −1, s4 = 2 has D12 = −2 and D21 = −0.5, so g3 = −0.5 −
    // 0.5 − 0.5 + 0.5 = −1.
    const double g3 = D(2, 1) - g1 - g5 - g1 * g5 * D(1, 2);
    cell.Module[0] = g1;
    cell.Module[2] = g3;
    cell.Module[4] = g5;
    if (g3 == 0) return Marked(cell, Mark::ZeroDivisor);

    // From D22 = g5·S12 + s2·g3 and D11 = g1·S12 + s4·g3.
    const double s2 = (D(2, 2) - g5 * S(1, 2)) / g3;
    const double s4 = (D(1, 1) - g1 * S(1, 2)) / g3;
    cell.Module[1] = s2;
    cell.Module[3] = s4;
    cell.Length = s2 + s4;
    if (s2 < 0 || s4 < 0) return Marked(cell, Mark::NegativeDrift);

    // D12² times the difference between the S21 that the module has, g5·g3·s4 + g1·g3·s2 +
    // g1·g5·S12, and the wanted one. S21 is the condition that the steps above leave unused.
    const double m = (S(2, 2) - 1) * (D(1, 1) * D(1, 2) - S(1, 2) * S(1, 1) + S(1, 2)) +
                     (S(1, 1) - 1) * (D(2, 2) * D(1, 2) - S(1, 2) * S(2, 2) + S(1, 2)) +
                     (S(1, 1) - 1) * (S(2, 2) - 1) * S(1, 2) - Square(D(1, 2)) * S(2, 1);
    cell.Mismatch = 100 * m;
    cell.MismatchSquare = Square(100 * m);
    return Marked(cell, Mark::Valid);
}

// Takes s1 and s7 off the ends of the wanted matrices and solves the rest, g2 s3 g4 s5 g6, as a
// triplet A. The condition that is left there as a mismatch becomes the quadratic for s7 here, so
// Mismatch stays 0.
AnalyticSolution SolveExactTripletCell(const WantedMatrices& w, double s1, double rootSign)
{
    const Matrix2& S = w.S;
    const Matrix2& D = w.D;
    AnalyticSolution cell;
    // Stored before any check, because ColumnAxisValue labels the column from this entry even when
    // the cell is refused.
    cell.Module[0] = s1;
    // Taking off s1 changes the second column: p3 and p1 are the even and odd parts of R12 without
    // it, −p4 and −p2 those of R22.
    const double p1 = D(1, 2) - s1 * D(1, 1);
    const double p2 = s1 * D(2, 1) - D(2, 2);
    const double p3 = S(1, 2) - s1 * S(1, 1);
    const double p4 = s1 * S(2, 1) - S(2, 2);
    const double p5 = S(2, 2) - s1 * S(2, 1) - 1;
    const double p6 = S(1, 1) - 1;

    const double a = D(2, 1) * p5 * p2 - S(2, 1) * p5 * p4;
    const double b =
        S(2, 1) * p1 * p2 + D(2, 1) * p5 * p1 - D(1, 1) * p5 * p2 + p5 * p4 * p6 + p6 * Square(p2) - S(2, 1) * p5 * p3;
    const double c = S(2, 1) * Square(p1) - D(1, 1) * p5 * p1 + p6 * p5 * p3 + p1 * p2 * p6;
    const double q = Square(b) - 4 * a * c;
    if (q < 0) return Marked(cell, Mark::Imaginary);
    if (a == 0) return Marked(cell, Mark::ZeroDivisor);

    const double s7 = Root(a, b, q, rootSign);
    cell.Module[6] = s7;
    // The negated test refuses a NaN as well. A last drift of 0 is refused too, while s3 and s5
    // may be 0.
    if (!(s7 > 0)) return Marked(cell, Mark::NegativeDrift);

    // S12 and D12 of the inner triplet; q2 plays the part that D12 has in SolveTripletACell, the
    // divisor of both outer lenses.
    const double q1 = s7 * p4 + p3;
    const double q2 = s7 * p2 + p1;
    if (q2 == 0) return Marked(cell, Mark::ZeroDivisor);
    const double g2 = (p6 - s7 * S(2, 1)) / q2;
    const double g6 = p5 / q2;
    const double g4 = D(2, 1) - g2 - g6 - g2 * g6 * q2;
    cell.Module[1] = g2;
    cell.Module[3] = g4;
    cell.Module[5] = g6;
    if (g4 == 0) return Marked(cell, Mark::ZeroDivisor);

    const double s3 = -(g6 * q1 + p2) / g4;
    const double s5 = (D(1, 1) - s7 * D(2, 1) - g2 * q1) / g4;
    cell.Module[2] = s3;
    cell.Module[4] = s5;
    cell.Length = s1 + s3 + s5 + s7;
    if (s3 < 0 || s5 < 0) return Marked(cell, Mark::Imaginary);
    return Marked(cell, Mark::Valid);
}

// Here g1 and s2 both come off the entry side, and g3 s4 g5 s6 g7 remains as a triplet A.
AnalyticSolution SolveExactQuadrupletCell(const WantedMatrices& w, double g1, double rootSign)
{
    const Matrix2& S = w.S;
    const Matrix2& D = w.D;
    AnalyticSolution cell;
    cell.Module[0] = g1;
    // Taking off g1 changes the first column: p3 and p4 are the even and odd parts of R11 without
    // it, p1 and p2 those of R21. As g1 is itself odd, it mixes S with D, as in S11 − g1·D12.
    const double p1 = S(2, 1) - g1 * D(2, 2);
    const double p2 = D(2, 1) - g1 * S(2, 2);
    const double p3 = S(1, 1) - g1 * D(1, 2);
    const double p4 = D(1, 1) - g1 * S(1, 2);
    const double p5 = S(2, 2) - 1;
    const double p6 = p3 - 1;
    const double p7 = p4 * D(1, 2) - p6 * S(1, 2);
    const double p8 = Square(p4) - Square(p3) + p3;

    // The triplet A mismatch of the remaining five elements, set to zero and ordered by powers of
    // s2.
    const double a = Square(p4) * p1 - p8 * p1 - p6 * p2 * p4;
    const double b = p5 * p8 + p1 * p7 + p6 * D(1, 2) * p2 + p6 * D(2, 2) * p4 - 2 * p4 * D(1, 2) * p1;
    const double c = Square(D(1, 2)) * p1 - p5 * p7 - p6 * D(2, 2) * D(1, 2);
    const double q = Square(b) - 4 * a * c;
    if (q < 0) return Marked(cell, Mark::Imaginary);
    if (a == 0) return Marked(cell, Mark::ZeroDivisor);

    const double s2 = Root(a, b, q, rootSign);
    cell.Module[1] = s2;
    if (!(s2 > 0)) return Marked(cell, Mark::NegativeDrift);

    const double p9 = S(1, 2) - s2 * p3;
    const double p10 = D(1, 2) - s2 * p4;
    if (p10 == 0) return Marked(cell, Mark::ZeroDivisor);
    const double g3 = p6 / p10;
    const double g7 = (p5 - s2 * p1) / p10;
    const double g5 = p2 - g7 - g3 - g7 * g3 * p10;
    cell.Module[2] = g3;
    cell.Module[4] = g5;
    cell.Module[6] = g7;
    if (g5 == 0) return Marked(cell, Mark::ZeroDivisor);

    const double s4 = (D(2, 2) - s2 * p2 - g7 * p9) / g5;
    const double s6 = (p4 - g3 * p9) / g5;
    cell.Module[3] = s4;
    cell.Module[5] = s6;
    if (s4 < 0 || s6 < 0) return Marked(cell, Mark::Imaginary);
    cell.Length = s2 + s4 + s6;
    return Marked(cell, Mark::Valid);
}

void ComputeAnalyticSolutions(Model& model, MultipletKind kind)
{
    const AnalyticBoundaryConditions c = GetAnalyticBoundaryConditions(model);
    const AnalyticSolutionTable table = SolutionTableOf(kind);
    Twiss& t = model.Twiss;
    const auto axis = [](int index) { return 200 + index; };

    // The axes: the phase advance of each column and row.
    const double dispersionPhaseX = AnalyticMatchPlaneTerms(t, Plane::Horizontal, AnalyticEntrySlot, AnalyticExitSlot);
    const double dispersionPhaseZ = AnalyticMatchPlaneTerms(t, Plane::Vertical, AnalyticEntrySlot, AnalyticExitSlot);
    for (int j = 1; j <= table.Columns; ++j) {
        // The axes must stand before the cells are computed, because ComputeWantedMatrices reads
        // the phases back from these slots. A minimum of 0.8 with a step of 0.1 scans 0.8 to 1.6
        // rad.
        t.MuX[axis(j)] = IsPhaseSearch(kind) ? c.MinMuX + (j - 1) * c.StepMuX : dispersionPhaseX;
    }
    for (int i = 1; i <= table.Rows; ++i) {
        t.MuZ[axis(i)] = MatchesBothDispersions(kind) ? dispersionPhaseZ : c.MinMuZ + (i - 1) * c.StepMuZ;
    }

    for (int j = 1; j <= table.Columns; ++j) {
        const double first = StartsWithDrift(kind) ? c.MinS1 + (j - 1) * c.StepS1 : c.MinG1 + (j - 1) * c.StepG1;
        for (int i = 1; i <= table.Rows; ++i) {
            const int slot = table.Slot(j, i);
            const WantedMatrices w = ComputeWantedMatrices(model, slot, j, i);
            // Row 1 takes the root for +1 and row 2 that for −1. Triplet B and quadruplet A, whose
            // rows scan the vertical phase, use the +1 root throughout.
            const double rootSign = MatchesBothDispersions(kind) && i == 2 ? -1 : 1;
            AnalyticSolution cell;
            switch (kind) {
                case MultipletKind::Doublet: cell = SolveDoubletCell(w); break;
                case MultipletKind::TripletA: cell = SolveTripletACell(w); break;
                case MultipletKind::TripletB:
                case MultipletKind::TripletC: cell = SolveExactTripletCell(w, first, rootSign); break;
                case MultipletKind::QuadrupletA:
                case MultipletKind::QuadrupletB: cell = SolveExactQuadrupletCell(w, first, rootSign); break;
            }
            // A NaN or a positive infinity passes tests such as s3 < 0 in the solvers, so the
            // finished cell is checked once more.
            if (cell.Mark == SolutionMark::Valid && !IsFinite(cell)) cell.Mark = SolutionMark::ZeroDivisor;
            // ComputeWantedMatrices has already put the wanted matrices into this slot. The
            // solver's cell carries only default ones, which PutAnalyticSolution would write over
            // them.
            const AnalyticSolution stored = GetAnalyticSolution(model, kind, slot);
            cell.WantedH = stored.WantedH;
            cell.WantedZ = stored.WantedZ;
            PutAnalyticSolution(model, kind, slot, cell);
        }
    }
}

int BestAnalyticSolution(const Model& model)
{
    // A square of 10⁶ stands for |M| = 10.
    double best = 1e6;
    int bestSlot = AnalyticSolutionTable::FirstSlot;
    // Both searches have nine rows, so the doublet's last slot, 200 + 9·8 + 9 = 281, ends the
    // table of triplet A too.
    for (int slot = AnalyticSolutionTable::FirstSlot + 1; slot <= SolutionTableOf(MultipletKind::Doublet).LastSlot();
         ++slot) {
        // A cell whose solver gave up early has a mismatch of 0 and would beat real modules
        // without this test.
        if (SolutionMarkAt(model, slot) != SolutionMark::Valid) continue;
        // both searches store their mismatch alike
        const double square = GetAnalyticSolution(model, MultipletKind::Doublet, slot).MismatchSquare;
        if (square < best) {
            best = square;
            bestSlot = slot;
        }
    }
    return bestSlot;
}

}  // namespace kesta
