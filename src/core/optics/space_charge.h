// Linear space charge. The incoherent model gives the force on single particles, from the beam's own field and its
// images; the coherent model that on the beam's centre, from the images alone.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Rebuilds the matrix of every unit that has a length, with the defocusing that follows from the present Twiss
/// functions, and then the uncoupled product; the full product is left as it is. Every unit but a bend becomes a
/// quadrupole of its own gradient, so skew quadrupoles and solenoids no longer couple. Beam size and matrices agree
/// only after some rounds of this and the Twiss calculation.
/// Stops with `Incomplete` at a unit whose images need a chamber aperture or a dipole gap that is zero.
Status ComputeSpaceChargeMatrices(Model& model);

}  // namespace kesta
