// The choice of the coupling resonance whose driving terms a fit evaluates.
#pragma once

#include <optional>

#include "platform/owner.h"

namespace kesta::ui {

struct ResonanceChoice {
    int Harmonic = 0;     ///< the constant of the resonance line, such as Qx − Qz = 1; the preset when summed
    bool Summed = false;  ///< all azimuthal harmonics of the family are summed
};

/// "2ND ORDER DIFF. COUPLING RESONANCE", preset to the nearest difference resonance of the tunes. None if cancelled.
std::optional<ResonanceChoice> AskDiffResonance(platform::Owner owner, double tuneX, double tuneZ);

struct ResonancePair {
    ResonanceChoice Difference, Sum;
};

/// "2ND ORDER SUM AND DIFF. COUPLING RESONANCES", preset to the nearest difference and sum resonances.
std::optional<ResonancePair> AskSumDiffResonances(platform::Owner owner, double tuneX, double tuneZ);

}  // namespace kesta::ui
