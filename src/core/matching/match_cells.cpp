/*
 * Keeps the marks of the matching table, where each parameter cell of a unit has a label and a
 * signed number: n for variable n, -n for the cell linked to it, and 0 for a cell that is free or
 * not offered. PrepareMatchingTables lays out the offered cells and their limits, after which
 * toggling and linking change label and number together and pass the row on to units of the same
 * name. Variables are numbered 1 to MatchVarCount without gaps, so freeing one renumbers those
 * above it. CollectMatchVariables finally turns the marks into the list of variables with limits
 * and linked cells, and has to run again after the marks or limits change.
 */
#include "core/matching/match_cells.h"

#include <algorithm>

#include "core/matching/match_variables.h"
#include "core/model/unit_kinds.h"

namespace kesta {
namespace {

using P = MatchParameter;

// Free and unavailable cells both carry number 0, so the label is what tells them apart; the
// checks below compare with NoMark for this.
const MatchLabel FreeMark{"* Free *"};
const MatchLabel NoMark{"   --   "};

constexpr double LongestLength = 99.9999, LargestGradient = 99.9999;

int Index(P p)
{
    return static_cast<int>(p);
}

// The table has rows for MaxMatchUnits units at most, so units of a longer line beyond that are
// not offered.
int UnitsInTable(const Lattice& lattice)
{
    return std::min(lattice.UnitCount, MaxMatchUnits);
}

// Tests a cell before it is used as an index. Units and parameters both count from 1, so a cell
// with a 0 in either place is refused.
bool InTable(const Lattice& lattice, const MatchCell& cell)
{
    return cell.Unit >= 1 && cell.Unit <= UnitsInTable(lattice) && Index(cell.Parameter) >= 1 &&
           Index(cell.Parameter) <= MatchParameterCount;
}

/// The limit columns of a parameter: minimum and maximum; none for a position.
std::pair<int, int> LimitColumns(P p)
{
    // The two bend planes share one pair of columns, and so do the two edge angles: a limit set
    // for one holds for the other. The pair {0, 0} means no limits, which callers test through the
    // first column.
    switch (p) {
        case P::Length: return {1, 2};
        case P::BendAngleH:
        case P::BendAngleV: return {3, 4};
        case P::EdgeAngle1:
        case P::EdgeAngle2: return {5, 6};
        case P::Gradient: return {7, 8};
        case P::Position: break;
    }
    return {0, 0};
}

void SetLimits(MatchCells& row, P p, double lower, double upper)
{
    const auto [low, high] = LimitColumns(p);
    if (low == 0) return;
    row.MatchUnitValues[low] = lower;
    row.MatchUnitValues[high] = upper;
}

/// The limits that a freed cell gets back, as the tables were prepared.
void ResetLimits(MatchCells& row, const Lattice& lattice, int unit, P p)
{
    const UnitKind kind = lattice.Kind(unit);
    switch (p) {
        case P::Length: SetLimits(row, p, kind == UnitKind::Drift ? 0 : 0.01, LongestLength); break;
        case P::BendAngleH:
        case P::BendAngleV:
            if (kind == UnitKind::RectangularBend) SetLimits(row, p, -1.4, 1.4);
            if (kind == UnitKind::SectorBend) SetLimits(row, p, -2.1, 2.1);
            break;
        case P::EdgeAngle1:
        case P::EdgeAngle2: SetLimits(row, p, -0.7, 0.7); break;
        case P::Gradient: SetLimits(row, p, -LargestGradient, LargestGradient); break;
        case P::Position: break;
    }
}

void Mark(MatchCells& row, P p, const MatchLabel& label, int number)
{
    row.MatchLabels[Index(p)] = label;
    row.MatchVarNumbers[Index(p)] = number;
}

// Frees the marks of one cell and restores its limits. The variable count, the ratio and the
// numbers of other variables are left to FreeVariable.
void Free(Matching& matching, const Lattice& lattice, const MatchCell& cell)
{
    MatchCells& row = matching.Cells[cell.Unit];
    Mark(row, cell.Parameter, FreeMark, 0);
    ResetLimits(row, lattice, cell.Unit, cell.Parameter);
    PropagateMatchCellsToSameNamed(matching.Cells, lattice, cell.Unit);
}

/// Parameters of one kind may be linked: lengths, the two bends, the two edge angles, gradients.
bool Compatible(P a, P b)
{
    // Maps the vertical bend onto the horizontal and the second edge onto the first, then
    // compares: BendAngleV with BendAngleH is accepted, Length with Gradient is not. Positions are
    // excluded even from each other, since they have no single value that a ratio could scale.
    const auto group = [](P p) {
        switch (p) {
            case P::BendAngleV: return Index(P::BendAngleH);
            case P::EdgeAngle2: return Index(P::EdgeAngle1);
            default: return Index(p);
        }
    };
    return a != P::Position && b != P::Position && group(a) == group(b);
}

// Frees a variable or a link, told apart by the sign of number. With four variables, freeing
// number 2 frees its linked cell as well, turns 3 into 2 and 4 into 3, and moves their ratios
// along.
void FreeVariable(Matching& matching, const Lattice& lattice, const MatchCell& cell, int number)
{
    Free(matching, lattice, cell);
    // Freeing a link drops its ratio and leaves the variable and all numbers in place.
    if (number < 0) {
        matching.MatchLinks[-number] = 0;
        return;
    }
    // The link must be found while it still carries the old number; after the renumbering, -number
    // would belong to the next variable's link.
    if (const std::optional<MatchCell> link = FindMatchLinkCell(matching.Cells, lattice.UnitCount, number)) {
        Free(matching, lattice, *link);
    }
    const int count = matching.MatchVarCount;
    matching.MatchVarCount = count - 1;
    // Runs upwards so that each number moves into one just vacated. Downwards, 4 would become 3
    // and then be taken along when 3 becomes 2, merging two variables.
    for (int i = number + 1; i <= count; ++i) {
        for (int u = 1; u <= UnitsInTable(lattice); ++u) {
            MatchCells& row = matching.Cells[u];
            bool changed = false;
            for (int c = 1; c <= MatchParameterCount; ++c) {
                if (row.MatchVarNumbers[c] == i) {
                    Mark(row, static_cast<P>(c), VariableMark(i - 1), i - 1);
                    changed = true;
                } else if (row.MatchVarNumbers[c] == -i) {
                    Mark(row, static_cast<P>(c), LinkMark(i - 1), -(i - 1));
                    changed = true;
                }
            }
            if (changed) PropagateMatchCellsToSameNamed(matching.Cells, lattice, u);
        }
    }
    // Ratios are indexed by variable number, so they shift with the marks; the last place is
    // cleared because nothing moves into it.
    for (int i = number; i < MaxMatchVars; ++i) matching.MatchLinks[i] = matching.MatchLinks[i + 1];
    matching.MatchLinks[MaxMatchVars] = 0;
}

}  // namespace

void PrepareMatchingTables(Matching& matching, const Lattice& lattice)
{
    // Clears all rows of the table, not just those of the present units, so no mark is left over
    // from a longer line.
    for (int u = 1; u <= MaxMatchUnits; ++u) {
        MatchCells& row = matching.Cells[u];
        for (int c = 1; c <= MatchParameterCount; ++c) Mark(row, static_cast<P>(c), NoMark, 0);
        row.MatchUnitValues.Fill(0);
    }
    const int count = UnitsInTable(lattice);
    const auto offer = [&](int u, P p) { Mark(matching.Cells[u], p, FreeMark, 0); };
    // An element may move between two drifts that are not one family.
    const auto position = [&](int u) {
        // Moving an element shortens one drift and lengthens the other, which cannot hold if both
        // have one name and so one length. The range tests come first because the neighbours u - 1
        // and u + 1 are looked up after them.
        if (u > 1 && u < lattice.UnitCount && lattice.Kind(u - 1) == UnitKind::Drift &&
            lattice.Kind(u + 1) == UnitKind::Drift && lattice.UnitName[u - 1] != lattice.UnitName[u + 1]) {
            offer(u, P::Position);
        }
    };
    for (int u = 1; u <= count; ++u) {
        MatchCells& row = matching.Cells[u];
        switch (lattice.Kind(u)) {
            case UnitKind::Drift:
                SetLimits(row, P::Length, 0, LongestLength);
                offer(u, P::Length);
                break;
            case UnitKind::Scatterer:
                SetLimits(row, P::Length, 0, LongestLength);
                offer(u, P::Length);
                // A scatterer trades its own length with the drift behind it, so it needs only
                // that one neighbour.
                if (u < lattice.UnitCount && lattice.Kind(u + 1) == UnitKind::Drift) offer(u, P::Position);
                break;
            case UnitKind::Quadrupole:
                SetLimits(row, P::Length, 0.01, LongestLength);
                offer(u, P::Length);
                SetLimits(row, P::Gradient, -LargestGradient, LargestGradient);
                offer(u, P::Gradient);
                position(u);
                break;
            case UnitKind::ThinQuadrupole:
                SetLimits(row, P::Gradient, -LargestGradient, LargestGradient);
                offer(u, P::Gradient);
                position(u);
                break;
            case UnitKind::RectangularBend:
            case UnitKind::SectorBend: {
                // The limits of the check; the edges of a bend whose edges the check sets are not free.
                const KindDeclaration& bend = Declared(lattice.Kind(u));
                SetLimits(row, P::Length, 0.01, LongestLength);
                offer(u, P::Length);
                SetLimits(row, P::BendAngleH, -bend.BendLimit, bend.BendLimit);
                // A bend offers one plane only: the vertical angle if it is not zero, otherwise
                // the horizontal, which includes a bend with no angle yet. The limits set above
                // serve either, as both planes use the same columns.
                offer(u, lattice.BendAngleV[u] != 0 ? P::BendAngleV : P::BendAngleH);
                if (bend.Sets != CheckSets::EdgesFromBend) {
                    SetLimits(row, P::EdgeAngle1, -bend.EdgeLimit, bend.EdgeLimit);
                    offer(u, P::EdgeAngle1);
                    offer(u, P::EdgeAngle2);
                }
                SetLimits(row, P::Gradient, -LargestGradient, LargestGradient);
                offer(u, P::Gradient);
                position(u);
                break;
            }
            default: break;
        }
    }
}

CellRefusal ToggleMatchVariable(Matching& matching, const Lattice& lattice, MatchCell cell)
{
    if (!InTable(lattice, cell)) return CellRefusal::NotAvailable;
    MatchCells& row = matching.Cells[cell.Unit];
    // This test precedes any change, so a refused click leaves the table as it was.
    if (row.MatchLabels[Index(cell.Parameter)] == NoMark) return CellRefusal::NotAvailable;
    const int number = row.MatchVarNumbers[Index(cell.Parameter)];
    if (number != 0) {
        FreeVariable(matching, lattice, cell, number);
        return CellRefusal::None;
    }
    // Checked after the freeing branch, so a variable can still be freed when the table holds the
    // largest number of them.
    if (matching.MatchVarCount >= MaxMatchVars) return CellRefusal::TooManyVariables;
    // The new variable takes the highest number, which makes it the one that CheckMatchLink and
    // LinkMatchCell refer to.
    const int n = ++matching.MatchVarCount;
    Mark(row, cell.Parameter, VariableMark(n), n);
    PropagateMatchCellsToSameNamed(matching.Cells, lattice, cell.Unit);
    return CellRefusal::None;
}

CellRefusal CheckMatchLink(const Matching& matching, const Lattice& lattice, MatchCell cell)
{
    if (!InTable(lattice, cell) || cell.Parameter == P::Position) return CellRefusal::NotAvailable;
    const MatchCells& row = matching.Cells[cell.Unit];
    if (row.MatchLabels[Index(cell.Parameter)] == NoMark) return CellRefusal::NotAvailable;
    // This comes before the test for a free cell: with no variable there is nothing to link to,
    // and the caller is to make the cell variable 1.
    if (matching.MatchVarCount == 0) return CellRefusal::None;
    if (row.MatchVarNumbers[Index(cell.Parameter)] != 0) return CellRefusal::NotFree;
    const int n = matching.MatchVarCount;
    const std::optional<MatchCell> variable = FindMatchVariableCell(matching.Cells, lattice.UnitCount, n);
    // A latest variable that has no cell in the table is refused in the same way as a parameter of
    // another kind.
    if (!variable || !Compatible(cell.Parameter, variable->Parameter)) return CellRefusal::Incompatible;
    if (FindMatchLinkCell(matching.Cells, lattice.UnitCount, n)) return CellRefusal::ExistingLink;
    return CellRefusal::None;
}

// Checks only the range and that a variable exists, so CheckMatchLink must have returned None
// first. With a ratio of -1, a variable at 5 later sets the linked value to -5.
void LinkMatchCell(Matching& matching, const Lattice& lattice, MatchCell cell, double ratio)
{
    const int n = matching.MatchVarCount;
    if (n < 1 || !InTable(lattice, cell)) return;
    matching.MatchLinks[n] = ratio;
    Mark(matching.Cells[cell.Unit], cell.Parameter, LinkMark(n), -n);
    PropagateMatchCellsToSameNamed(matching.Cells, lattice, cell.Unit);
}

void CollectMatchVariables(Matching& matching, const Lattice& lattice)
{
    for (int n = 1; n <= matching.MatchVarCount; ++n) {
        // A number without a cell yields an empty MatchCell; the std::max below keeps the row
        // index at 1 or more in that case.
        const MatchCell cell = FindMatchVariableCell(matching.Cells, lattice.UnitCount, n).value_or(MatchCell{});
        MatchVariable& variable = matching.MatchVariables[n];
        variable.Cell = cell;
        const auto [low, high] = LimitColumns(cell.Parameter);
        const MatchCells& row = matching.Cells[std::max(cell.Unit, 1)];
        // Parameters without limit columns, such as a position, get 0 for both limits.
        // MatchParameters does not test a position against them.
        variable.LowerLimit = low ? row.MatchUnitValues[low] : 0;
        variable.UpperLimit = high ? row.MatchUnitValues[high] : 0;
        matching.MatchLinkedCells[n] = FindMatchLinkCell(matching.Cells, lattice.UnitCount, n).value_or(MatchCell{});
    }
}

}  // namespace kesta
