// The dialogs of the numerical-matching window: the boundary conditions, the steps, the link ratio and the list of
// variables and links.
#pragma once

#include <optional>

#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// Chooses what the mismatch factor weighs and where the inner points lie; false when cancelled, nothing stored.
bool RunBoundaryConditionsDialog(platform::Owner owner, Model& model);

/// The five steps of the searches, within their bounds; false when cancelled, nothing stored.
bool RunStepsDialog(platform::Owner owner, Model& model);

/// The ratio of a new link to variable n, non-zero and for lengths positive; none when cancelled.
std::optional<double> AskLinkRatio(platform::Owner owner, int n, bool length);

/// "LINKS": each variable, what it varies in which unit, and its link with the ratio.
void RunLinksDialog(platform::Owner owner, const Model& model);

}  // namespace kesta::ui
