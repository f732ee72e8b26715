#include "core/model/family_names.h"

#include <optional>

#include <fmt/format.h>

namespace kesta {
namespace {

NameText Joined(std::string_view stem, std::string_view ending)
{
    return fmt::format("{}{}", stem.substr(0, NameText::MaxLength - ending.size()), ending);
}

}  // namespace

bool IsSameMagnet(Unit one, const Unit& other)
{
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
    if (!name.IsBlank() && !holder.Claimed && IsSameMagnet(unit, holder.Member)) {
        holder.Claimed = true;
        return name;
    }
    for (;;) {
        name = Joined(stem, fmt::format("~{}{}", ++holder.LastVariant, mark));
        const auto [variant, added] = holders_.try_emplace(name, Holder{.Member = unit, .Claimed = true});
        if (added) return name;
        if (!variant->second.Claimed && IsSameMagnet(unit, variant->second.Member)) {
            variant->second.Claimed = true;
            return name;
        }
    }
}

std::vector<FamilyRename> SeparateFamilies(std::span<Unit> lines, std::size_t first, std::size_t count)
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
    std::unordered_map<NameText, NameText> chosen;
    std::vector<FamilyRename> renamed;
    for (Unit& unit : incoming) {
        if (unit.UnitName.IsBlank()) continue;
        const auto [choice, firstMember] = chosen.try_emplace(unit.UnitName, unit.UnitName);
        if (firstMember) {
            const auto holder = present.find(unit.UnitName);
            if (holder != present.end() && !IsSameMagnet(unit, *holder->second)) {
                if (!names) makeNames();
                choice->second = names->Claim(unit, unit.UnitName.View(), "");
                renamed.push_back({unit.UnitName, choice->second});
            }
        }
        unit.UnitName = choice->second;
    }
    return renamed;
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
