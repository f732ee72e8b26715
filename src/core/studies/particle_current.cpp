#include "core/studies/particle_current.h"

#include "base/numbers.h"
#include "core/optics/twiss.h"

namespace kesta {
namespace {

constexpr double ElementaryCharge = 1.602189e-19;  // [C]

/// [A] per particle of a ring, or per particle and metre.
double CurrentPerParticle(const Model& model)
{
    const BeamParticle& particle = model.Beam.Particle;
    const double perMetre =
        std::abs(particle.ChargeState) * ElementaryCharge * particle.RelativisticBeta * SpeedOfLight;
    return CountsParticlesInRing(model) ? perMetre / model.Lattice.TotalLength() : perMetre;
}

}  // namespace

bool CountsParticlesInRing(const Model& model)
{
    return IsClosedRing(model);
}

double BeamCurrentOfParticles(const Model& model, double particles)
{
    return particles * CurrentPerParticle(model);
}

double ParticlesOfBeamCurrent(const Model& model, double current)
{
    return current / CurrentPerParticle(model);
}

}  // namespace kesta
