// The effect of the gradient errors in memory on the beta functions and phase advances, and the normalised orbit.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Works out the optics with the gradient errors of `KickArray` as thin lenses at the entries of their units, keeps
/// its differences to the optics without them in `Modulation`, and works out the optics without them again, a ring's
/// periodic and a line's from its Twiss start values. In a line the perturbed optics starts from the values at unit 1.
/// Returns `Status::Unstable` when the perturbed ring has none; the optics without errors is restored all the same.
Status ComputeBetatronModulation(Model& model, Study study);

/// The part of `ComputeBetatronModulation` after the matrices have taken the gradient errors: the perturbed optics,
/// which the Twiss arrays then hold, and its differences to `reference`, the optics without errors, in `Modulation`.
Status ModulationAgainst(Model& model, Study study, const Twiss& reference);

/// The change of the total phase advance as the table shows it: a tune shift in a closed ring, otherwise [rad]; the
/// marker −999 of an unstable lattice as it is.
double ModulationPhaseShift(const Model& model, Study study, Plane plane);

/// The orbit position divided by √β at the entry of unit `unit` [m^½].
double NormalisedOrbit(const Model& model, Plane plane, int unit);

}  // namespace kesta
