// Moving the table view to a line, finding units by name, and listing the families of a lattice.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/lattice.h"
#include "core/model/orbit_data.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

inline constexpr int ScreenRows = 24;
/// The last line that a table can show: the end slot of a full lattice.
inline constexpr int LastTableLine = MaxUnitSlots;
/// The highest top line at which the last table line is still on screen.
inline constexpr int LastTopRowForLine = LastTableLine - ScreenRows + 1;

/// Shows line `line` with the cursor on absolute column `column`. A column below 1 or above 31 selects the whole line;
/// 31 leaves columns and selection alone. Lines are brought into 1..5002.
void GoToLine(TableView& view, int line, int column);

/// Shows line `line`, selected as a whole, without moving the columns.
void GoToSelectedLine(TableView& view, int line);

/// The lines that a search covers: every unit, or every unit of every turn of a track of several turns.
int SearchedLineCount(const Lattice& lattice, const Orbit& orbit);

/// The unit shown on the cursor's line, or 0 if there is none.
int UnitAtCursor(const TableView& view, const Lattice& lattice, const Orbit& orbit);

/// The first line from `from` on, up to the last searched one, whose unit's name matches; 0 if there is none.
int FindNamedUnit(const Lattice& lattice, const Orbit& orbit, std::string_view pattern, int from);

/// The headings of the inventory's family list; entry 0 is the search by name.
inline constexpr std::array<std::string_view, 13> InventoryFamilies{
    "Custom search",
    "Drift spaces",
    "Horizontal bending dipoles",
    "Vertical bending dipoles",
    "Quadrupoles",
    "Sextupoles",
    "Skew quadrupoles",
    "Solenoids",
    "Quadrupole thin lenses",
    "Multi-pole thin lenses",
    "Markers",
    "Beam position monitors",
    "Orbit correction dipoles",
};

/// One line for each name that a unit of the family bears first: its index, the name and how many units bear it.
/// The name is padded to its 12 characters, so that the counts line up in the window's fixed-pitch list.
/// Unnamed units are left out.
std::vector<std::string> FamilyInventory(const Lattice& lattice, int family);

/// One line for each unit whose name matches: its index and the name.
std::vector<std::string> NameInventory(const Lattice& lattice, std::string_view pattern);

}  // namespace kesta::ui
