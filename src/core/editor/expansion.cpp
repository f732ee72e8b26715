/*
 * Turns bracketed structures into plain lines by alternating two steps: the check names the pair
 * that closes first, and Expand replaces it, brackets included, with its copies. One Reverser
 * serves the whole run, so that names paired in an inner structure are known when an outer one is
 * reflected.
 */
#include "core/editor/expansion.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

#include "core/model/family_names.h"

namespace kesta {
namespace {

constexpr int MaxExpandedLines = 4999;
constexpr std::string_view ReversalMark = "!!";

/// Turns units end for end. It remembers the names that it pairs, so a second reversal undoes the first.
class Reverser {
public:
    explicit Reverser(std::span<const Unit> lines) : names_{lines} {}

    Unit operator()(Unit unit)
    {
        if (unit.EdgeAngle1 == unit.EdgeAngle2 && unit.SolenoidEntryEnd == unit.SolenoidExitEnd) return unit;
        std::swap(unit.EdgeAngle1, unit.EdgeAngle2);
        std::swap(unit.SolenoidEntryEnd, unit.SolenoidExitEnd);
        if (!unit.UnitName.IsBlank()) unit.UnitName = NameOfReversed(unit);
        return unit;
    }

private:
    NameText NameOfReversed(const Unit& unit)
    {
        if (const auto known = twins_.find(unit.UnitName); known != twins_.end()) return known->second;
        const std::string_view name = unit.UnitName;
        const NameText twin = name.ends_with(ReversalMark)
                                  ? names_.Claim(unit, name.substr(0, name.size() - ReversalMark.size()), "")
                                  : names_.Claim(unit, name, ReversalMark);
        // Both directions are entered: further units of this name get the same twin, and a twin
        // that is reversed again finds its way back without a new claim.
        twins_.emplace(unit.UnitName, twin);
        twins_.emplace(twin, unit.UnitName);
        return twin;
    }

    FamilyNames names_;
    std::unordered_map<NameText, NameText> twins_;
};

/// Expands one pair of brackets. False, with nothing changed, if the lattice would grow too long.
bool Expand(LinePage& page, const BracketPair& pair, Reverser& reverse)
{
    const LineRange structure{pair.OpeningLine, pair.ClosingLine - pair.OpeningLine + 1};
    const LineRange block{structure.First + 1, structure.Count - 2};
    // Code 3 gives three forward copies, 0 gives nothing and so erases the block, -1 gives the
    // reflection alone, and -2 one copy of each.
    const int forward = pair.Code == MirrorCode ? 1 : std::max(pair.Code, 0);
    const int backward = pair.Code < 0 ? 1 : 0;
    // With 10 lines in use, a structure of 5 lines holds a block of 3; code 4 then leaves 10 - 5 +
    // 4 * 3 = 17 lines.
    if (page.LastUsedLine() - structure.Count + (forward + backward) * block.Count > MaxExpandedLines) return false;

    const std::span lines = page.Lines(block);
    std::vector<Unit> expanded;
    for (int copy = 0; copy < forward; ++copy) expanded.insert(expanded.end(), lines.begin(), lines.end());
    // The block is walked from its last line to its first while each unit is turned. The Reverser
    // goes in by reference, since a copy would take the newly paired names with it.
    if (backward > 0) {
        // Reverse iterators, since clang's fuzzing build cannot take this library's reverse view of a span.
        std::transform(lines.rbegin(), lines.rend(), std::back_inserter(expanded), std::ref(reverse));
    }
    return page.Replace(structure, expanded);
}

}  // namespace

std::optional<LatticeFault> CheckAndExpand(LinePage& page)
{
    CheckResult check = CheckLattice(page.UsedLines());
    Reverser reverse{page.UsedLines()};
    while (check.FirstPair) {
        if (!Expand(page, *check.FirstPair, reverse)) {
            return LatticeFault{FaultKind::ExpansionTooLong, check.FirstPair->ClosingLine, UnitField::Type};
        }
        // The expansion has moved the lines behind it, so the next pair must be found afresh. A
        // fault comes back without a pair and ends the loop.
        check = CheckLattice(page.UsedLines());
    }
    return check.Fault;
}

}  // namespace kesta
