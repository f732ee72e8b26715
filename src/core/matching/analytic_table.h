// Analytic matching with a thin-lens multiplet keeps its inputs and its table of candidate modules in fixed slots of
// the per-unit arrays, far above the few units that a built module occupies: the boundary conditions in slots 100
// to 102, one solution cell in each of slots 201 to 281.
//
// A command of the mode runs a kind thus:
//   1. On the kind's first run, `ClearUnitsFrom`(model, 1) and `PutAnalyticBoundaryConditions` of
//      `DefaultAnalyticBoundaryConditions`(kind); later runs keep what the last one left.
//   2. The dialog edits `GetAnalyticBoundaryConditions`(model) and puts it back; where the dispersion is matched,
//      `ExitDispersionSlopes` offers the exit slopes that keep the entry's invariant.
//   3. `ComputeAnalyticSolutions`(model, kind) fills every cell of the kind's grid; for the two searches
//      `BestAnalyticSolution` names the slot whose `PageCellOfSlot` takes the cursor.
//   4. A double-click on page row r, column c: `SolutionTableOf`(kind).SlotOfPageCell(r, c) gives the slot, if the
//      cell is one of the grid; `SolutionMarkAt` tells whether it holds a module, and `BuildThinLensModule` makes it
//      the lattice.
// A page paints cell (column j, row i) at `PageCellOf`(j, i) from `GetAnalyticSolution` of its slot, and the labels
// of its axes from `ColumnAxisValue` and `RowPhase`.
#pragma once

#include <array>
#include <optional>

#include "base/matrix.h"
#include "core/model/model.h"

namespace kesta {

/// The six modules, in the order of the menu.
enum class MultipletKind { Doublet = 1, TripletA, TripletB, TripletC, QuadrupletA, QuadrupletB };

inline constexpr MultipletKind AllMultipletKinds[] = {MultipletKind::Doublet,     MultipletKind::TripletA,
                                                      MultipletKind::TripletB,    MultipletKind::TripletC,
                                                      MultipletKind::QuadrupletA, MultipletKind::QuadrupletB};

/// Whether the module begins with a drift (s1 g2 s3 ...) rather than with a lens (g1 s2 g3 ...).
constexpr bool StartsWithDrift(MultipletKind kind)
{
    return kind == MultipletKind::Doublet || kind == MultipletKind::TripletB || kind == MultipletKind::TripletC;
}

/// The doublet and triplet A scan both phase advances and leave a mismatch; the others are exact.
constexpr bool IsPhaseSearch(MultipletKind kind)
{
    return kind == MultipletKind::Doublet || kind == MultipletKind::TripletA;
}

/// Triplet C and quadruplet B match the dispersion of both planes: their rows are the two roots of a quadratic.
constexpr bool MatchesBothDispersions(MultipletKind kind)
{
    return kind == MultipletKind::TripletC || kind == MultipletKind::QuadrupletB;
}

/// Triplet B and quadruplet A match the horizontal dispersion only.
constexpr bool MatchesHorizontalDispersion(MultipletKind kind)
{
    return kind == MultipletKind::TripletB || kind == MultipletKind::QuadrupletA;
}

/// Drifts and lenses of the built module: 5 or 7.
constexpr int ModuleUnitCount(MultipletKind kind)
{
    return IsPhaseSearch(kind) ? 5 : 7;
}

inline constexpr int AnalyticStepSlot = 100;   ///< the steps of the grids
inline constexpr int AnalyticEntrySlot = 101;  ///< the entry values and the minima of the grids
inline constexpr int AnalyticExitSlot = 102;   ///< the wanted exit values

/// What a module is asked to do, and the grid over which it is looked for.
struct AnalyticBoundaryConditions {
    TwissPoint Entry;
    TwissPoint Exit;
    double MinMuX = 0, StepMuX = 0;  ///< horizontal phase advance [rad], the searches only
    double MinMuZ = 0, StepMuZ = 0;  ///< vertical phase advance [rad], all but triplet C and quadruplet B
    double MinS1 = 0, StepS1 = 0;    ///< the first drift [m], triplets B and C
    double MinG1 = 0, StepG1 = 0;    ///< the first lens [1/m], quadruplets A and B

