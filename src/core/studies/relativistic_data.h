// Changing the energy of the beam particle, and taking a change back.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Gives the beam a new kinetic energy [GeV/u] or momentum [GeV/c/u], which must be above 0, and works out the rest.
void SetBeamEnergy(Model& model, EnergyFrom given, double value);

/// Puts back a particle as it was saved, and works out anew what follows from it, so that the revolution time and the
/// default energy are those of the restored particle and lattice.
void RestoreBeamParticle(Model& model, const BeamParticle& saved);

}  // namespace kesta
