// The linear ramp of the whole ring for its eddy currents.
#pragma once

#include <optional>

#include "core/aids/eddy_ring.h"
#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// Asks for the ramp, starting from `last`; levels given as kinetic energies become momenta. None if cancelled.
std::optional<RampInput> RunRampDataDialog(platform::Owner owner, const Model& model, const RampInput& last);

/// The magnets that have eddy-current data, and which data.
void ShowEddyCurrentSummary(platform::Owner owner, const Model& model);

}  // namespace kesta::ui
