// Copies of the lattice that are kept for later in the run. core/files fills and reads them.
#pragma once

#include <map>
#include <vector>

#include "core/model/orbit_data.h"
#include "core/model/unit_tables.h"

namespace kesta {

/// The lattice as it was, with the orbit through it. Element 0 of a vector belongs to unit 1.
struct LatticeSnapshot {
    std::vector<Unit> Units;
    std::vector<Coordinate> OrbitX, OrbitZ;
};

/// The places that hold a snapshot. Stored run k has the number 190 + k, so the first is `Study`.
enum class Snapshot {
    Undivided = 101,   ///< before the units were sliced
    MainWindow = 190,  ///< as the ring or line window was entered
    Study = 191,       ///< the central lattice of the ring or line window
    BeforeEddyCurrents = 201,
};

constexpr Snapshot RunSnapshot(int run)
{
    return static_cast<Snapshot>(static_cast<int>(Snapshot::MainWindow) + run);
}

struct SnapshotStore {
    std::map<Snapshot, LatticeSnapshot> Snapshots;
    int RunRecordCount = 0;  ///< stored off-axis and distorted-orbit runs
};

/// Drops the snapshots of the stored runs and, with them, the main window's. Does nothing while no run is stored.
void DeleteStoredRuns(SnapshotStore& store);

}  // namespace kesta
