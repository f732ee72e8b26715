// The beam envelopes of the ring and line windows: their half-widths come from the beam sizes at each unit
// (`GetScaledBeamHalfSize`, `GetDispersionSize`) and
// its centre from `EnvelopeCentre`; this command prepares the beam and the optics they are read from.
#pragma once

#include "core/model/model.h"
#include "core/studies/study_dialogs.h"

namespace kesta {

/// Stores the beam of the envelope dialogs, with its defaults. A changed mean momentum deviation outdates the
/// trajectory.
void ApplyEnvelopeBeam(Model& model, const EnvelopeBeam& beam);

/// "Envelopes...": asks for the beam, unless incoherent space charge fixes it, and makes the beam sizes current.
StudyFollowUp ComputeEnvelopes(Model& model, Study study, StudyDialogs& dialogs);

}  // namespace kesta
