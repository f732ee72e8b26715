// The dialogs that choose the beam particle and its energy, and show its relativistic data.
#pragma once

#include "core/model/model.h"
#include "core/model/particle_list.h"
#include "platform/owner.h"

namespace kesta::platform {
class Dialog;
}

namespace kesta::ui {

/// The list of particles, with the charge state and isotope of an ion. True when the user chose one; the kinetic
/// energy per nucleon stays, and what follows from it is worked out anew.
bool RunSelectParticleDialog(platform::Owner owner, Model& model);

/// Defines one of the user's own particles; gives back `definition` unchanged when cancelled.
ParticleDefinition RunUserIonDialog(platform::Owner owner, const ParticleDefinition& definition);

/// The short form: a new kinetic energy or momentum per nucleon. True when one was taken.
bool RunChangeKineticEnergyDialog(platform::Owner owner, Model& model);

/// Computes and shows every relativistic value of an energy, and takes the values over or puts the old ones back.
/// True when new values were taken.
bool RunRelativisticDataDialog(platform::Owner owner, Model& model);

/// Before a line with scatterers is studied, the user confirms the particle and its energy; `coupled` for a line
/// that also has coupling units. True to continue.
bool RunScatteringBeamDialog(platform::Owner owner, Model& model, bool coupled);

/// The two buttons beside a dialog's beam particle: 102 tells where the particle is changed, and 105 takes a new
/// kinetic energy or momentum and shows them in 103 and 104.
void ConnectBeamParticleButtons(platform::Dialog& dialog, Model& model);

}  // namespace kesta::ui
