// Between dipoles the normalised dispersion vector only turns, by the betatron phase advance.
#pragma once

#include "core/model/optics_data.h"

namespace kesta {

/// γD² + 2αDD′ + βD′² [m] at the entry of a unit: the squared length of that vector.
double DispersionInvariant(const Twiss& twiss, Plane plane, int slot);

/// The phase advance [rad] in [0, 2π) that turns the vector at `from` into that at `to`; 0 without dispersion.
double AnalyticMatchPlaneTerms(const Twiss& twiss, Plane plane, int from, int to);

}  // namespace kesta
