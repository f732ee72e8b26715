// Entering the ring and line studies from the main window, and going back to it.
#pragma once

#include "core/model/model.h"
#include "core/studies/study_dialogs.h"

namespace kesta {

/// A unit with a skew quadrupole, a solenoid or a skew quadrupole multipole that is powered, whatever its type.
bool IsPoweredCouplingUnit(const Lattice& lattice, int unit);

bool HasPoweredCouplingUnits(const Lattice& lattice);

/// A scatterer-table entry that refers to a unit and holds a material other than vacuum.
bool IsScattererInBeam(const ScattererRecord& entry);

/// "circular machine" or "matched section" for a ring, "transfer line" for a line.
std::string_view MachineKindOf(const Model& model, Study study);

/// Computes the periodic optics of the lattice in memory and, if it is stable, the coupled optics that the user
/// chooses, stores the central lattice and switches to ring mode. An unstable ring, a refusal or a cancelled dialog
/// leave the main window in place, showing what it showed. `afterLine`: the main window came back from a line's study,
/// whose survey gives way to the ring's. The ring window's table starts afresh, with the cursor on the first values.
StudyFollowUp EnterRingMode(Model& model, StudyDialogs& dialogs, bool afterLine = false);

/// Asks for a line's start values, propagates them through the line, backwards first if they belong to a later unit,
/// stores the central lattice and switches to line mode. The line window's table starts afresh.
StudyFollowUp EnterLineMode(Model& model, StudyDialogs& dialogs);

/// Puts back the lattice of the main window, drops the stored runs and switches every study option off.
/// If that lattice cannot be read back, the lattice in memory is left unchecked. The main window's table starts afresh.
StudyFollowUp ReturnToMainWindow(Model& model, Study study, StudyDialogs& dialogs);

/// Drift spaces that carry a scatterer are "DRIFT" again, and the beam is no longer scattered.
void ReleaseScatterers(Model& model);

}  // namespace kesta
