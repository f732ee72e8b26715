#include "core/model/lattice_entry.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace kesta {

LatticeEntry EnterUnits(std::span<Unit> lines, std::size_t first, std::size_t count)
{
    const std::span incoming = lines.subspan(first, count);
    const std::span<const Unit> parts[] = {lines.first(first), lines.subspan(first + count)};
    std::unordered_map<NameText, const Unit*> present;
    for (const std::span<const Unit> part : parts) {
        for (const Unit& unit : part) {
            if (!unit.UnitName.IsBlank()) present.try_emplace(unit.UnitName, &unit);
        }
    }
    // Made at the first clash. The new names must be free among all the lines, and a name belongs to the lines that
    // were there before it belongs to those that came.
    std::optional<FamilyNames> names;
    const auto makeNames = [&] {
        std::vector<Unit> everyName{parts[0].begin(), parts[0].end()};
        everyName.insert(everyName.end(), parts[1].begin(), parts[1].end());
        everyName.insert(everyName.end(), incoming.begin(), incoming.end());
        names.emplace(everyName);
    };
    // The sets of values that have come in under each name, each with a member and the name that the set took.
    struct ValueSet {
        const Unit* Member;
        NameText Name;
    };
    std::unordered_map<NameText, std::vector<ValueSet>> sets;
    LatticeEntry entry;
    for (Unit& unit : incoming) {
        if (unit.UnitName.IsBlank()) continue;
        std::vector<ValueSet>& known = sets[unit.UnitName];
        auto set =
            std::ranges::find_if(known, [&](const ValueSet& other) { return IsSameMagnet(unit, *other.Member); });
        if (set == known.end()) {
            const auto holder = present.find(unit.UnitName);
            const bool taken = !known.empty() || (holder != present.end() && !IsSameMagnet(unit, *holder->second));
            NameText name = unit.UnitName;
            if (taken) {
                if (!names) makeNames();
                name = names->Claim(unit, unit.UnitName.View(), "");
                if (name != unit.UnitName) entry.Renamed.push_back({unit.UnitName, name});
            }
            known.push_back({&unit, name});
            set = known.end() - 1;
        }
        unit.UnitName = set->Name;
    }
    return entry;
}

LatticeEntry EnterUnits(std::span<Unit> lattice)
{
    return EnterUnits(lattice, 0, lattice.size());
}

}  // namespace kesta
