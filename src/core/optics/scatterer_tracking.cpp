/*
 * Follows one particle through a scatterer as a chain of straight steps, each beginning with a
 * random change of direction and ending with a loss of energy. The entry slopes become a direction
 * vector for the walk and are turned back into slopes at the exit. ScatterParticle works only on
 * its arguments, while ScatterTrajectoryInScatterer connects it to the model's orbit slots. The
 * beam's momentum deviation passes from one call to the next, so the scatterers of a trajectory
 * must be taken in beam order.
 */
#include "core/optics/scatterer_tracking.h"

#include "base/numbers.h"
#include "core/optics/materials.h"
#include "core/optics/scatterers.h"

namespace kesta {
namespace {

/// A place or a direction in the scatterer; s runs along the unit.
struct Vector {
    double X = 0, S = 0, Z = 0;
};

/// Two angles [rad] at right angles to the particle's direction, the first of them horizontal.
struct Deflection {
    double Across = 0, Up = 0;
};

/// Gaussian in both planes, cut at a radius of four times `rms`.
Deflection RandomDeflection(double rms, RandomGenerator& random)
{
    constexpr double WithinFourSigma = 0.99966454;  // 1 − exp(−4²/2)
    // The factor keeps the logarithm's argument at or above exp(−8), so it never reaches zero; a
    // uniform number of 1 would give sqrt(16)·rms, which is the cut.
    const double radius = rms * std::sqrt(-2 * std::log(1 - WithinFourSigma * random.Uniform()));
    const double azimuth = TwoPi * random.Uniform();
    return {radius * std::cos(azimuth), radius * std::sin(azimuth)};
}

Deflection DeflectionInStep(const ScattererRecord& material, double step, const BeamParticle& particle,
                            RandomGenerator& random)
{
    const Deflection multiple = RandomDeflection(MultipleScatteringAngle(material, step, particle), random);
    const double elasticChance = ElasticScatteringProbability(step, MaterialLengths(material).Elastic);
    // Other particles leave before a number is drawn, so the count of random numbers used in a
    // step depends on the particle and on the outcome.
    if (!IsProton(particle) || !(random.Uniform() < elasticChance)) return multiple;
    const Deflection elastic = RandomDeflection(ElasticScatteringAngle(material, particle), random);
    return {multiple.Across + elastic.Across, multiple.Up + elastic.Up};
}

/// Turns the direction `u` to first order in the deflection, so its length is not kept exactly.
Vector ScatterDirection(const Vector& u, const Deflection& deflection)
{
    // The unit vectors at right angles to the track are (c, −s, 0) and (−s·Z, −c·Z, c·S + s·X) in
    // the order X, S, Z. For a particle along s they are the X and Z axes.
    const double heading = std::atan2(u.X, u.S);
    const double c = std::cos(heading), s = std::sin(heading);
    return {.X = u.X + c * deflection.Across - s * u.Z * deflection.Up,
            .S = u.S - s * deflection.Across - c * u.Z * deflection.Up,
            .Z = u.Z + (c * u.S + s * u.X) * deflection.Up};
}

Vector AdvanceInScatterer(const Vector& place, const Vector& direction, double step)
{
    return {place.X + step * direction.X, place.S + step * direction.S, place.Z + step * direction.Z};
}

Vector DirectionOf(const TrackStart& track)
{
    // Slopes are taken relative to s, so the vector (x', 1, z') is scaled to length 1: slopes 0.75
    // and 0 give (0.6, 0.8, 0).
    const double along = 1 / std::hypot(track.X.Angle, 1.0, track.Z.Angle);
    return {track.X.Angle * along, along, track.Z.Angle * along};
}

int StepCount(double thickness, double longestStep)
{
    constexpr double MostSteps = 10000;  // far more radiation lengths than any beam gets through
    if (!(longestStep > 0 && longestStep < thickness)) return 1;
    // Truncating and adding one keeps a step within the longest length: 2.5 lengths give 3 steps,
    // exactly 2 also give 3. The cap comes before the cast, so a huge ratio cannot overflow the
    // int.
    return static_cast<int>(std::min(thickness / longestStep, MostSteps)) + 1;
}

BeamParticle OffMomentum(BeamParticle particle, double deviation)
{
    // A deviation below −1 gives momentum 0 rather than a negative one, and ScatterParticle then
    // finds too little energy.
    particle.Momentum *= std::max(0.0, 1 + deviation);
    ComputeRelativisticData(particle, EnergyFrom::Momentum, 0);
    return particle;
}

}  // namespace

ScatteredParticle ScatterParticle(const ScattererRecord& material, double thickness, const BeamParticle& reference,
                                  const TrackStart& entry, RandomGenerator& random)
{
    double deviation = entry.MomentumDeviation;
    // Captures the deviation by reference, so a loss reports the value at that moment and not the
    // one at entry.
    const auto lost = [&](ScatterOutcome outcome) {
        return ScatteredParticle{.Outcome = outcome, .Exit = {.MomentumDeviation = deviation}, .Transmission = 0};
    };

    BeamParticle particle = OffMomentum(reference, deviation);
    if (!(particle.KineticEnergy >= LowestKineticEnergy)) return lost(ScatterOutcome::Stopped);

    Vector place{.X = entry.X.Position, .Z = entry.Z.Position};
    Vector direction = DirectionOf(entry);
    const int steps = StepCount(thickness, material.RadiationLengthMetres);
    const double step = thickness / steps;
    for (int i = 0; i < steps; ++i) {
        // Deflection and energy loss both use the energy at the start of the step; it is updated
        // only afterwards.
        direction = ScatterDirection(direction, DeflectionInStep(material, step, particle, random));
        place = AdvanceInScatterer(place, direction, step);
        const double energy = particle.KineticEnergy - EnergyLossInMaterial(material, step, particle);
        // Written as a negation so that a NaN energy also ends the walk.
        if (!(energy >= LowestKineticEnergy)) return lost(ScatterOutcome::Stopped);
        particle = AtKineticEnergy(particle, energy);
        deviation = particle.Momentum / reference.Momentum - 1;
    }
    // The exit slopes divide by direction.S, so it has to be positive here.
    if (!(direction.S > 0)) return lost(ScatterOutcome::TurnedBack);

    return {.Exit = {.X = {place.X, direction.X / direction.S},
                     .Z = {place.Z, direction.Z / direction.S},
                     .MomentumDeviation = deviation},
            .Transmission = SurvivingFraction(material, place.S)};
}

ScatterOutcome ScatterTrajectoryInScatterer(Model& model, int unit, int slot, RandomGenerator& random)
{
    const ScattererRecord* material = FindScatterer(model, unit);
    if (!material) return ScatterOutcome::NoMaterial;

    Orbit& orbit = model.Orbit;
    const TrackStart entry{orbit.OrbitX[slot], orbit.OrbitZ[slot], model.Beam.MomentumDeviation};
    const auto [outcome, exit, transmission] =
        ScatterParticle(*material, model.Lattice.UnitLength[unit], model.Beam.Particle, entry, random);
    // Stored for a lost particle too, whereas the next slot of the orbit is then left as it was.
    model.Beam.MomentumDeviation = exit.MomentumDeviation;
    if (outcome == ScatterOutcome::Passed) {
        orbit.OrbitX[slot + 1] = exit.X;
        orbit.OrbitZ[slot + 1] = exit.Z;
        model.Scattered.Transmission[slot + 1] = model.Scattered.Transmission[slot] * transmission;
    }
    return outcome;
}

}  // namespace kesta
