// The editor of one plane's monitors and correctors: which of them take part in orbit corrections, and how.
#pragma once

#include <string>

#include "core/orbits/equipment_editing.h"
#include "platform/owner.h"

namespace kesta::ui {

/// A line of the editor: the unit's index in four characters, its name and the word of its state, if any.
std::string EquipmentLine(const Lattice& lattice, const EquipmentRow& row);

/// "EDIT  HORIZONTAL  PICKUPS  AND  CORRECTORS " or its vertical twin, for the plane's lists in
/// `model.Correction`. OK rebuilds them from the lines, and only when each list fits the correction; answers whether
/// it did.
bool EditPickupsAndCorrectors(platform::Owner owner, Model& model, Plane plane);

}  // namespace kesta::ui
