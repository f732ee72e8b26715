// Snapshots of the lattice: what goes in comes out exactly.
#include <gtest/gtest.h>

#include "core/files/snapshots.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

TEST(Stores, SnapshotsGiveBackExactlyWhatWasKept)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    // Each slot gets its own orbit value, slot 2 for example {2e-3, -2e-4}, so a slot that is lost
    // or shifted shows up in the comparison.
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) model.Orbit.OrbitX[k] = {1e-3 * k, -1e-4 * k};
    const Model original = model;

    SaveTempLattice(model, Snapshot::BeforeEddyCurrents);
    model.Lattice.QuadGradient[1] = 7;
    // A shorter lattice must grow back: loading has to restore the count as well as the units
    // behind unit 3.
    model.Lattice.UnitCount = 3;
    model.Orbit.OrbitX[2] = {};
    ASSERT_TRUE(LoadTempLattice(model, Snapshot::BeforeEddyCurrents, AfterLoading::Erase));
    EXPECT_TRUE(GetUnits(model.Lattice) == GetUnits(original.Lattice));
    EXPECT_EQ(model.Orbit.OrbitX, original.Orbit.OrbitX);
    // The first load erased the snapshot, so a second one finds nothing.
    EXPECT_FALSE(LoadTempLattice(model, Snapshot::BeforeEddyCurrents));
}

}  // namespace
}  // namespace kesta
