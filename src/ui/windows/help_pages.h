// The fixed pages that the table panes show while no table is chosen.
#pragma once

#include "platform/canvas.h"

namespace kesta::ui {

/// The welcome page of the table body, after start-up and after the memory is cleared.
void PaintWelcomePage(platform::Canvas& canvas);

/// The first page of numerical matching, in the table body.
void PaintMatchingHelpPage(platform::Canvas& canvas);

/// The analytic-matching modules, in the unit column beside their sketches.
void PaintModuleList(platform::Canvas& canvas);

}  // namespace kesta::ui
