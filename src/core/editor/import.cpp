#include "core/editor/import.h"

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
    for (int k = 0; k < count; ++k) FillInMissingValues(units[k], receivers[k], LayoutOf(file.FileVersionCode));
    page.ReplaceAndCut({line, 0}, units);
}

}  // namespace kesta
