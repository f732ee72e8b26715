// The beam where the planes are coupled: its 4×4 sigma matrix [mm, mrad] and its dispersion as one vector.
// The unit matrices must be current.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Carries (Dx, Dx', Dz, Dz') from the entry of unit `first` to the exit of unit `last`. At a unit with a rotation
/// plane the stored values, those of `first` too, are turned into the new axes.
void PropagateCoupledDispersion(Model& model, int first, int last);

/// Carries the sigma matrix from the entry of unit `first` to the exit of unit `last`, through rotation planes and
/// scatterers if they are on. Scatterers need the energies that `PropagateTwiss` has left along the line.
void PropagateSigmaMatrix(Model& model, int first, int last);

/// The same through the whole lattice, for an uncoupled beam with the emittances and the Twiss values of unit 1.
void PropagateSigmaMatrixFromTwiss(Model& model);

/// The matrix of the same shape whose four-dimensional emittance √det is that of the beam, εH·εV.
Matrix4 ScaleToEmittances(const Matrix4& sigma, const Beam& beam);

/// Finds the sigma matrix that repeats after one turn, with the share of each normal mode that a particle tracked
/// from (1, 0, 1, 0) [mm, mrad] gives it, scales it to the product of the emittances, and carries it and the periodic
/// dispersion round the ring. Switches rotation planes off. Nothing is written with `Unstable`: a one-turn map without
/// two stable normal modes, a mode that the particle leaves empty, or an integer tune.
Status ComputeEquilibriumSigmaMatrix(Model& model);

}  // namespace kesta
