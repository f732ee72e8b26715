/*
 * Copies the units and the orbit out of the model and puts them back, either through a value that
 * the caller holds or through the model's map, which keeps one snapshot for each place. Saving and
 * loading by place are built on TakeSnapshot and RestoreSnapshot.
 */
#include "core/files/snapshots.h"

#include <algorithm>

namespace kesta {

LatticeSnapshot TakeSnapshot(const Model& model)
{
    const Orbit& orbit = model.Orbit;
    const int count = model.Lattice.UnitCount;
    return {.Units = GetUnits(model.Lattice),
            .OrbitX{orbit.OrbitX.begin(), orbit.OrbitX.begin() + count},
            .OrbitZ{orbit.OrbitZ.begin(), orbit.OrbitZ.begin() + count}};
}

void RestoreSnapshot(Model& model, const LatticeSnapshot& snapshot)
{
    SetUnits(model.Lattice, snapshot.Units, BlankUnit(model.Settings));
    std::ranges::copy(snapshot.OrbitX, model.Orbit.OrbitX.begin());
    std::ranges::copy(snapshot.OrbitZ, model.Orbit.OrbitZ.begin());
}

void SaveTempLattice(Model& model, Snapshot place)
{
    model.Snapshots.Snapshots[place] = TakeSnapshot(model);
}

bool LoadTempLattice(Model& model, Snapshot place, AfterLoading after)
{
    const auto found = model.Snapshots.Snapshots.find(place);
    if (found == model.Snapshots.Snapshots.end()) return false;
    RestoreSnapshot(model, found->second);
    // Erasing comes last because `found` points into the map, and its snapshot is gone once the
    // place is erased.
    if (after == AfterLoading::Erase) EraseTempLattice(model, place);
    return true;
}

void EraseTempLattice(Model& model, Snapshot place)
{
    model.Snapshots.Snapshots.erase(place);
}

}  // namespace kesta
