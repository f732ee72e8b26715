// The beam envelopes of the ring and line windows: their half-widths come from the beam sizes at each unit
// (`GetScaledBeamHalfSize`, `GetDispersionSize`); this command prepares the beam and the optics they are read from.
#pragma once

#include "core/model/model.h"
#include "core/studies/study_dialogs.h"

namespace kesta {

/// Stores the beam of the envelope dialogs, with its defaults. A changed mean momentum deviation outdates the
/// trajectory.
void ApplyEnvelopeBeam(Model& model, const EnvelopeBeam& beam);

/// "Envelopes...": asks for the beam, unless incoherent space charge fixes it, and makes the beam sizes current.
StudyOutcome ComputeEnvelopes(Model& model, StudyDialogs& dialogs);

/// The centre of the envelope at point `point` of the table [m]: the dispersion orbit of the beam's mean momentum
/// deviation, or the track or orbit in memory, with or without it, by what the envelope was added to.
double EnvelopeCentre(const Model& model, Plane plane, int point);

/// The envelope's half-widths at the unit of `point` [m].
BeamWidth EnvelopeHalfWidths(const Model& model, Plane plane, int point);

}  // namespace kesta
