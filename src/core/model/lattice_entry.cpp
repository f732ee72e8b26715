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

LatticeEntry EnterLattice(std::span<Unit> lattice, bool checked)
{
    LatticeEntry entry;
    if (checked) {
        // The check's rules for the lattice as a whole come first and last, as in the check: the lengths must not add
        // up to 0, both as they stand and as the check leaves them, and the editor has room for one unit fewer than a
        // file.
        double length = 0, normalisedLength = 0;
        for (const Unit& unit : lattice) length += unit.UnitLength;
        if (length == 0) entry.Refused = LatticeFault{FaultKind::NoLength, 1, UnitField::Type};
        for (std::size_t k = 0; !entry.Refused && k < lattice.size(); ++k) {
            const int line = static_cast<int>(k) + 1;
            if (line == MaxUnits) {
                entry.Refused = LatticeFault{FaultKind::TooManyUnits, line, UnitField::Type};
            } else if (const std::optional<UnitFault> fault = BrokenUnitRule(lattice[k])) {
                // A keyword that the check would only rewrite, as "quadr", is among the rules broken.
                entry.Refused = LatticeFault{fault->Kind, line, fault->Column};
            }
            if (entry.Refused) break;
            // The units that the program alone places, such as scatterers, are no kind that the check reads: it
            // leaves them to the rules above.
            UnitNormalisation normal = CheckNormalisation(lattice[k]);
            normalisedLength += normal.Fault ? lattice[k].UnitLength : normal.Normalised.UnitLength;
            if (!normal.Fault && !normal.Changes.empty()) {
                entry.Changed.push_back({line, std::move(normal.Normalised), std::move(normal.Changes)});
            }
        }
        if (!entry.Refused && normalisedLength == 0) {
            entry.Refused = LatticeFault{FaultKind::NoLength, 1, UnitField::Type};
        }
        if (entry.Refused) entry.Changed.clear();
    }
    entry.Renamed = EnterUnits(lattice, 0, lattice.size()).Renamed;
    return entry;
}

}  // namespace kesta
