// The model on its way into and out of the editor.
#pragma once

#include "core/model/model.h"

namespace kesta {

enum class CheckState { Unchecked, Compressed, Checked };

/// Opens every line for editing. Until `EndEditing` the lattice has `MaxUnits` units and counts as unchecked.
void BeginEditing(Model& model);

/// Makes the lines in use the lattice, as a new one without results, and names the main mode as the next.
void EndEditing(Model& model, CheckState state);

}  // namespace kesta
