#include "core/editor/recombination.h"

#include <fmt/format.h>

#include "core/model/family_names.h"

namespace kesta {
namespace {

bool CanCombine(const Unit& slice)
{
    return !slice.UnitName.IsBlank() && slice.UnitLength != 0 && slice.Kind() != UnitKind::RectangularBend &&
           slice.EdgeAngle1 == 0 && slice.EdgeAngle2 == 0 && slice.SolenoidEntryEnd == slice.SolenoidExitEnd;
}

/// How many lines from the first on are slices of one family.
int RunLength(std::span<const Unit> lines)
{
    const Unit& first = lines.front();
    const auto end = std::ranges::find_if(
        lines, [&](const Unit& line) { return line.UnitName != first.UnitName || line.UnitType != first.UnitType; });
    return static_cast<int>(end - lines.begin());
}

Unit Multiplied(Unit slice, int count)
{
    slice.UnitLength *= count;
    slice.BendAngleH *= count;
    slice.BendAngleV *= count;
    return slice;
}

/// The name with room for a mark behind it. One of full length keeps its last character, often a serial number.
std::string ShortenedName(const NameText& name, std::size_t markLength)
{
    std::string stem = name.String();
    if (stem.size() + markLength > NameText::MaxLength) stem.erase(NameText::MaxLength - markLength - 1, markLength);
    return stem;
}

/// Joins the runs of a lattice in their order.
class Combiner {
public:
    explicit Combiner(std::span<const Unit> lines) : names_{lines} {}

    /// The units that `count` such slices give. The family's earlier runs tell how long its magnets are: each of them
    /// that fits is taken off the end, and what is left becomes a unit of its own.
    std::vector<Unit> Join(const Unit& slice, int count)
    {
        std::vector<Whole>& earlier = wholes_[slice.UnitName];
        std::vector<Unit> units;
        for (const Whole& whole : earlier) {
            if (whole.SliceCount > count) continue;
            units.push_back(Made(slice, whole));
            count -= whole.SliceCount;
        }
        if (count == 1) units.push_back(slice);
        if (count > 1) {
            earlier.push_back({count, NameFor(slice, count, earlier)});
            units.push_back(Made(slice, earlier.back()));
        }
        std::ranges::reverse(units);
        return units;
    }

private:
    struct Whole {
        int SliceCount;
        NameText Name;
    };

    static Unit Made(const Unit& slice, const Whole& whole)
    {
        Unit unit = Multiplied(slice, whole.SliceCount);
        unit.UnitName = whole.Name;
        return unit;
    }

    NameText NameFor(const Unit& slice, int count, const std::vector<Whole>& earlier)
    {
        const auto known = std::ranges::find(earlier, count, &Whole::SliceCount);
        if (known != earlier.end()) return known->Name;
        const std::string mark = fmt::format("{{{}}}", count);
        return names_.Claim(Multiplied(slice, count), ShortenedName(slice.UnitName, mark.size()), mark);
    }

    FamilyNames names_;
    std::unordered_map<NameText, std::vector<Whole>> wholes_;
};

}  // namespace

void CombineDividedUnits(LinePage& page)
{
    std::span<const Unit> rest = page.UsedLines();
    Combiner combiner{rest};
    std::vector<Unit> combined;
    while (!rest.empty()) {
        const int count = CanCombine(rest.front()) ? RunLength(rest) : 1;
        std::ranges::copy(combiner.Join(rest.front(), count), std::back_inserter(combined));
        rest = rest.subspan(count);
    }
    page.ReplaceAndCut({1, page.LastUsedLine()}, combined);
}

}  // namespace kesta
