// The uniform-field scattering system: its defaults, the design computation that derives its grids and reference
// values, the map of the wanted scattering over the beam at the shaped foil, the field that the scattered beam gives
// on the irradiated plane, and the thicknesses of shaped foil and energy equaliser that make that scattering.
#pragma once

#include <functional>

#include "core/model/model.h"

namespace kesta {

/// The nozzle's five units, its three scatterers, the default beam and every parameter of the design.
void SetDefaultScattererSystem(Model& model);

/// Makes entry 1 (the flat foil) of the same material as entry 2 (the shaped foil).
void MatchFlatFoilMaterial(Model& model);

/// Keeps the main drift the overall length less the units in front of it.
void FitMainDrift(Lattice& lattice);

/// The design computation, after every change of beam, nozzle or scatterers: thins the scatterers that would take too
/// much energy, computes the optics of the nozzle, the grids, the reference angle, the angle map and the parameter
/// rows behind the units, and forgets the field distributions.
void ComputeScattererDesign(Model& model);

/// The same computation for a design read from its file, which keeps its thicknesses and scattering law as they
/// were saved: the optics of the nozzle, the grids, the reference angle, the angle map and the parameter rows.
void DeriveScattererDesign(Model& model);

/// Whether the beam, as the last design computation carried it, stops in the scatterers before the main drift.
bool BeamStopsInNozzle(const Model& model);

/// The beam as it reaches the shaped foil.
BeamParticle BeamAtShapedFoil(const Model& model);

/// θ² at every source point from the scattering law, clipped to 0 .. `AngleClipFactor` × `ReferenceAngleSq`.
void ComputeScatterAngleMap(Model& model);

/// The scattered beam of every source point, and the field that it gives on the two axes of the irradiated plane;
/// answers the efficiency, the share of each axis's field within the field radius, multiplied.
double ComputeFieldMaps(Model& model);

/// Asked when the two materials make the same ratio of scattering to energy loss; true goes on without an equaliser.
using DegenerateQuestion = std::function<bool()>;

/// The thicknesses of shaped foil and equaliser at each point of the two sections: the shaped foil alone for a
/// partition factor of 0, the equaliser alone for 1, and between them the pair that loses the same energy everywhere
/// while it scatters by the map. The centre thicknesses become the units' lengths. False, with nothing changed, if the
/// user declines to go on without an equaliser.
bool ComputeScattererProfiles(Model& model, const DegenerateQuestion& goOnWithoutEqualiser);

/// Every profile point the foil thickness that scatters by the axis's θ², without equaliser, as for a uniform law.
void SetUniformScattererProfiles(Model& model);

/// The parameter rows that the layout table shows behind the units.
void FillDesignParameterRows(Model& model);

/// The smallest thickness on the millimetre grid, up to the overall length and at most `LongestNozzle`, in which the
/// shaped foil's material takes a tenth of the kinetic energy; the overall length if none does.
double TenPercentThickness(const Model& model);

}  // namespace kesta
