// The model on its way into and out of the editor.
#pragma once

#include <optional>

#include "core/model/model.h"
#include "core/model/unit_rules.h"

namespace kesta {

enum class CheckState { Unchecked, Compressed, Checked };

/// Opens every line for editing. Until `EndEditing` the lattice has `MaxUnits` units and counts as unchecked.
void BeginEditing(Model& model);

/// Makes the lines in use the lattice, as a new one without results, and names the main mode as the next.
void EndEditing(Model& model, CheckState state);

/// The check with decompression of the editor (F2), for a lattice that has left the editor without it. On success
/// the lattice is checked, as one that the check has passed and the editor has let go; a fault changes nothing and
/// names the line and cell.
[[nodiscard]] std::optional<LatticeFault> CheckAfterEditing(Model& model);

}  // namespace kesta
