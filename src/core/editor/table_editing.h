// Editing the tables whose entries refer to units: rotation planes, scatterers and eddy-current data.
#pragma once

#include "core/editor/material_table.h"
#include "core/model/lattice.h"

namespace kesta {

/// Points each entry at the first unit of its name again, after the lattice has been edited. An entry is deleted if
/// there is none, or if that unit is of another type. Rotation planes and entries of unnamed units mean one unit and
/// not a family, so they stay where they are while name and type fit there.
void ResolveUnitTables(UnitTables& tables, const Lattice& lattice);

/// Appends a plane for `unit` to a table that is not full, and removes any that the unit had.
void AddRotationPlane(UnitTable<RotationPlaneRecord>& table, const Lattice& lattice, int unit, double angle);

/// The number of the entry for `unit` or its family; 0 if there is none.
int FindScatterer(const UnitTable<ScattererRecord>& table, const Lattice& lattice, int unit);

/// Overwrites the entry that `FindScatterer` gives, or appends one to a table that is not full. Returns its number.
int StoreScatterer(UnitTable<ScattererRecord>& table, const Lattice& lattice, int unit, const Material& material,
                   const ScatteringData& data);

/// Sorts the entries by unit.
void TidyRotationPlanes(UnitTable<RotationPlaneRecord>& table);

/// Sorts the entries by unit, drops those beyond the lattice and renews the fixed data of their materials.
void TidyScatterers(UnitTable<ScattererRecord>& table, int unitCount);

}  // namespace kesta
