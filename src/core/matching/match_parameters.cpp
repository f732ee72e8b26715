/*
 * Reads and changes the lattice values behind the matching variables while keeping everything that
 * depends on them in step. The constructor resolves each collected variable to a pointer into the
 * lattice, or for a position to the two lengths it trades between. Step and Set then refuse values
 * out of range, while Place writes without that test. A change passes on to the linked cell, to
 * the edge angles of a rectangular bend and to the other units of the family, and each unit
 * touched is noted until TakeChanges hands the list over. The object must be built anew when
 * variables, links, limits or families change, since it keeps its own copies.
 */
#include "core/matching/match_parameters.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/model/families.h"

namespace kesta {
namespace {

bool HasThickGradient(UnitKind kind)
{
    return KindUses(kind, UnitField::QuadGradient);
}

// One template serves the constant and the changeable lattice, the return type following from L. A
// position yields a null pointer because it has no single value, and callers use this to recognise
// it.
template <class L>
auto ParameterOf(L& lattice, const MatchCell& cell) -> decltype(&lattice.UnitLength[1])
{
    const int u = cell.Unit;
    switch (cell.Parameter) {
        case MatchParameter::Length: return &lattice.UnitLength[u];
        case MatchParameter::BendAngleH: return &lattice.BendAngleH[u];
        case MatchParameter::BendAngleV: return &lattice.BendAngleV[u];
        case MatchParameter::EdgeAngle1: return &lattice.EdgeAngle1[u];
        case MatchParameter::EdgeAngle2: return &lattice.EdgeAngle2[u];
        case MatchParameter::Gradient:
            // The gradient lies in one of two arrays depending on the kind of unit, so it must be
            // reached through this function rather than by a fixed array.
            return HasThickGradient(lattice.Kind(u)) ? &lattice.QuadGradient[u] : &lattice.ThinQuadStrength[u];
        case MatchParameter::Position: break;
    }
    return nullptr;
}

bool IsBendAngle(MatchParameter p)
{
    return p == MatchParameter::BendAngleH || p == MatchParameter::BendAngleV;
}

}  // namespace

double* MatchParameterOf(Lattice& lattice, const MatchCell& cell)
{
    return ParameterOf(lattice, cell);
}

const double* MatchParameterOf(const Lattice& lattice, const MatchCell& cell)
{
    return ParameterOf(lattice, cell);
}

double MatchCoordinate(const Lattice& lattice, const MatchCell& cell)
{
    if (const double* value = MatchParameterOf(lattice, cell)) return *value;
    const int u = cell.Unit;
    // A position is expressed by the length in front of it: the scatterer's own, or that of the
    // drift before the element. The latter needs a unit of at least 2.
    return lattice.Kind(u) == UnitKind::Scatterer ? lattice.UnitLength[u] : lattice.UnitLength[u - 1];
}

MatchParameters::MatchParameters(Model& model)
    : model_(model), lattice_(model.Lattice), firstOfFamily_(FirstOfFamily(model.Lattice))
{
    const Matching& m = model.Matching;
    const int n = std::clamp(m.MatchVarCount, 0, MaxMatchVars);
    // Element 0 stays unused so that the index is the variable's number.
    variables_.resize(n + 1);
    for (int j = 1; j <= n; ++j) {
        Variable& v = variables_[j];
        v.Cell = m.MatchVariables[j].Cell;
        v.Lower = m.MatchVariables[j].LowerLimit;
        v.Upper = m.MatchVariables[j].UpperLimit;
        v.Link = m.MatchLinkedCells[j];
        v.Ratio = m.MatchLinks[j];
        if (v.Cell.Parameter == MatchParameter::Position) {
            const int u = v.Cell.Unit;
            const bool scatterer = lattice_.Kind(u) == UnitKind::Scatterer;
            // First and Second are the two lengths that a move trades between; Value stays null,
            // which marks the variable as a position in the methods below.
            v.First = scatterer ? u : u - 1;
            v.Second = u + 1;
        } else {
            v.Value = MatchParameterOf(lattice_, v.Cell);
            if (v.Link.Unit != 0) v.Linked = MatchParameterOf(lattice_, v.Link);
        }
    }
    const int count = lattice_.UnitCount;
    families_.resize(count + 1);
    // Each family is listed under its first unit: if units 2, 5 and 9 belong together,
    // families_[2] holds all three and families_[5] stays empty.
    for (int k = 1; k <= count; ++k) families_[firstOfFamily_[k]].push_back(k);
    touched_.assign(count + 2, 0);
}

double MatchParameters::StepOf(int j) const
{
    const MatchSteps& steps = model_.Matching.Steps;
    const MatchCell& cell = variables_[j].Cell;
    switch (cell.Parameter) {
        case MatchParameter::Length:
        case MatchParameter::Position:
            return lattice_.Kind(cell.Unit) == UnitKind::Scatterer ? steps.Thickness : steps.Length;
        case MatchParameter::Gradient: return steps.Gradient;
        default: return steps.BendAngle;  // edge angles too
    }
}

double MatchParameters::Value(int j) const
{
    const Variable& v = variables_[j];
    return v.Value ? *v.Value : lattice_.UnitLength[v.First];  // as MatchCoordinate gives it
}

bool MatchParameters::Step(int j, double d)
{
    if (j < 1 || j > Count()) return false;
    const Variable& v = variables_[j];
    if (!v.Value) return Move(j, d);
    return ChangeTo(j, *v.Value + d, true);
}

bool MatchParameters::Set(int j, double x)
{
    if (j < 1 || j > Count()) return false;
    // x is the wanted first length. With lengths 3 and 2, setting 2.5 moves by 0.5 and gives 2.5
    // and 2.5.
    if (!variables_[j].Value) return Move(j, Value(j) - x);  // a step takes from the first length
    return ChangeTo(j, x, true);
}

void MatchParameters::Place(int j, double x)
{
    if (j >= 1 && j <= Count() && variables_[j].Value) ChangeTo(j, x, false);
}

// Writes links, families and edge angles again from the present values of the variables, without
// changing those values or testing limits.
void MatchParameters::ApplyLinks()
{
    for (int j = 1; j <= Count(); ++j) {
        if (variables_[j].Value) AfterChange(variables_[j]);
    }
}

bool MatchParameters::Move(int j, double d)
{
    const Variable& v = variables_[j];
    const double first = lattice_.UnitLength[v.First] - d, second = lattice_.UnitLength[v.Second] + d;
    // Both lengths are tested before either is written, so a refused move changes nothing. The
    // negated form also refuses a NaN, for which every comparison is false. The sum of the two
    // lengths stays the same.
    if (!(first >= 0 && second >= 0)) return false;
    lattice_.UnitLength[v.First] = first;
    lattice_.UnitLength[v.Second] = second;
    CopyToFamily(v.First, MatchParameter::Length);
    CopyToFamily(v.Second, MatchParameter::Length);
    return true;
}

bool MatchParameters::ChangeTo(int j, double x, bool limited)
{
    const Variable& v = variables_[j];
    if (limited && !(x >= v.Lower && x <= v.Upper)) return false;
    *v.Value = x;
    AfterChange(v);
    return true;
}

// The linked value is written first, because the loop copies each cell's value from the lattice to
// its family. With a ratio of 0.5 and a value of 4 the linked cell gets 2.
void MatchParameters::AfterChange(const Variable& v)
{
    const double value = *v.Value;
    const bool linked = v.Linked != nullptr;
    if (linked) {
        // The linked unit's own parameter of the link's kind, whatever array the variable's unit uses.
        *v.Linked = v.Ratio * value;
    }
    const MatchCell cells[] = {v.Cell, v.Link};
    for (const MatchCell& cell : std::span{cells, linked ? 2u : 1u}) {
        const int u = cell.Unit;
        CopyToFamily(u, cell.Parameter);
        // A rectangular bend has half its bend angle at each edge, without sign: an angle of -0.2
        // sets both edges to 0.1. This applies to the linked cell as well.
        if (IsBendAngle(cell.Parameter) && lattice_.Kind(u) == UnitKind::RectangularBend) {
            const double edge = std::abs(*MatchParameterOf(lattice_, cell)) * 0.5;
            lattice_.EdgeAngle1[u] = lattice_.EdgeAngle2[u] = edge;
            CopyToFamily(u, MatchParameter::EdgeAngle1);
            CopyToFamily(u, MatchParameter::EdgeAngle2);
        }
    }
}

void MatchParameters::Touch(int unit)
{
    // The flag keeps a unit from being listed twice however often it changes before the next
    // TakeChanges.
    if (unit < 1 || unit >= static_cast<int>(touched_.size()) || touched_[unit]) return;
    touched_[unit] = 1;
    changed_.push_back(unit);
}

void MatchParameters::CopyToFamily(int unit, MatchParameter parameter)
{
    // Noted before the early returns, so a unit alone in its family is reported too.
    Touch(unit);
    if (unit < 1 || unit > lattice_.UnitCount) return;
    const std::vector<int>& family = families_[firstOfFamily_[unit]];
    if (family.size() == 1) return;  // the unit alone
    const double value = *MatchParameterOf(lattice_, {unit, parameter});
    for (const int member : family) {
        if (member == unit) continue;
        *MatchParameterOf(lattice_, {member, parameter}) = value;
        Touch(member);
    }
}

// Hands over the list of changed units and returns the lowest of them, or 0 if there are none: 7,
// 3, 9 gives 3. The caller's old contents are dropped, and the flags are reset so that the units
// can be noted again.
int MatchParameters::TakeChanges(std::vector<int>& changed)
{
    changed.swap(changed_);
    changed_.clear();
    int first = 0;
    for (const int u : changed) {
        touched_[u] = 0;
        if (first == 0 || u < first) first = u;
    }
    return first;
}

// Brings a variable inside its limits and tells whether its value changed: 120 with an upper limit
// of 99.9999 becomes 99.9999. A position has no value to clamp and gives false. Placing goes
// through a temporary MatchParameters so that links, family and edge angles follow.
bool ClampMatchVariable(Model& model, int n)
{
    const MatchVariable& variable = model.Matching.MatchVariables[n];
    const double* value = MatchParameterOf(model.Lattice, variable.Cell);
    if (!value) return false;
    const double clamped = std::min(std::max(*value, variable.LowerLimit), variable.UpperLimit);
    if (clamped == *value) return false;
    MatchParameters(model).Place(n, clamped);
    return true;
}

}  // namespace kesta
