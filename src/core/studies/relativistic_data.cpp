/*
 * Writes the beam particle and then has ComputeRelativisticData derive the dependent values from
 * the quantity named as given, which must therefore be stored first.
 */
#include "core/studies/relativistic_data.h"

namespace kesta {

void SetBeamEnergy(Model& model, EnergyFrom given, double value)
{
    BeamParticle& particle = model.Beam.Particle;
    (given == EnergyFrom::KineticEnergy ? particle.KineticEnergy : particle.Momentum) = value;
    ComputeRelativisticData(model, given);
}

void RestoreBeamParticle(Model& model, const BeamParticle& saved)
{
    model.Beam.Particle = saved;
    ComputeRelativisticData(model, EnergyFrom::KineticEnergy);
}

}  // namespace kesta
