/*
 * Holds the editor's lines in a vector that is brought back to MaxUnits entries after each
 * replacement, so that line n is entry n - 1. Replace only adds a test for room to ReplaceAndCut,
 * which shifts the later lines and enters the new units into their families.
 */
#include "core/editor/line_page.h"

#include <algorithm>
#include <utility>

namespace kesta {
namespace {

int CountToLastUsed(std::span<const Unit> lines)
{
    // Blank lines above a used one count: used, blank, used, blank gives 3.
    int count = static_cast<int>(lines.size());
    while (count > 0 && lines[count - 1].Kind() == UnitKind::Blank) --count;
    return count;
}

}  // namespace

LinePage::LinePage(std::vector<Unit> units, const Unit& blank) : lines_{std::move(units)}, blank_{blank}
{
    lines_.resize(MaxUnits, blank_);
}

LinePage::LinePage(const Lattice& lattice, const Unit& blank) : blank_{blank}
{
    lines_.reserve(MaxUnits);
    for (int line = 1; line <= MaxUnits; ++line) lines_.push_back(GetUnit(lattice, line));
}

void LinePage::StoreIn(Lattice& lattice) const
{
    for (int line = 1; line <= MaxUnits; ++line) SetUnit(lattice, line, lines_[line - 1]);
}

int LinePage::LastUsedLine() const
{
    return CountToLastUsed(lines_);
}

std::span<Unit> LinePage::Lines(LineRange range)
{
    return std::span{lines_}.subspan(range.First - 1, range.Count);
}

std::span<const Unit> LinePage::Lines(LineRange range) const
{
    return std::span{lines_}.subspan(range.First - 1, range.Count);
}

bool LinePage::Replace(LineRange range, std::span<const Unit> units)
{
    const int usedBehind = LastUsedLine() - range.Last();
    const int needed = usedBehind > 0 ? static_cast<int>(units.size()) + usedBehind : CountToLastUsed(units);
    if (range.First - 1 + needed > MaxUnits) return false;
    ReplaceAndCut(range, units);
    return true;
}

void LinePage::ReplaceAndCut(LineRange range, std::span<const Unit> units)
{
    assert(range.First >= 1 && range.Count >= 0 && range.Last() <= MaxUnits);
    const auto first = lines_.begin() + (range.First - 1);
    lines_.insert(lines_.erase(first, first + range.Count), units.begin(), units.end());
    // Fills the foot with blank lines after a loss of lines, and drops what was pushed off the
    // page after a gain.
    lines_.resize(MaxUnits, blank_);
    // Units cut off again must not be entered: of 5 units put in at line MaxUnits - 1, only 2
    // arrive.
    const std::size_t arrived = std::min(units.size(), lines_.size() - (range.First - 1));
    for (const FamilyRename& renaming : EnterUnits(lines_, range.First - 1, arrived).Renamed) {
        if (std::ranges::find(renamed_, renaming) == renamed_.end()) renamed_.push_back(renaming);
    }
}

}  // namespace kesta
