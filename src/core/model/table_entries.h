#pragma once

#include "core/model/unit_tables.h"

namespace kesta {

/// Removes entry `n` of the eddy-current, scatterer or rotation-plane table and closes the gap.
/// Does nothing unless that entry is in use.
template <class Record>
void DeleteEntry(UnitTable<Record>& table, int n)
{
    const int count = CountEntries(table);
    if (n < 1 || n > count) return;
    for (int j = n; j < count; ++j) table[j] = table[j + 1];
    table[count] = {};
}

/// Calls `visit` for each of the three tables, in the order of the lattice file.
void ForEachTable(auto& tables, auto visit)
{
    visit(tables.EddyCurrentTable);
    visit(tables.ScattererTable);
    visit(tables.RotationPlaneTable);
}

}  // namespace kesta
