// The beam as a whole in the scatterers of a line.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// The phase-space ellipse of one plane.
struct BeamEllipse {
    double Emittance = 0;  ///< rms [m·rad]
    double Beta = 0;
    double Alpha = 0;

    double Gamma() const { return (1 + Alpha * Alpha) / Beta; }
};

/// Emittances are kept in π mm mrad and sigma matrices in mm and mrad; this many of those make one m·rad.
inline constexpr double MmMradPerMetreRadian = 1e6;

/// The second moments of position and angle, in the unit of the emittance.
Matrix2 SecondMoments(const BeamEllipse& ellipse);

/// What scattering by the mean-square angle `thetaSq`, spread evenly over `thickness`, adds to the second moments of
/// a plane at the exit [m, rad].
Matrix2 ScatteringMoments(double thetaSq, double thickness);

/// The ellipse at the exit of a scatterer, given the one that the beam would have there without scattering.
BeamEllipse BlowUpThickScatterer(const BeamEllipse& unscattered, double thetaSq, double thickness);

/// The ellipse of the line's beam behind a thin scatterer at the entry of `unit`.
BeamEllipse BlowUpEmittanceInScatterer(const Model& model, Plane plane, int unit, double thetaSq);

/// The first entry that bears the name of `unit`; null if there is none.
const ScattererRecord* FindScatterer(const Model& model, int unit);

/// Carries `model.Scattered` across `unit`, whose exit Twiss values must be known. A scatterer slows, thins and widens
/// the beam, and replaces those Twiss values. Returns `Status::Unstable` if the beam stops in it.
Status ApplyScattererToBeam(Model& model, int unit);

/// Empties the line behind the unit in which the beam stops. The end slot keeps the last beam, for the summary.
void ClearLineBehindStop(Model& model, int unit);

/// Whether the last Twiss propagation lost the beam in a scatterer before `slot`.
bool HasBeamStopped(const Model& model, int slot);

}  // namespace kesta
