// The sketches of the six thin-lens modules of analytic matching, beside their list on the module page.
#pragma once

#include "platform/canvas.h"

namespace kesta::ui {

/// Each module's lenses and drifts between the entry and exit arrows, its length and what it matches; in the table
/// body, on the rows of the module list.
void PaintModuleSketches(platform::Canvas& canvas);

}  // namespace kesta::ui