    bool operator==(const AnalyticBoundaryConditions&) const = default;
};

AnalyticBoundaryConditions GetAnalyticBoundaryConditions(const Model& model);
void PutAnalyticBoundaryConditions(Model& model, const AnalyticBoundaryConditions& conditions);

/// What a kind offers on its first run. The exact kinds' exit slopes of the dispersion are placeholders, which the
/// dialog replaces by a slope that keeps the entry's invariant.
AnalyticBoundaryConditions DefaultAnalyticBoundaryConditions(MultipletKind kind);

/// The slopes of the dispersion at the exit that give it the entry's invariant, for the exit dispersion given. If
/// that dispersion is too large for the invariant, the largest possible one replaces it, with its single slope.
struct ExitSlopeChoice {
    bool DispersionTooLarge = false;
    double Dispersion = 0;                 ///< [m], the exit dispersion to use
    double FirstRoot = 0, SecondRoot = 0;  ///< the two slopes; equal when the dispersion was too large
};

ExitSlopeChoice ExitDispersionSlopes(const AnalyticBoundaryConditions& conditions, Plane plane);

/// Stores the chosen slope (and the dispersion that goes with it) as the exit values of `plane`.
void SetExitDispersion(AnalyticBoundaryConditions& conditions, Plane plane, double dispersion, double slope);

/// Why a cell holds no module, or that it holds one.
enum class SolutionMark : char {
    None = ' ',  ///< never computed
    Valid = 'Y',
    ZeroDivisor = 'x',    ///< a divisor of the solution vanished
    Imaginary = 'i',      ///< no real root, or (exact kinds) a negative inner drift
    NegativeDrift = 'n',  ///< a negative drift (searches), or a root that is no positive drift (exact kinds)
};

/// Where a cell stands on a solution page of ten rows and ten columns: row 10 and column 1 hold the axis labels.
struct PageCell {
    int Row = 0;
    int Column = 0;

    bool operator==(const PageCell&) const = default;
};

/// The shape of a kind's table: nine columns (the scanned quantity) of nine or two rows (the vertical phase advance,
/// or the sign of the root). Cell (j, i) lives in slot 200 + n·(j − 1) + i.
struct AnalyticSolutionTable {
    static constexpr int FirstSlot = 201;
    static constexpr int Columns = 9;
    int Rows = 9;

    constexpr int Slot(int column, int row) const { return 200 + Rows * (column - 1) + row; }
    constexpr int LastSlot() const { return Slot(Columns, Rows); }

    /// Column j, row i of the grid is drawn in page row 10 − i and page column j + 1.
    static constexpr PageCell PageCellOf(int column, int row) { return {10 - row, column + 1}; }

    constexpr PageCell PageCellOfSlot(int slot) const
    {
        const int index = slot - FirstSlot;
        return PageCellOf(index / Rows + 1, index % Rows + 1);
    }

    /// The slot drawn at a page cell, if the cell is one of the grid's.
    constexpr std::optional<int> SlotOfPageCell(int pageRow, int pageColumn) const
    {
        const int row = 10 - pageRow;
        const int column = pageColumn - 1;
        if (row < 1 || row > Rows || column < 1 || column > Columns) return std::nullopt;
        return Slot(column, row);
    }
};

constexpr AnalyticSolutionTable SolutionTableOf(MultipletKind kind)
{
    return {.Rows = MatchesBothDispersions(kind) ? 2 : 9};
}

/// One cell of the table. The module's parameters stand in beam order: s1, g2, s3 ... for a module that starts with
/// a drift, g1, s2, g3 ... for one that starts with a lens; drifts in m, lens strengths (R21 horizontally) in 1/m.
struct AnalyticSolution {
    SolutionMark Mark = SolutionMark::None;
    double Length = 0;          ///< L, the sum of the drifts [m]
    double Mismatch = 0;        ///< 100·M of a search, which vanishes when the phases suit the module
    double MismatchSquare = 0;  ///< (100·M)²
    Matrix2 WantedH, WantedZ;   ///< the wanted matrices of the cell
    std::array<double, 7> Module{};

    bool operator==(const AnalyticSolution&) const = default;
};

AnalyticSolution GetAnalyticSolution(const Model& model, MultipletKind kind, int slot);
void PutAnalyticSolution(Model& model, MultipletKind kind, int slot, const AnalyticSolution& cell);

SolutionMark SolutionMarkAt(const Model& model, int slot);

/// The horizontal phase advance of column j of a page [rad]: scanned by the searches, the dispersion phase of the
/// horizontal plane in every column of an exact kind.
double ColumnPhase(const Model& model, int column);
/// The vertical phase advance of row i [rad].
double RowPhase(const Model& model, int row);
/// What labels column j: its horizontal phase advance for a search, its s1 or g1 for an exact kind.
double ColumnAxisValue(const Model& model, MultipletKind kind, int column);

/// The half-sums S and half-differences D of the wanted horizontal and vertical matrices. A lens acts with +g in
/// one plane and −g in the other, so S gathers the terms of a module's matrix that are even in the lens strengths
/// and D those that are odd.
struct WantedMatrices {
    Matrix2 S, D;
};

/// The matrix that carries (β1, α1) into (β2, α2) with the phase advance mu [rad].
Matrix2 WantedPlaneMatrix(double beta1, double alpha1, double beta2, double alpha2, double mu);

/// From the boundary conditions and the phase advances of column j and row i; also stores the two wanted matrices
/// in the cell of `slot`.
WantedMatrices ComputeWantedMatrices(Model& model, int slot, int column, int row);

}  // namespace kesta
