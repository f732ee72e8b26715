/*
 * Copies the settings' default beam and start values before it fills the lattice and computes
 * relativistic data.
 */
#include "core/model/model.h"

namespace kesta {

Model::Model(const ProgramSettings& settings)
    : Settings{settings}, Beam{settings.DefaultBeam}, Start{.TwissStartValues = settings.DefaultTwissStart}
{
    FillUnits(Lattice, 1, BlankUnit(Settings));
    ComputeRelativisticData(*this);
}

}  // namespace kesta
