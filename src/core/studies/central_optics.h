// The uncoupled optics on the central orbit, from which every study in the ring and line windows starts, and the
// steps that many of their commands share.
#pragma once

#include "core/model/model.h"
#include "core/studies/study_dialogs.h"

namespace kesta {

/// Works out matrices, survey, Twiss functions and chromaticity anew, and in ring mode the transition gamma. A line
/// starts from the values at its first unit. The result flags are left to the caller.
Status RecomputeOptics(Model& model, Study study);

/// The chromaticity by the formula in force and, of a closed ring, the transition gamma. The Twiss functions must be
/// current.
void ComputeChromaticityAndTransition(Model& model, Study study);

/// Makes the lattice in memory the central one: the only stored run, the lattice that goes back to the main window,
/// and the owner of the reference Twiss functions.
void AdoptAsCentralLattice(Model& model);

/// Record 1 of the stored runs takes the total phase advances of the optics in memory.
void RecordCentralPhaseAdvances(Model& model);

/// The uncoupled sigma matrix at unit 1 from the emittances and the Twiss values there, carried through the lattice.
void SetSigmaMatrixFromTwiss(Model& model);

/// The survey anew, as "Geometry (renew)" does. Returns the table that shows it, from its first line.
StudyFollowUp RenewGeometry(Model& model);

/// Clears flags as they are, without the results that depend on them: the entries `first` to `last`.
void ClearResultsDirectly(Model& model, int first, int last);

/// Puts the central lattice back in place of an off-axis or distorted-orbit one and works out its optics, through
/// the space-charge iteration if incoherent space charge is on; a reset there switches space charge off. An unstable
/// ring goes back to the main window.
StudyFollowUp ReturnToCentralOrbit(Model& model, Study study, StudyDialogs& dialogs);

}  // namespace kesta
