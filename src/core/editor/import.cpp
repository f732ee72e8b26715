#include "core/editor/import.h"

#include <unordered_map>

namespace kesta {
namespace {

/// The chamber is each unit's own and comes from the line that it lands on; the gap is its family's, and comes from
/// the line on which the family's first unit lands.
void FillInMissingValues(Unit& unit, const Unit& receiver, const Unit& familyReceiver, FileLayout layout)
{
    if (layout < FileLayout::V31) unit.MagnetGap = familyReceiver.MagnetGap;
    if (layout < FileLayout::V30) {
        unit.ChamberWallsH = receiver.ChamberWallsH;
        unit.ChamberWallsV = receiver.ChamberWallsV;
        unit.ApertureShape = receiver.ApertureShape;
    }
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

void ImportLattice(LinePage& page, int line, const LatticeDocument& file)
{
    const int count = PlanImport(page, line, static_cast<int>(file.Units.size())).UnitCount;
    std::vector<Unit> units{file.Units.begin(), file.Units.begin() + count};
    const std::span receivers = page.Lines({line, count});
    // Units of one name in the file are one magnet, and stay one: a gap taken from each line that they land on would
    // part them.
    std::unordered_map<NameText, int> firstOfName;
    for (int k = 0; k < count; ++k) {
        const int first = units[k].UnitName.IsBlank() ? k : firstOfName.try_emplace(units[k].UnitName, k).first->second;
        FillInMissingValues(units[k], receivers[k], receivers[first], LayoutOf(file.FileVersionCode));
    }
    page.ReplaceAndCut({line, 0}, units);
}

}  // namespace kesta
