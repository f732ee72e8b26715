/*
 * Hands out names for new families by keeping a record of each name in use, with one unit that
 * shows its values and a mark once it has been claimed. Two helpers look up and change names
 * directly in the lines.
 */
#include "core/model/family_names.h"

#include <fmt/format.h>

namespace kesta {
namespace {

NameText Joined(std::string_view stem, std::string_view ending)
{
    // Only the stem is shortened, so the number and mark that tell variants apart survive a long
    // name.
    return fmt::format("{}{}", stem.substr(0, NameText::MaxLength - ending.size()), ending);
}

}  // namespace

bool IsSameMagnet(Unit one, const Unit& other)
{
    // Works on its own copy of the first unit: the fields that may differ are made equal, and
    // everything else is then compared at once.
    one.UnitName = other.UnitName;
    one.ChamberWallsH = other.ChamberWallsH;
    one.ChamberWallsV = other.ChamberWallsV;
    one.ApertureShape = other.ApertureShape;
    return one == other;
}

FamilyNames::FamilyNames(std::span<const Unit> lines)
{
    for (const Unit& line : lines) {
        if (!line.UnitName.IsBlank()) holders_.try_emplace(line.UnitName, Holder{line});
    }
}

NameText FamilyNames::Claim(const Unit& unit, std::string_view stem, std::string_view mark)
{
    NameText name = Joined(stem, mark);
    Holder& holder = holders_.try_emplace(name, Holder{unit}).first->second;
    // A name that was free has just been entered with this very unit as its member, so it passes
    // the same test as a fitting name from the lattice.
    if (!name.IsBlank() && !holder.Claimed && IsSameMagnet(unit, holder.Member)) {
        holder.Claimed = true;
        return name;
    }
    for (;;) {
        // The count stays with the name without a number, so later claims carry on from it: the
        // first try is ~2, the next ~3. The reference to that record stays valid while the map
        // grows.
        name = Joined(stem, fmt::format("~{}{}", ++holder.LastVariant, mark));
        const auto [variant, added] = holders_.try_emplace(name, Holder{.Member = unit, .Claimed = true});
        if (added) return name;
        if (!variant->second.Claimed && IsSameMagnet(unit, variant->second.Member)) {
            variant->second.Claimed = true;
            return name;
        }
    }
}

bool IsNameInUse(std::span<const Unit> lines, const NameText& name)
{
    return std::ranges::find(lines, name, &Unit::UnitName) != lines.end();
}

int RenameFamily(std::span<Unit> lines, const NameText& presentName, const NameText& newName)
{
    int count = 0;
    for (Unit& line : lines) {
        if (line.UnitName != presentName) continue;
        line.UnitName = newName.IsBlank() ? BlankUnitName : newName;
        ++count;
    }
    return count;
}

}  // namespace kesta
