// The marks in the table of matching variables, and the limits that the variables must keep.
#pragma once

#include <optional>
#include <span>

#include "core/model/lattice.h"
#include "core/model/matching_data.h"

namespace kesta {

/// The label of variable n, " VAR. 3 ", and that of a cell linked to it, "Link V 3".
MatchLabel VariableMark(int n);
MatchLabel LinkMark(int n);

/// The first cell, unit after unit, that carries the mark of variable n or of a link to it.
std::optional<MatchCell> FindMatchVariableCell(const MatchTable& table, int unitCount, int n);
std::optional<MatchCell> FindMatchLinkCell(const MatchTable& table, int unitCount, int n);

/// Copies the row of `unit` to the rest of its family.
void PropagateMatchCellsToSameNamed(MatchTable& table, const Lattice& lattice, int unit);

/// The number, counted from 1, of the last variable outside its limits; 0 if all are within.
int LastMatchVariableOutOfRange(const Lattice& lattice, std::span<const MatchVariable> variables);

}  // namespace kesta
