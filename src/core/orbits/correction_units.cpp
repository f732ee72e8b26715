/*
 * Picks the units that measure and steer the orbit in one plane, and notes what was replaced or
 * stands in the way. A pass over the lattice gathers the equipment lists; the selection then
 * copies them, or puts quadrupoles in place of a list that is empty or not wanted. Whether the
 * result can be used follows from the notes and from both lists being filled.
 */
#include "core/orbits/correction_units.h"

#include <algorithm>

#include "core/model/unit_search.h"

namespace kesta {

PlaneEquipment CollectPlaneEquipment(const Lattice& lattice, Plane plane)
{
    PlaneEquipment equipment;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        // The two tests are independent, so a unit that passes both enters both lists.
        if (IsPickup(lattice.Kind(k), plane)) equipment.Pickups.push_back({.Unit = k});
        if (IsCorrector(lattice.Kind(k), plane)) equipment.Correctors.push_back({.Unit = k});
    }
    return equipment;
}

bool CorrectionUnits::Usable() const
{
    return !Monitors.empty() && !Correctors.empty() && std::ranges::none_of(Notes, StopsCorrection);
}

CorrectionUnits CollectCorrectionUnits(const Lattice& lattice, const PlaneEquipment& equipment, bool monitorTypes,
                                       bool correctorTypes)
{
    using enum CollectionNote;
    // The flags record what is used, not what was asked for: a wanted but empty list gives false.
    CorrectionUnits units{.MonitorTypes = monitorTypes && !equipment.Pickups.empty(),
                          .CorrectorTypes = correctorTypes && !equipment.Correctors.empty()};
    if (units.MonitorTypes) {
        // A list that is too long is left out whole, not cut.
        if (std::ssize(equipment.Pickups) > MaxPickups)
            units.Notes.push_back(TooManyMonitors);
        else
            units.Monitors = equipment.Pickups;
    }
    if (units.CorrectorTypes) {
        if (std::ssize(equipment.Correctors) > MaxPickups)
            units.Notes.push_back(TooManyCorrectors);
        else
            units.Correctors = equipment.Correctors;
    }
    // Only the notes on overlong lists can be present here. They end the collection, so
    // quadrupoles never replace a list for being too long.
    if (!units.Notes.empty()) return units;
    if (monitorTypes && !units.MonitorTypes) units.Notes.push_back(MonitorsFromQuadrupoles);
    if (correctorTypes && !units.CorrectorTypes) units.Notes.push_back(CorrectorsFromQuadrupoles);
    if (units.MonitorTypes && units.CorrectorTypes) return units;

    std::vector<int> quadrupoles;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (lattice.Kind(k) == UnitKind::Quadrupole) quadrupoles.push_back(k);
    }
    if (std::ssize(quadrupoles) > MaxPickups) {
        if (!units.MonitorTypes) units.Notes.push_back(TooManyQuadMonitors);
        if (!units.CorrectorTypes) units.Notes.push_back(TooManyQuadCorrectors);
        // The first `MaxPickups` in beam order remain, but the notes just added still stop the
        // correction.
        quadrupoles.resize(MaxPickups);
    }
    if (quadrupoles.empty()) units.Notes.push_back(NoQuadrupoles);
    for (const int unit : quadrupoles) {
        // One quadrupole may serve as monitor and corrector at once.
        if (!units.MonitorTypes) units.Monitors.push_back({.Unit = unit});
        if (!units.CorrectorTypes) units.Correctors.push_back({.Unit = unit});
    }
    return units;
}

}  // namespace kesta
