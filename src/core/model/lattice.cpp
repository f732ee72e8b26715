#include "core/model/lattice.h"

namespace kesta {
namespace {

/// Calls `visit(array, field)` for each array of the lattice and the field of a unit that belongs to it.
void ForEachField(auto& lattice, auto& unit, auto visit)
{
    visit(lattice.UnitName, unit.UnitName);
    visit(lattice.UnitType, unit.UnitType);
    visit(lattice.UnitLength, unit.UnitLength);
    visit(lattice.BendAngleH, unit.BendAngleH);
    visit(lattice.BendAngleV, unit.BendAngleV);
    visit(lattice.EdgeAngle1, unit.EdgeAngle1);
    visit(lattice.EdgeAngle2, unit.EdgeAngle2);
    visit(lattice.QuadGradient, unit.QuadGradient);
    visit(lattice.SextupoleStrength, unit.SextupoleStrength);
    visit(lattice.SkewQuadStrength, unit.SkewQuadStrength);
    visit(lattice.ThinQuadStrength, unit.ThinQuadStrength);
    visit(lattice.MultipoleStrength, unit.MultipoleStrength);
    visit(lattice.MultipoleOrder, unit.MultipoleOrder);
    visit(lattice.SolenoidStrength, unit.SolenoidStrength);
    visit(lattice.SolenoidEntryEnd, unit.SolenoidEntryEnd);
    visit(lattice.SolenoidExitEnd, unit.SolenoidExitEnd);
    visit(lattice.MagnetGap, unit.MagnetGap);
    visit(lattice.ChamberWallsH, unit.ChamberWallsH);
    visit(lattice.ChamberWallsV, unit.ChamberWallsV);
    visit(lattice.ApertureShape, unit.ApertureShape);
}

}  // namespace

Unit GetUnit(const Lattice& lattice, int slot)
{
    Unit unit;
    ForEachField(lattice, unit, [slot](const auto& array, auto& field) { field = array[slot]; });
    return unit;
}

void SetUnit(Lattice& lattice, int slot, const Unit& unit)
{
    ForEachField(lattice, unit, [slot](auto& array, const auto& field) { array[slot] = field; });
}

std::vector<Unit> GetUnits(const Lattice& lattice)
{
    std::vector<Unit> units;
    units.reserve(lattice.UnitCount);
    for (int k = 1; k <= lattice.UnitCount; ++k) units.push_back(GetUnit(lattice, k));
    return units;
}

void SetUnits(Lattice& lattice, std::span<const Unit> units, const Unit& blank)
{
    assert(units.size() <= MaxUnits);
    lattice.UnitCount = 0;
    double totalLength = 0;
    for (const Unit& unit : units) {
        SetUnit(lattice, ++lattice.UnitCount, unit);
        totalLength += unit.UnitLength;
    }
    FillUnits(lattice, lattice.EndSlot(), blank);
    lattice.UnitLength[lattice.EndSlot()] = totalLength;
}

void FillUnits(Lattice& lattice, int first, const Unit& unit)
{
    ForEachField(lattice, unit, [first](auto& array, const auto& field) { array.Fill(field, first); });
}

int FindLastUsedUnit(const Lattice& lattice)
{
    int slot = MaxUnits;
    while (slot > 0 && lattice.Kind(slot) == UnitKind::Blank) --slot;
    return slot;
}

}  // namespace kesta
