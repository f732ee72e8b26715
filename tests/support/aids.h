// Models for the design aids' tests: the default scatterer design, and fodo with chamber data for eddy currents.
#pragma once

#include "core/model/model.h"

namespace kesta::test {

/// The scatterer-design mode with its default nozzle, designed.
Model DefaultScattererDesign();

/// fodo in the ring window, its lattice kept as the study's snapshot, with chamber data for MB, QF and QD (an
/// aluminium-like pipe of 3 mm, half gap 3 cm) and eddy currents marked valid. Throws if an entry cannot be made.
Model FodoWithEddyData();

}  // namespace kesta::test
