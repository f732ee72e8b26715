/*
 * Converts between particles and beam current with one shared factor, so that both directions
 * agree on whether particles are counted per ring or per metre.
 */
#include "core/studies/particle_current.h"

#include "base/numbers.h"
#include "core/optics/twiss.h"

namespace kesta {
namespace {

constexpr double ElementaryCharge = 1.602189e-19;  // [C]

/// [A] per particle of a ring, or per particle and metre.
double CurrentPerParticle(const Model& model, Study study)
{
    const BeamParticle& particle = model.Beam.Particle;
    const double perMetre =
        std::abs(particle.ChargeState) * ElementaryCharge * particle.RelativisticBeta * SpeedOfLight;
    // Charge 1 at β = 1 gives about 4.80e-11 A per particle and metre; in a closed ring of 100 m,
    // 1e12 particles then make 0.48 A.
    return CountsParticlesInRing(model, study) ? perMetre / model.Lattice.TotalLength() : perMetre;
}

}  // namespace

bool CountsParticlesInRing(const Model& model, Study study)
{
    return IsClosedRing(study, model.Survey);
}

double BeamCurrentOfParticles(const Model& model, Study study, double particles)
{
    return particles * CurrentPerParticle(model, study);
}

double ParticlesOfBeamCurrent(const Model& model, Study study, double current)
{
    return current / CurrentPerParticle(model, study);
}

}  // namespace kesta
