/*
 * Keeps table entries in step with the units they refer to. An entry carries a unit's slot, name
 * and type; after the lattice has changed, name and type serve to find the slot again. Used
 * entries are numbered from 1 up to CountEntries, so a new one goes to the number after that, and
 * a search that ends at 0 has found nothing.
 */
#include "core/editor/table_editing.h"

#include <type_traits>

#include "core/model/table_entries.h"

namespace kesta {
namespace {

template <class Record>
std::span<Record> UsedEntries(UnitTable<Record>& table)
{
    return {table.begin(), table.begin() + CountEntries(table)};
}

template <class Record>
void DeleteEntriesIf(UnitTable<Record>& table, auto unwanted)
{
    // Runs from the last entry down, so a deletion that closes the gap can only move entries that
    // were already tested.
    for (int n = CountEntries(table); n >= 1; --n) {
        if (unwanted(table[n])) DeleteEntry(table, n);
    }
}

template <class Record>
void SortByUnit(UnitTable<Record>& table)
{
    // The sort is stable: entries of the same unit keep their order.
    std::ranges::stable_sort(UsedEntries(table), {}, &Record::UnitIndex);
}

void PointAt(auto& entry, const Lattice& lattice, int unit)
{
    entry.UnitIndex = unit;
    entry.UnitName = lattice.UnitName[unit];
    entry.UnitType = lattice.UnitType[unit];
}

/// The unit that the entry means now; 0 if it is gone.
template <class Record>
int ResolvedUnit(const Record& entry, const Lattice& lattice)
{
    const auto fits = [&](int unit) {
        return unit <= lattice.UnitCount && lattice.UnitName[unit] == entry.UnitName &&
               lattice.UnitType[unit] == entry.UnitType;
    };
    const bool individual = std::is_same_v<Record, RotationPlaneRecord> || entry.UnitName.IsBlank();
    if (individual && fits(entry.UnitIndex)) return entry.UnitIndex;

    // Without a match this ends at UnitCount + 1, which `fits` rejects before it reads the
    // lattice. Only the first unit of the name counts: if its type differs, the result is 0 even
    // if a later one would fit.
    int first = 1;
    while (first <= lattice.UnitCount && lattice.UnitName[first] != entry.UnitName) ++first;
    return fits(first) ? first : 0;
}

template <class Record>
void Resolve(UnitTable<Record>& table, const Lattice& lattice)
{
    // Entries without a unit must go first, since the next pass stores every result as a slot and
    // would write 0 for them.
    DeleteEntriesIf(table, [&](const Record& entry) { return ResolvedUnit(entry, lattice) == 0; });
    for (Record& entry : UsedEntries(table)) entry.UnitIndex = ResolvedUnit(entry, lattice);
}

}  // namespace

void ResolveUnitTables(UnitTables& tables, const Lattice& lattice)
{
    ForEachTable(tables, [&](auto& table) { Resolve(table, lattice); });
}

void AddRotationPlane(UnitTable<RotationPlaneRecord>& table, const Lattice& lattice, int unit, double angle)
{
    DeleteEntriesIf(table, [unit](const RotationPlaneRecord& plane) { return plane.UnitIndex == unit; });
    RotationPlaneRecord& plane = table[CountEntries(table) + 1];
    PointAt(plane, lattice, unit);
    plane.TiltAngle = angle;
}

int FindScatterer(const UnitTable<ScattererRecord>& table, const Lattice& lattice, int unit)
{
    // Searches backwards, so the last of several matching entries wins.
    int n = CountEntries(table);
    while (n > 0 && table[n].UnitIndex != unit && table[n].UnitName != lattice.UnitName[unit]) --n;
    return n;
}

int StoreScatterer(UnitTable<ScattererRecord>& table, const Lattice& lattice, int unit, const Material& material,
                   const ScatteringData& data)
{
    int n = FindScatterer(table, lattice, unit);
    if (n == 0) {
        n = CountEntries(table) + 1;
        // Only a new entry gets this shape; an overwritten one keeps its own.
        table[n] = {.ShapeText = "Flat"};
    }
    ScattererRecord& scatterer = table[n];
    PointAt(scatterer, lattice, unit);
    SetMaterial(scatterer, material);
    scatterer.Density = material.IsVacuum() ? 0 : data.Density;
    scatterer.RadiationLength = data.RadiationLength;
    scatterer.CollisionLength = data.CollisionLength;
    scatterer.InelasticLength = data.InelasticLength;
    return n;
}

void TidyRotationPlanes(UnitTable<RotationPlaneRecord>& table)
{
    SortByUnit(table);
}

void TidyScatterers(UnitTable<ScattererRecord>& table, int unitCount)
{
    DeleteEntriesIf(table, [unitCount](const ScattererRecord& entry) { return entry.UnitIndex > unitCount; });
    SortByUnit(table);
    for (ScattererRecord& scatterer : UsedEntries(table)) {
        // An entry whose material is not in the list keeps its data, and density and the editable
        // lengths are left alone in either case.
        if (const Material* material = FindMaterial(scatterer.MaterialName)) SetMaterial(scatterer, *material);
    }
}

}  // namespace kesta
