#include "core/editor/import.h"

#include <unordered_map>

#include "core/editor/family_names.h"

namespace kesta {
namespace {

void FillInMissingValues(Unit& unit, const Unit& receiver, FileLayout layout)
{
    if (layout < FileLayout::V31) unit.MagnetGap = receiver.MagnetGap;
    if (layout < FileLayout::V30) {
        unit.ChamberWallsH = receiver.ChamberWallsH;
        unit.ChamberWallsV = receiver.ChamberWallsV;
        unit.ApertureShape = receiver.ApertureShape;
    }
}

/// Gives each family of `imported` whose name belongs in `present` to a unit with other values a name of its own.
std::vector<ImportRename> SeparateFamilies(std::span<const Unit> present, std::span<Unit> imported)
{
    std::unordered_map<NameText, const Unit*> inUse;
    for (const Unit& unit : present) {
        if (!unit.UnitName.IsBlank()) inUse.try_emplace(unit.UnitName, &unit);
    }
    // The new names must be free in both lattices.
    std::vector<Unit> everyName{present.begin(), present.end()};
    everyName.insert(everyName.end(), imported.begin(), imported.end());
    FamilyNames names{everyName};

    std::unordered_map<NameText, NameText> chosen;  // a family of the file is judged by its first member
    std::vector<ImportRename> renamed;
    for (Unit& unit : imported) {
        if (unit.UnitName.IsBlank()) continue;
        const auto [choice, first] = chosen.try_emplace(unit.UnitName, unit.UnitName);
        if (first) {
            const auto holder = inUse.find(unit.UnitName);
            if (holder != inUse.end() && !IsSameMagnet(unit, *holder->second)) {
                choice->second = names.Claim(unit, unit.UnitName.View(), "");
                renamed.push_back({unit.UnitName, choice->second});
            }
        }
        unit.UnitName = choice->second;
    }
    return renamed;
}

}  // namespace

ImportPlan PlanImport(const LinePage& page, int line, int fileUnitCount)
{
    const int unused = MaxUnits - page.LastUsedLine();
    const int fromLineOn = MaxUnits - line + 1;
    const bool runsOff = fileUnitCount > fromLineOn;
    return {.LosesUnits = fileUnitCount > unused,
            .LosesImportedUnits = runsOff,
            .UnitCount = runsOff ? std::min(unused, fromLineOn) : fileUnitCount};
}

std::vector<ImportRename> ImportLattice(LinePage& page, int line, const LatticeDocument& file)
{
    const int count = PlanImport(page, line, static_cast<int>(file.Units.size())).UnitCount;
    std::vector<Unit> units{file.Units.begin(), file.Units.begin() + count};
    const std::span receivers = page.Lines({line, count});
    for (int k = 0; k < count; ++k) FillInMissingValues(units[k], receivers[k], LayoutOf(file.FileVersionCode));
    std::vector<ImportRename> renamed = SeparateFamilies(page.UsedLines(), units);
    page.ReplaceAndCut({line, 0}, units);
    return renamed;
}

}  // namespace kesta
