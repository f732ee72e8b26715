#pragma once

#include "base/bounded_text.h"

namespace kesta {

/// The particle and its energy. Energies and momenta are per nucleon, the rest mass is that of the whole particle.
struct BeamParticle {
    BoundedText<14> ParticleName = "proton";
    int ParticleItem = 1;        ///< 1 to 8 named particles, 9 and 10 the user's, 10 + Z the ions
    double RestMass = 0.938255;  ///< [GeV]
    int ChargeState = 1;         ///< [e], signed and never 0
    int NeutronNumber = 0;
    double KineticEnergy = 1;  ///< [GeV/u]

    // Derived by ComputeRelativisticData.
    double Momentum = 0;  ///< [GeV/c/u]
    double RelativisticBeta = 0;
    double RelativisticGamma = 0;
    double MagneticRigidity = 0;  ///< [T·m], positive
    double RevolutionTime = 0;    ///< of one pass [s]; 0 while the lattice is unchecked

    bool operator==(const BeamParticle&) const = default;
};

struct Beam {
    BeamParticle Particle;
    double EmittanceH = 1, EmittanceV = 1;  ///< one sigma [π mm mrad]
    double EnvelopeSigmasH = 2.236, EnvelopeSigmasV = 2.236;
    double MomentumDeviation = 0;
    double MomentumSpread = 0;
    double BeamCurrent = 0.01;  ///< [A]
    double DistributionFormFactor = 1;

    bool operator==(const Beam&) const = default;
};

/// The nucleon number A. The user's own particles count as one nucleon.
int NucleonCount(const BeamParticle& particle);

/// Which of a particle's two energy fields is the input.
enum class EnergyFrom { KineticEnergy, Momentum };

/// Works out the derived fields, the revolution time for a lattice of `length` metres.
void ComputeRelativisticData(BeamParticle& particle, EnergyFrom given, double length);

struct Model;

/// The same for the beam and lattice in memory. The energy also becomes the default that outlives a reset.
void ComputeRelativisticData(Model& model, EnergyFrom given = EnergyFrom::KineticEnergy);

}  // namespace kesta
