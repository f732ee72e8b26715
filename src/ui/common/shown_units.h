// The kinds of unit that graphs mark in their sketch of the lattice: a choice of the graph windows that passes from
// one to the next and lasts until the memory is cleared.
#pragma once

namespace kesta::ui {

struct ShownUnitKinds {
    bool HMonitors = false, VMonitors = false;
    bool HCorrectors = false, VCorrectors = false;
    bool Sextupoles = true;
    bool Multipoles = false;
    bool Cavities = true;
    bool Solenoids = true;
};

}  // namespace kesta::ui
