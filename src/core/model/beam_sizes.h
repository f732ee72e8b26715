// Beam sizes and normalised coordinates, from the lattice functions at the entry of a unit.
// Along a track of several turns, `UnitOfPoint` gives the slot.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// (x/√β, x′·√β + α·x/√β), in which betatron motion is a circle.
Coordinate RealToNormalisedCoordinates(const Coordinate& real, const Twiss& twiss, Plane plane, int slot);
Coordinate NormalisedToRealCoordinates(const Coordinate& normalised, const Twiss& twiss, Plane plane, int slot);

Coordinate ComputeNormalisedDispersion(const Twiss& twiss, Plane plane, int slot);

/// The orbit at `point`, normalised with the optics of its unit in whichever turn it lies.
Coordinate NormaliseOrbitAtUnit(const Model& model, Plane plane, int point);

/// One sigma of the betatron size [mm]: from the sigma matrices if the planes are coupled or rotated, otherwise from
/// beta and the emittance, which grows along a line with scatterers.
double GetBeamHalfSize(const Model& model, Plane plane, int slot);

/// The betatron half-width [m] at the chosen number of sigmas.
double GetScaledBeamHalfSize(const Model& model, Plane plane, int slot);

/// The half-width [m] that the momentum spread adds.
double GetDispersionSize(const Model& model, Plane plane, int slot);

/// The centre [m] of the beam's envelope at `point` of the orbit arrays: the dispersion orbit of the mean momentum,
/// around the track in memory if the envelope was put on it.
double EnvelopeCentre(const Model& model, Plane plane, int point);

}  // namespace kesta
