// The dialogs of "Random..." and "Systematic...": the parameters of one error generator, which they keep in the
// settings for this and later runs.
#pragma once

#include "core/model/model.h"
#include "core/orbits/error_generators.h"
#include "platform/owner.h"

namespace kesta::ui {

/// Shows the dialog of the random or systematic errors of `kind` with the settings kept, and stores what the user
/// accepts with "Add error". False when the user cancelled; the settings are then unchanged.
bool AskErrorSettings(platform::Owner owner, KickErrorSettings& settings, ErrorKind kind, bool randomErrors);

}  // namespace kesta::ui
