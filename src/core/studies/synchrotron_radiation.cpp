/*
 * Sums the synchrotron radiation integrals over the horizontal bends of a ring and turns them into
 * damping times, energy loss, energy spread and emittance. ComputeRadiationIntegrals reads only
 * the lattice and its optics; the beam particle enters in ComputeRadiationData.
 * ReplaceUnsupportedRadiator therefore has to run before the latter, since it may change the
 * particle and its relativistic data.
 */
#include "core/studies/synchrotron_radiation.h"

#include "base/numbers.h"
#include "core/optics/bend_geometry.h"
#include "core/optics/special_functions.h"
#include "core/optics/transition_gamma.h"
#include "core/optics/unit_integrals.h"

namespace kesta {
namespace {

constexpr double ElementaryCharge = 1.602189e-19;  // [C]

/// ⅔·e/(4πε₀) [keV·m], with 1/(4πε₀) = 1e-7·c². Times γ⁴·I2 it is the loss in one turn.
constexpr double LossConstant = 2.0 / 3 * ElementaryCharge * 1e-7 * Square(SpeedOfLight) / 1e3;

/// 55·ħ·c/(32·√3) [J·µm]. Over the rest energy it is Cq in µm, which gives per mille and mm mrad.
constexpr double QuantumConstant = 3.13729989293e-20;

}  // namespace

RadiationIntegrals ComputeRadiationIntegrals(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    RadiationIntegrals sums{.I1 = MomentumCompactionIntegral(model)};
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const double h = BendCurvature(lattice, k, Plane::Horizontal);
        if (h == 0) continue;
        const UnitBody body = BodyOf(model, k, Plane::Horizontal);
        // The absolute value keeps I3 and I5 positive for a reverse bend: h = −0.1 over 2 m adds
        // 0.002 to I3, as h = 0.1 does.
        const double cube = h * h * std::abs(h);
        // Dx[k] is the dispersion at the unit's entrance and Dx[k + 1] that at its exit, so each
        // edge angle meets its own value.
        const double wedges = model.Twiss.Dx[k] * SafeTangent(lattice.EdgeAngle1[k]) +
                              model.Twiss.Dx[k + 1] * SafeTangent(lattice.EdgeAngle2[k]);
        sums.I2 += h * h * body.Length;
        sums.I3 += cube * body.Length;
        // Reversing the sign of both h and the dispersion leaves this term unchanged, because the
        // edge part takes |h| inside the bracket.
        sums.I4 += h * ((h * h - 2 * lattice.QuadGradient[k]) * IntegrateDispersion(body) - std::abs(h) * wedges);
        sums.I5 += cube * IntegrateDispersionInvariant(body);
    }
    return sums;
}

RadiationData ComputeRadiationData(const RadiationIntegrals& integrals, const BeamParticle& particle)
{
    RadiationData data;
    // The partition numbers add up to 4 whatever this ratio is. At 1.5, Jx is −0.5 and Js 3.5, so
    // Tx and the emittance come out negative; at −2.5, Js is −0.5 and the spread stays empty.
    data.DampingConstant = integrals.I4 / integrals.I2;
    data.Jx = 1 - data.DampingConstant;
    data.Jz = 1;
    data.Js = 2 + data.DampingConstant;

    data.EnergyLoss = LossConstant * Square(Square(particle.RelativisticGamma)) * integrals.I2;
    // The total energy: the kinetic one would shorten the times of a proton at 2 GeV by a third.
    const double energyInKeV = 1e6 * particle.RelativisticGamma * particle.RestMass;
    const double dampingTime = 2 * particle.RevolutionTime * energyInKeV / data.EnergyLoss;
    data.Tx = dampingTime / data.Jx;
    data.Tz = dampingTime / data.Jz;
    data.Ts = dampingTime / data.Js;

    const double restEnergyInJoules = 1e9 * particle.RestMass * ElementaryCharge;
    const double excitation = QuantumConstant / restEnergyInJoules * Square(particle.RelativisticGamma);
    if (data.Js > 0) data.EnergySpread = std::sqrt(excitation * integrals.I3 / (data.Js * integrals.I2));
    data.Emittance = excitation * integrals.I5 / (data.Jx * integrals.I2);
    return data;
}

bool ReplaceUnsupportedRadiator(Model& model)
{
    BeamParticle& particle = model.Beam.Particle;
    const std::string_view name = particle.ParticleName;
    // Settled before the assignment below, which overwrites the name that `name` was taken from.
    const bool supported = name == "electron" || name == "proton" || name == "muon+" || name == "muon-";
    if (!supported) {
        particle = {.ParticleName = "electron",
                    .ParticleItem = 2,
                    .RestMass = 0.000511004,
                    .ChargeState = -1,
                    .KineticEnergy = particle.KineticEnergy};
    }
    // Needed after a replacement too: the fields not named above, RelativisticGamma among them,
    // have gone back to their defaults.
    ComputeRelativisticData(model);
    return !supported;
}

}  // namespace kesta
