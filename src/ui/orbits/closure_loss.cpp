/*
 * Words the loss of a particle for the user; a LossUnit outside 1 to UnitCount gives an empty
 * text.
 */
#include "ui/orbits/closure_loss.h"

#include <fmt/format.h>

#include "base/text.h"

namespace kesta::ui {

std::string ClosureLossText(const Lattice& lattice, const TurnClosure& closure)
{
    const int unit = closure.LossUnit;
    if (unit < 1 || unit > lattice.UnitCount) return {};
    return fmt::format("Particle lost in unit {} ({}): no closed orbit.", unit, Trim(lattice.UnitName[unit].View()));
}

}  // namespace kesta::ui
