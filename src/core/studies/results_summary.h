// The overall results that tables show under their last line.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// What the solenoids add to the tunes: Σ 0.0156·Ks²·∫β ds/π over them, in each plane.
struct SolenoidTuneShifts {
    double X = 0, Z = 0;
};

/// The unit matrices and Twiss functions must be current.
SolenoidTuneShifts ComputeSolenoidTuneShifts(const Model& model);

/// The tunes of the two normal modes near the difference resonance Qx − Qz = p.
struct CoupledModeTunes {
    double Qu = 0, Qv = 0;
};

/// From the unperturbed tunes, the harmonic p, |κ|² of the resonance and the solenoids' shifts. With Δ = Qx − Qz − p
/// + Sx − Sz, W = √(Δ² + |κ|²)/2 and M = (Qx + Qz + Sx + Sz)/2: Qu = M + p/2 + s·W and Qv = M − p/2 − s·W, s the sign
/// of Δ, so that without coupling Qu = Qx + Sx and Qv = Qz + Sz.
CoupledModeTunes ComputeCoupledModeTunes(double tuneX, double tuneZ, int harmonic, double kappaSquared,
                                         SolenoidTuneShifts shifts = {});

/// dQ/(dp/p) of a ring, or dμ/(dp/p) of a line, from the total phase advances [rad] of an orbit off by `deviation`
/// and of the central orbit.
double ChromaticityWrtCentralOrbit(bool circular, double deviation, double phaseAdvance, double centralPhaseAdvance);

/// The tune, or chromaticity, of a ring of `periods` sections, from the phase advance, or its derivative, of one.
double EquivalentRingValue(double periods, double phaseAdvance);

/// The closed orbit's excursions in one plane [m]: peak to peak, mean and rms about the mean.
struct OrbitExcursions {
    double Range = 0, Mean = 0, Rms = 0;
};

/// Over the units' entries, or over the monitors alone for a measured orbit; a plane without monitors gives zeros.
OrbitExcursions ComputeOrbitExcursions(const Model& model, Plane plane, bool pickupsOnly);

}  // namespace kesta
