/*
 * Runs down the typed lines once, testing and normalising each in place, and stops at the first
 * fault. BracketCheck carries the bracket counts from line to line, while the keyword decides
 * whether a line goes there or to the check of its unit kind. A pass without a fault hands back
 * the pair to expand first, if there is one.
 */
#include "core/editor/lattice_check.h"

#include <cmath>
#include <functional>
#include <numeric>
#include <string>

#include "base/number_text.h"

namespace kesta {
namespace {

using CellFault = UnitFault;
using LineVerdict = std::optional<CellFault>;

/// Follows the bracket lines down the lattice.
class BracketCheck {
public:
    LineVerdict Open(Unit& unit, int line)
    {
        unit = Retyped(unit, OpeningBracket());
        if (++opened_ > MaxBracketPairs) return CellFault{FaultKind::TooManyBrackets};
        lastOpeningLine_ = line;
        return std::nullopt;
    }

    LineVerdict Close(Unit& unit, int line, std::string_view codeText)
    {
        unit = Retyped(unit, unit.UnitType);
        // Counted line by line, because a closing line above its opening one would leave the
        // totals equal at the end.
        if (++closed_ > opened_) return CellFault{FaultKind::NothingToClose};
        const std::optional<int> code = ParseInteger(codeText);
        // A code with a blank behind it is refused, whether or not a number can be read from it.
        if (!code || codeText.ends_with(' ')) return CellFault{FaultKind::UnreadableCode};
        if (*code < MirrorCode || *code > MaxRepeats) return CellFault{FaultKind::CodeOutOfRange};
        unit.UnitType = ClosingBracket(*code);
        if (!firstPair_) firstPair_ = {lastOpeningLine_, line, *code};
        return std::nullopt;
    }

    bool AllClosed() const { return closed_ == opened_; }
    std::optional<BracketPair> FirstPair() const { return firstPair_; }

private:
    int opened_ = 0, closed_ = 0;
    int lastOpeningLine_ = 0;
    std::optional<BracketPair> firstPair_;
};

LineVerdict CheckLine(Unit& unit, int line, BracketCheck& brackets)
{
    if (const auto fault = NegativeValueFault(unit)) return fault;
    NormaliseLetters(unit);
    const TypedKeyword typed = ReadTypedKeyword(unit.UnitType.View());
    switch (typed.What) {
        case TypedKeyword::Names::OpeningBracket: return brackets.Open(unit, line);
        case TypedKeyword::Names::ClosingBracket:
            return brackets.Close(unit, line, std::string{typed.Rest});  // the unit's keyword is rewritten
        case TypedKeyword::Names::Kind: return CheckAsKind(unit, typed.Kind);
        case TypedKeyword::Names::Nothing: break;
    }
    return CellFault{FaultKind::UnknownType};
}

bool HasLength(std::span<const Unit> lines)
{
    return std::transform_reduce(lines.begin(), lines.end(), 0.0, std::plus{}, std::mem_fn(&Unit::UnitLength)) != 0;
}

CheckResult Failed(CellFault fault, int line)
{
    return {.Fault = LatticeFault{fault.Kind, line, fault.Column}};
}

}  // namespace

CheckResult CheckLattice(std::span<Unit> lines)
{
    // An empty span has the sum 0 and fails here as well.
    if (!HasLength(lines)) return Failed({FaultKind::NoLength}, 1);
    BracketCheck brackets;
    int line = 0;
    for (Unit& unit : lines) {
        // A span that reaches line MaxUnits is refused whatever that line holds, so at most
        // MaxUnits - 1 lines pass.
        if (++line == MaxUnits) return Failed({FaultKind::TooManyUnits}, line);
        if (const auto fault = CheckLine(unit, line, brackets)) return Failed(*fault, line);
    }
    // Close has already refused surplus closing lines, so unequal counts mean a structure left
    // open. It shows only at the end and is reported on the last line.
    if (!brackets.AllClosed()) return Failed({FaultKind::NotClosed}, line);
    // Thin lenses and markers have only now lost the lengths that were typed for them.
    if (!HasLength(lines)) return Failed({FaultKind::NoLength}, 1);
    return {.FirstPair = brackets.FirstPair()};
}

}  // namespace kesta
