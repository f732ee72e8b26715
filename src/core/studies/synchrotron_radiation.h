// Radiation damping and the equilibrium beam of a ring. Only horizontal bends radiate.
#pragma once

#include <optional>

#include "core/model/model.h"

namespace kesta {

/// With h the curvature, K the gradient (positive defocusing), e the edge angles and H the dispersion invariant.
struct RadiationIntegrals {
    double I1 = 0;  ///< the momentum-compaction integral, vertical bends included [m]
    double I2 = 0;  ///< ∮h² ds [1/m]
    double I3 = 0;  ///< ∮|h|³ ds [1/m²]
    double I4 = 0;  ///< ∮(h² − 2·K)·h·D ds − Σh·|h|·D·tan e [1/m]
    double I5 = 0;  ///< ∮|h|³·H ds [1/m]
};

/// The unit matrices and the Twiss functions must be current. Only bending magnets with a length count.
RadiationIntegrals ComputeRadiationIntegrals(const Model& model);

struct RadiationData {
    double Jx = 0, Jz = 0, Js = 0;  ///< damping partition numbers
    double Tx = 0, Tz = 0, Ts = 0;  ///< damping times [s]; negative where the motion grows
    double EnergyLoss = 0;          ///< per particle and turn [keV]
    double DampingConstant = 0;     ///< I4/I2
    /// σE/E [per mille]; none if the energy oscillations are not damped.
    std::optional<double> EnergySpread;
    double Emittance = 0;  ///< horizontal [π mm mrad]; negative if that plane is not damped
};

/// Needs I2 > 0 and the particle's relativistic data. The damping times take the total energy, the spread and the
/// emittance γ², so that they hold for protons and muons as for electrons; the loss is that of a particle as fast as
/// light (γ⁴, without β³).
RadiationData ComputeRadiationData(const RadiationIntegrals& integrals, const BeamParticle& particle);

/// Leaves an electron, proton or muon as it is and makes any other beam particle an electron of the same kinetic
/// energy per nucleon; then it returns true. Either way the relativistic data are renewed.
bool ReplaceUnsupportedRadiator(Model& model);

}  // namespace kesta
