/*
 * Moves units between the parallel arrays and single Unit values, one by one or as a whole
 * lattice. Copies walk the declared unit fields, so a new field has to be declared there to be
 * carried along.
 */
#include "core/model/lattice.h"

#include "core/model/unit_kinds.h"

namespace kesta {

Unit GetUnit(const Lattice& lattice, int slot)
{
    Unit unit;
    ForEachUnitField([&](const auto& declared) { Of(unit, declared.Place) = Of(lattice, slot, declared.Place); });
    return unit;
}

void SetUnit(Lattice& lattice, int slot, const Unit& unit)
{
    ForEachUnitField([&](const auto& declared) { Of(lattice, slot, declared.Place) = Of(unit, declared.Place); });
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
    // A full lattice of 5001 units puts the end slot at 5002, still inside the arrays.
    assert(units.size() <= MaxUnits);
    lattice.UnitCount = 0;
    double totalLength = 0;
    for (const Unit& unit : units) {
        SetUnit(lattice, ++lattice.UnitCount, unit);
        totalLength += unit.UnitLength;
    }
    FillUnits(lattice, lattice.EndSlot(), blank);
    // Has to come after the fill, which begins at the end slot and would overwrite the total.
    lattice.UnitLength[lattice.EndSlot()] = totalLength;
}

void FillUnits(Lattice& lattice, int first, const Unit& unit)
{
    for (int slot = first; slot <= UnitArray<Unit>::size(); ++slot) SetUnit(lattice, slot, unit);
}

int FindLastUsedUnit(const Lattice& lattice)
{
    // Starts from the editor's last line, not from the unit count, and stops at the first line
    // with a type, so blank lines further up do not matter.
    int slot = MaxUnits;
    while (slot > 0 && lattice.Kind(slot) == UnitKind::Blank) --slot;
    return slot;
}

}  // namespace kesta
