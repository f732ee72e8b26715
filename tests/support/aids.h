// Data for the scatterer and design aids' tests: a water scatterer, the default scatterer design, and fodo with
// chamber data for eddy currents.
#pragma once

#include <string_view>

#include "core/model/model.h"

namespace kesta::test {

/// A scatterer of water in the scatterer table's form, for the foil at `unit` named `name`.
ScattererRecord WaterScatterer(int unit, std::string_view name);

/// The scatterer-design mode with its default nozzle, designed.
Model DefaultScattererDesign();

/// fodo in the ring window, its lattice kept as the study's snapshot, with chamber data for MB, QF and QD (an
/// aluminium-like pipe of 3 mm, half gap 3 cm) and eddy currents marked valid. Throws if an entry cannot be made.
Model FodoWithEddyData();

}  // namespace kesta::test
