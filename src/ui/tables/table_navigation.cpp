/*
 * Moves a table view to a line and searches a lattice for units by name or family. A jump first
 * clamps the line and sets the cursor row, then either puts the cursor on a column or selects the
 * whole line at the position just set. The jumps write to the `TableView`, while the searches and
 * inventories read the lattice and return line numbers or finished text.
 */
#include "ui/tables/table_navigation.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "core/model/unit_search.h"

namespace kesta::ui {
namespace {

/// Columns 1 to 40: the unit column's three, then the value columns. The argument 31 of `GoToLine` leaves the
/// columns alone, as it always has, whatever the width of the view.
constexpr int FirstValueColumn = 4, LastColumn = 40, KeepColumns = 31;

/// The first column to show so that absolute column `column` stands among the value columns on screen.
int LeftColumnFor(int column, int valueColumns)
{
    // Needs at least one value column, or the bounds of `std::clamp` cross. With seven, the last
    // screen column is 10: column 12 takes the group start 9 and lands on screen column 4, while
    // column 11 is held to 8, since from 9 it would fall on screen column 3, in the unit column.
    const int lastScreenColumn = FirstValueColumn + valueColumns - 1;
    if (column <= lastScreenColumn) return 1;
    const int grouped = column <= 15 ? 9 : column <= 21 ? 16 : column <= 25 ? 20 : 21;
    const int left = std::clamp(grouped, column - lastScreenColumn + 1, column - FirstValueColumn + 1);
    // Stops at column 40: with 20 value columns, column 25 gives 20, cut to 40 − 23 + 1 = 18.
    return std::min(left, LastColumn - lastScreenColumn + 1);
}

void ShowLine(TableView& view, int line)
{
    line = std::clamp(line, 1, LastTableLine);
    view.TopRow = std::min(line, LastTopRowForLine);
    view.CursorRow = view.AnchorRow = line - view.TopRow + 1;
    view.SelectedFirstColumn = view.SelectedLastColumn = 0;
}

void SelectLine(TableView& view)
{
    // Read back from the view, so that the clamped line is selected; `ShowLine` has to run first.
    const int line = view.TopRow + view.CursorRow - 1;
    view.CursorColumn = view.AnchorColumn = 1;
    view.SelectedFirstLine = view.SelectedLastLine = line;
    view.LineFound = true;
}

/// The kinds that make up a family of the inventory; none for the search by name.
std::vector<UnitKind> FamilyKinds(int family)
{
    using enum UnitKind;
    switch (family) {
        case 1: return {Drift};
        // Both bend families share these kinds; `FamilyInventory` parts them by bend angle.
        case 2:
        case 3: return {SectorBend, RectangularBend};
        case 4: return {Quadrupole};
        case 5: return {Sextupole};
        case 6: return {SkewQuadrupole};
        case 7: return {Solenoid};
        case 8: return {ThinQuadrupole};
        case 9: return {Multipole};
        case 10: return {Marker};
        case 11: return {HPickup, VPickup, HVPickup};
        case 12: return {HCorrector, VCorrector, HVCorrector};
        default: return {};
    }
}

}  // namespace

void GoToLine(TableView& view, int line, int column)
{
    ShowLine(view, line);
    if (column > 0 && column < KeepColumns) {
        view.LeftColumn = LeftColumnFor(column, view.ValueColumns);
        view.CursorColumn = view.AnchorColumn = column - view.LeftColumn + 1;
        // The painters highlight no cursor cell while a line selection stands, so it is dropped
        // here.
        view.SelectedFirstLine = view.SelectedLastLine = 0;
    } else if (column != KeepColumns) {
        SelectLine(view);
    }
}

void GoToSelectedLine(TableView& view, int line)
{
    ShowLine(view, line);
    SelectLine(view);
}

int SearchedLineCount(const Lattice& lattice, const Orbit& orbit)
{
    return orbit.MultiTurnDisplay ? lattice.UnitCount * orbit.DisplayTurnCount : lattice.UnitCount;
}

int UnitAtCursor(const TableView& view, const Lattice& lattice, const Orbit& orbit)
{
    const int line = view.TopRow + view.CursorRow - 1;
    const int unit = orbit.MultiTurnDisplay ? UnitOfPoint(line, lattice.UnitCount) : line;
    return unit >= 1 && unit <= lattice.UnitCount ? unit : 0;
}

int FindNamedUnit(const Lattice& lattice, const Orbit& orbit, std::string_view pattern, int from)
{
    const int last = SearchedLineCount(lattice, orbit);
    // The result is a line, which on a later turn exceeds the unit's number. There is no
    // wrap-around.
    for (int line = std::max(from, 1); line <= last; ++line) {
        if (UnitNameMatches(lattice.UnitName[UnitOfPoint(line, lattice.UnitCount)], pattern)) return line;
    }
    return 0;
}

std::vector<std::string> FamilyInventory(const Lattice& lattice, int family)
{
    const std::vector<UnitKind> kinds = FamilyKinds(family);
    const int count = lattice.UnitCount;

    // The first unit of each name, of whatever type, and how many bear it.
    std::unordered_map<std::string_view, std::pair<int, int>> names;
    names.reserve(static_cast<std::size_t>(count));
    // Names count across kinds: if drift 3 and quadrupole 7 share a name, the drifts list 3 with a
    // count of 2 and the quadrupoles omit it.
    for (int k = 1; k <= count; ++k) {
        auto [entry, added] = names.try_emplace(lattice.UnitName[k].View(), k, 0);
        ++entry->second.second;
    }

    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) {
        const NameText& name = lattice.UnitName[k];
        if (name == BlankUnitName || std::ranges::find(kinds, lattice.Kind(k)) == kinds.end()) continue;
        // A bend with both angles zero passes both tests and is listed in either family.
        if (family == 2 && lattice.BendAngleV[k] != 0) continue;
        if (family == 3 && lattice.BendAngleH[k] != 0) continue;
        const auto [first, bearers] = names.at(name.View());
        if (first == k) lines.push_back(fmt::format("{:4}____{:<12}___{:4}", k, name.View(), bearers));
    }
    return lines;
}

std::vector<std::string> NameInventory(const Lattice& lattice, std::string_view pattern)
{
    std::vector<std::string> lines;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (UnitNameMatches(lattice.UnitName[k], pattern)) {
            lines.push_back(fmt::format("{:4}____{}", k, lattice.UnitName[k].View()));
        }
    }
    return lines;
}

}  // namespace kesta::ui
