// The editor of one plane's monitors and correctors: every candidate of the plane with its state, and the lists
// rebuilt from them.
#pragma once

#include <vector>

#include "core/model/model.h"

namespace kesta {

enum class EquipmentState { Normal, Removed, SetZero, DiscountRemove, DiscountUse };

struct EquipmentRow {
    int Unit = 0;
    EquipmentState State = EquipmentState::Normal;

    bool operator==(const EquipmentRow&) const = default;
};

struct EquipmentRows {
    std::vector<EquipmentRow> Monitors, Correctors;
};

/// Every candidate of the plane in beam order. One that is not at the next place of its list is removed, so a list
/// is read as an ordered selection of the candidates.
EquipmentRows EditorRows(const Lattice& lattice, Plane plane, const PlaneEquipment& equipment);

/// A button of the editor: the state if the row does not have it, back to normal if it does. Monitors take only
/// `Removed` and `SetZero`, correctors `Removed` and the two discounts; other states change nothing.
void ToggleState(EquipmentRow& row, EquipmentState state, bool monitor);

enum class [[nodiscard]] RebuildFault{None, TooManyMonitors, TooManyCorrectors};

/// The lists of the rows that are not removed, stored in `equipment` only when each has at most `MaxPickups` entries.
RebuildFault RebuildEquipment(const EquipmentRows& rows, PlaneEquipment& equipment);

}  // namespace kesta
