#include "core/matching/match_variables.h"

#include <algorithm>

#include <fmt/format.h>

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

/// The value in the lattice that a cell stands for; none for a position.
auto ParameterAt(auto& lattice, const MatchCell& cell) -> decltype(&lattice.UnitLength[1])
{
    switch (cell.Parameter) {
        case MatchParameter::Length: return &lattice.UnitLength[cell.Unit];
        case MatchParameter::BendAngleH: return &lattice.BendAngleH[cell.Unit];
        case MatchParameter::BendAngleV: return &lattice.BendAngleV[cell.Unit];
        case MatchParameter::EdgeAngle1: return &lattice.EdgeAngle1[cell.Unit];
        case MatchParameter::EdgeAngle2: return &lattice.EdgeAngle2[cell.Unit];
        case MatchParameter::Gradient: return &lattice.QuadGradient[cell.Unit];
        case MatchParameter::Position: break;
    }
    return nullptr;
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
    if (name.IsBlank()) return;
    for (int k = 1; k <= std::min(lattice.UnitCount, MaxMatchUnits); ++k) {
        if (lattice.UnitName[k] == name) table[k] = table[unit];
    }
}

void ClampMatchVariable(Lattice& lattice, const MatchVariable& variable)
{
    if (double* value = ParameterAt(lattice, variable.Cell)) {
        *value = std::min(std::max(*value, variable.LowerLimit), variable.UpperLimit);
    }
}

int LastMatchVariableOutOfRange(const Lattice& lattice, std::span<const MatchVariable> variables)
{
    for (int n = static_cast<int>(variables.size()); n >= 1; --n) {
        const MatchVariable& variable = variables[n - 1];
        const double* value = ParameterAt(lattice, variable.Cell);
        if (value && (*value < variable.LowerLimit || *value > variable.UpperLimit)) return n;
    }
    return 0;
}

}  // namespace kesta
