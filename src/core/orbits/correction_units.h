// Which units act as monitors and correctors of an orbit correction.
#pragma once

#include <vector>

#include "core/model/model.h"

namespace kesta {

/// Every monitor and corrector of the plane in beam order, all of them in normal use, as many as there are.
PlaneEquipment CollectPlaneEquipment(const Lattice& lattice, Plane plane);

/// What the collection has to say. Those that make a correction impossible stop it.
enum class CollectionNote {
    TooManyMonitors,            ///< more than `MaxPickups` monitors in the plane's list
    TooManyCorrectors,          ///< the same for correctors
    MonitorsFromQuadrupoles,    ///< there are none of the plane's type, so the quadrupoles stand in
    CorrectorsFromQuadrupoles,  ///< the same for correctors
    TooManyQuadMonitors,        ///< more than `MaxPickups` quadrupoles, as when they have been sliced
    TooManyQuadCorrectors,
    NoQuadrupoles,  ///< none to stand in
};

constexpr bool StopsCorrection(CollectionNote note)
{
    return note != CollectionNote::MonitorsFromQuadrupoles && note != CollectionNote::CorrectorsFromQuadrupoles;
}

/// The monitors and correctors of one correction.
struct CorrectionUnits {
    std::vector<PickupEntry> Monitors;
    std::vector<CorrectorEntry> Correctors;
    bool MonitorTypes = true;    ///< the plane's monitor types, rather than the quadrupoles
    bool CorrectorTypes = true;  ///< the same for correctors
    std::vector<CollectionNote> Notes;

    bool Usable() const;
};

/// Takes the plane's lists when `monitorTypes` and `correctorTypes` ask for them, or every quadrupole in their place
/// (in normal use); an empty list also turns to the quadrupoles.
CorrectionUnits CollectCorrectionUnits(const Lattice& lattice, const PlaneEquipment& equipment, bool monitorTypes,
                                       bool correctorTypes);

}  // namespace kesta
