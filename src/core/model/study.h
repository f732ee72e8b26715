// What a calculation studies, which its caller names.
#pragma once

namespace kesta {

/// A ring has periodic optics, found from its one-turn matrix, and a closed one counts its phases and chromaticities
/// in turns; a line carries its optics on from the values given at one unit, and counts its phases in radians.
enum class Study { Ring, Line };

}  // namespace kesta
