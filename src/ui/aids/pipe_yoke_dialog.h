// The chamber and yoke data of one magnet of the eddy-current table, and their time constants.
#pragma once

#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// Edits entry `entry`, which belongs to lattice unit `unit`: a dipole's dialog for a bend, a quadrupole's otherwise.
/// "Finished" stores what was computed; closing the dialog stores nothing.
void RunPipeYokeDataDialog(platform::Owner owner, Model& model, int unit, int entry);

}  // namespace kesta::ui
