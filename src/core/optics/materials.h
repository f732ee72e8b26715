// What matter does to a charged particle: energy loss, straggling and scattering. Thicknesses are in metres.
#pragma once

#include "core/model/beam.h"
#include "core/model/unit_tables.h"

namespace kesta {

/// A particle below this kinetic energy [GeV/u] counts as stopped.
inline constexpr double LowestKineticEnergy = 0.001;

/// Vacuum, or any other entry without density.
bool IsVacuum(const ScattererRecord& material);

bool IsProton(const BeamParticle& particle);

/// The same particle at another kinetic energy [GeV/u], with its momentum, β and γ.
BeamParticle AtKineticEnergy(BeamParticle particle, double kineticEnergy);

/// The mean free paths of a material [m]. A length of 0 means that the process does not occur.
struct InteractionLengths {
    double Radiation = 0;
    double Collision = 0;  ///< between nuclear collisions of either kind
    double Inelastic = 0;
    double Elastic = 0;
};

InteractionLengths MaterialLengths(const ScattererRecord& material);

/// The fraction of a beam that suffers no inelastic nuclear collision.
double SurvivingFraction(const ScattererRecord& material, double thickness);

/// The Bethe-Bloch energy loss per metre and nucleon [GeV/m/u].
double StoppingPower(const ScattererRecord& material, const BeamParticle& particle);

/// The kinetic energy [GeV/u] that the particle loses; all of it if it stops inside. Protons below 1 GeV follow the
/// range table, every other particle the stopping power.
double EnergyLossInMaterial(const ScattererRecord& material, double thickness, const BeamParticle& particle);

/// Bohr's variance of the energy that the whole particle loses [GeV²].
double EnergyStragglingVariance(const ScattererRecord& material, double thickness, const BeamParticle& particle);

/// Highland's rms angle of multiple Coulomb scattering, projected on one plane [rad].
double MultipleScatteringAngle(const ScattererRecord& material, double thickness, const BeamParticle& particle);

/// What `ScatteringAngleRatio` gives for a material that does not scatter.
inline constexpr double NoScatteringThickness = 9999;

/// The thickness that scatters by the mean-square angle `thetaSq` [rad²]: Highland's formula inverted without its
/// logarithm, then corrected once by the ratio of the wanted to the obtained mean square.
double ScatteringAngleRatio(const ScattererRecord& material, double thetaSq, const BeamParticle& particle);

/// The chance of exactly one nuclear elastic scattering within a step.
double ElasticScatteringProbability(double step, double elasticLength);

/// The rms angle of one nuclear elastic scattering, projected on one plane [rad].
double ElasticScatteringAngle(const ScattererRecord& material, const BeamParticle& particle);

}  // namespace kesta
