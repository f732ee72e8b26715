// The beam current of a number of particles circulating in a ring, or of a density along a line or matched section.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Whether the current is given by the particles in the whole ring rather than by those per metre.
bool CountsParticlesInRing(const Model& model, Study study);

/// [A] from the particles in the ring, or from the particles per metre. The charge counts by its magnitude, so that
/// a beam of electrons or H minus ions has a positive current.
double BeamCurrentOfParticles(const Model& model, Study study, double particles);

/// The inverse.
double ParticlesOfBeamCurrent(const Model& model, Study study, double current);

}  // namespace kesta
