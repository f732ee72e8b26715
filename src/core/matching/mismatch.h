// The merit of numerical matching: how far the optics of the line lie from the wanted values of the boundary
// conditions, weighted per point and quantity.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// The slot that holds the wanted values of a point: N+3 for the exit, N+4 and N+5 for the two inner points.
int MatchTargetSlot(const Lattice& lattice, MatchPoint point);

/// The array that holds a quantity of the matching along the line and, at the target slots, its wanted values: a Twiss
/// function, or an emittance of the scattered beam. A beam width's wanted values are kept in its plane's emittance
/// array; its present ones are `MatchBeamWidth`.
const UnitArray<double>& MatchQuantityArray(const Twiss& twiss, const BeamAlongLine& beam, MatchQuantity q);

/// The beam width [mm] at a slot: the half size at the sigmas of the envelope.
double MatchBeamWidth(const Model& model, Plane plane, int slot);

/// The condition switches as they act under the present scattering switch: the emittances and beam sizes only with
/// scatterers in the beam, the phase advances only without, as rows 25 to 30 of the table hold them.
MatchConditionFlags MatchConditionsInForce(const Model& model);

/// The weighted sum of squared differences from the wanted values, >= 0; below `MatchedMerit` the line is matched.
/// Reads the optics as they stand: recompute them after every change. A term of weight 0 counts for nothing. NaN if
/// an optics value that a term weighs is not a number; +infinity if the terms or their sum are too large for one.
double MismatchFactor(const Model& model);

}  // namespace kesta
