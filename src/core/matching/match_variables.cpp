/*
 * Ties variables to table cells through text labels: a label is formatted from the variable's
 * number, and the finders rebuild it and compare it whole, so marks must be written with these
 * same formats. The limit check needs no table; it reads each variable's cell straight from the
 * lattice.
 */
#include "core/matching/match_variables.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/matching/match_parameters.h"

namespace kesta {
namespace {

std::optional<MatchCell> FindLabel(const MatchTable& table, int unitCount, const MatchLabel& label)
{
    for (int unit = 1; unit <= std::min(unitCount, MaxMatchUnits); ++unit) {
        for (int cell = 1; cell <= MatchParameterCount; ++cell) {
            if (table[unit].MatchLabels[cell] == label) return MatchCell{unit, static_cast<MatchParameter>(cell)};
        }
    }
    return std::nullopt;
}

}  // namespace

MatchLabel VariableMark(int n)
{
    return fmt::format(" VAR.{:2} ", n);
}

MatchLabel LinkMark(int n)
{
    return fmt::format("Link V{:2}", n);
}

std::optional<MatchCell> FindMatchVariableCell(const MatchTable& table, int unitCount, int n)
{
    return FindLabel(table, unitCount, VariableMark(n));
}

std::optional<MatchCell> FindMatchLinkCell(const MatchTable& table, int unitCount, int n)
{
    return FindLabel(table, unitCount, LinkMark(n));
}

void PropagateMatchCellsToSameNamed(MatchTable& table, const Lattice& lattice, int unit)
{
    const NameText& name = lattice.UnitName[unit];
    // Unnamed units form no family; without this exit one unnamed unit's row would overwrite those
    // of all the others.
    if (name.IsBlank()) return;
    for (int k = 1; k <= std::min(lattice.UnitCount, MaxMatchUnits); ++k) {
        if (lattice.UnitName[k] == name) table[k] = table[unit];
    }
}

int LastMatchVariableOutOfRange(const Lattice& lattice, std::span<const MatchVariable> variables)
{
    for (int n = static_cast<int>(variables.size()); n >= 1; --n) {
        const MatchVariable& variable = variables[n - 1];
        const double* value = MatchParameterOf(lattice, variable.Cell);
        // A value equal to a limit is within. A position has no single value (null) and is passed
        // over.
        if (value && (*value < variable.LowerLimit || *value > variable.UpperLimit)) return n;
    }
    return 0;
}

}  // namespace kesta
