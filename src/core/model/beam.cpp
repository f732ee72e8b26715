/*
 * Works out momentum or kinetic energy from the other, then velocity, rigidity and revolution
 * time. The overload for a model supplies the length and hands over to the one for a particle,
 * which works per nucleon and so needs the nucleon count first.
 */
#include "core/model/beam.h"

#include "base/numbers.h"
#include "core/model/model.h"

namespace kesta {

int NucleonCount(const BeamParticle& particle)
{
    constexpr int H2Plus = 4, Deuteron = 5, Tritium = 6, LastBeforeIons = 10;
    const int item = particle.ParticleItem;
    // Ions are numbered 10 + Z, so item 16 with 6 neutrons gives 6 + 16 - 10 = 12.
    if (item > LastBeforeIons) return particle.NeutronNumber + item - LastBeforeIons;
    if (item == H2Plus || item == Deuteron) return 2;
    return item == Tritium ? 3 : 1;
}

void ComputeRelativisticData(BeamParticle& particle, EnergyFrom given, double length)
{
    // Written without differences of nearly equal numbers, so slow particles keep their digits.
    const int nucleons = NucleonCount(particle);
    const double mass = particle.RestMass / nucleons;
    if (given == EnergyFrom::KineticEnergy) {
        particle.Momentum = std::sqrt(particle.KineticEnergy * (particle.KineticEnergy + 2 * mass));
    } else {
        // Equals E - m with E = hypot(p, m), because p² = (E - m)(E + m): p = 3 and m = 4 give 9 /
        // (5 + 4) = 1.
        particle.KineticEnergy = Square(particle.Momentum) / (std::hypot(particle.Momentum, mass) + mass);
    }
    particle.RelativisticGamma = 1 + particle.KineticEnergy / mass;
    particle.RelativisticBeta = particle.Momentum / (particle.KineticEnergy + mass);
    particle.RevolutionTime = length / (particle.RelativisticBeta * SpeedOfLight);
    // The momentum is per nucleon, so it is multiplied up to that of the whole particle; 1e9 turns
    // GeV into eV.
    particle.MagneticRigidity = nucleons * 1e9 * particle.Momentum / (std::abs(particle.ChargeState) * SpeedOfLight);
}

void ComputeRelativisticData(Model& model, EnergyFrom given)
{
    const double length = model.State.LatticeCheckedOk ? model.Lattice.TotalLength() : 0;
    ComputeRelativisticData(model.Beam.Particle, given, length);
    model.Settings.DefaultBeam.Particle.KineticEnergy = model.Beam.Particle.KineticEnergy;
}

}  // namespace kesta
