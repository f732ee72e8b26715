/*
 * Checks the editing of the monitors and correctors used in one plane. The lattice and the current
 * lists are merged into rows with a state each, the states are toggled, and the rows are turned
 * back into lists. A unit missing from the lists shows as removed, so it can be brought back.
 */
#include "core/orbits/equipment_editing.h"

#include <gtest/gtest.h>

#include "core/orbits/correction_units.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(EquipmentEditing, ShowsEveryCandidateAndRebuildsTheLists)
{
    const Unit drift = test::Drift("D", 1);
    Model model = test::ModelOf({{.UnitType = UnitKind::HPickup},
                                 {.UnitType = UnitKind::HCorrector},
                                 drift,
                                 {.UnitType = UnitKind::HVPickup},
                                 {.UnitType = UnitKind::HVCorrector},
                                 {.UnitType = UnitKind::HPickup},
                                 {.UnitType = UnitKind::VCorrector}});
    // Finds monitors 1, 4, 6 and correctors 2, 5; the vertical corrector at unit 7 is no candidate
    // in this plane.
    PlaneEquipment equipment = CollectPlaneEquipment(model.Lattice, Plane::Horizontal);
    equipment.Pickups = {{1, PickupUse::SetZero}, {6, PickupUse::Normal}};  // unit 4 removed
    // Index 1 is the second corrector found, unit 5.
    equipment.Correctors[1].Use = CorrectorUse::DiscountUse;

    EquipmentRows rows = EditorRows(model.Lattice, Plane::Horizontal, equipment);
    using enum EquipmentState;
    EXPECT_EQ(rows.Monitors, (std::vector<EquipmentRow>{{1, SetZero}, {4, Removed}, {6, Normal}}));
    EXPECT_EQ(rows.Correctors, (std::vector<EquipmentRow>{{2, Normal}, {5, DiscountUse}}));

    ToggleState(rows.Monitors[0], SetZero, true);     // off again
    ToggleState(rows.Monitors[1], Removed, true);     // back in
    ToggleState(rows.Correctors[1], Removed, false);  // replaces the discount
    ToggleState(rows.Correctors[0], SetZero, false);  // not a corrector's state
    ASSERT_EQ(RebuildEquipment(rows, equipment), RebuildFault::None);
    EXPECT_EQ(equipment.Pickups, (std::vector<PickupEntry>{{1}, {4}, {6}}));
    // Unit 5 was removed and the refused state left unit 2 normal, so one plain entry remains.
    EXPECT_EQ(equipment.Correctors, (std::vector<CorrectorEntry>{{2}}));
}

// A refused rebuild leaves the lists as they were, never half rebuilt.
TEST(EquipmentEditing, ARefusedRebuildKeepsTheLists)
{
    EquipmentRows rows;
    for (int k = 1; k <= MaxPickups + 1; ++k) rows.Monitors.push_back({k});
    // The rows hold no correctors, so a rebuild that wrote that list before refusing the monitors
    // would lose unit 8.
    PlaneEquipment equipment{.Pickups = {{7}}, .Correctors = {{8}}};
    const PlaneEquipment before = equipment;
    EXPECT_EQ(RebuildEquipment(rows, equipment), RebuildFault::TooManyMonitors);
    EXPECT_EQ(equipment, before);
}

}  // namespace
}  // namespace kesta
