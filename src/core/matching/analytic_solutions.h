// The modules of analytic matching in closed form. A lens of strength g is [[1, 0], [g, 1]] horizontally and
// [[1, 0], [−g, 1]] vertically; a drift of length s is [[1, s], [0, 1]] in both planes. Every solver works on the
// half-sums S and half-differences D of the wanted matrices of its cell.
//
// The doublet (s1 g2 s3 g4 s5) and triplet A (g1 s2 g3 s4 g5) have five parameters for six conditions: both phase
// advances are scanned, five conditions give the module and the sixth leaves a mismatch M, zero where the phases
// suit it. Triplets B and C (s1 g2 s3 g4 s5 g6 s7) and quadruplets A and B (g1 s2 g3 s4 g5 s6 g7) meet all six for
// each s1 or g1 of the grid: the horizontal phase advance (and for C and B the vertical one too) is that which the
// dispersion turns through, and a quadratic gives the last drift or the second one.
#pragma once

#include "core/matching/analytic_table.h"

namespace kesta {

/// The module of a doublet cell. Of the two roots for g2 it takes the one that the odd part of R11 asks for,
/// g2 = (D11 − s5·D21)/s3, so that a module whose lenses stand in either order comes back as it is.
AnalyticSolution SolveDoubletCell(const WantedMatrices& w);

AnalyticSolution SolveTripletACell(const WantedMatrices& w);

/// With the first drift s1 [m] given; `rootSign` +1 or −1 picks the root of the quadratic for s7.
AnalyticSolution SolveExactTripletCell(const WantedMatrices& w, double s1, double rootSign);

/// With the first lens g1 [1/m] given; `rootSign` picks the root for s2.
AnalyticSolution SolveExactQuadrupletCell(const WantedMatrices& w, double g1, double rootSign);

/// Lays out the kind's grid from the boundary conditions and computes and stores every one of its cells. Slots
/// beyond the grid keep what they hold.
void ComputeAnalyticSolutions(Model& model, MultipletKind kind);

/// The slot of the valid search cell with the smallest (100·M)², the first of equals. Slot 201 is the answer only
/// when no later cell has a square below 10⁶.
int BestAnalyticSolution(const Model& model);

}  // namespace kesta
