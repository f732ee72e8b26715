/*
 * Sums the unit lengths once, then adds whole turns for later points: with 10 units, point 12
 * gives sums_[10] + sums_[1].
 */
#include "ui/tables/path_lengths.h"

namespace kesta::ui {

PathLengths::PathLengths(const Lattice& lattice) : sums_(lattice.UnitCount + 1, 0.0)
{
    for (int k = 1; k <= lattice.UnitCount; ++k) sums_[k] = sums_[k - 1] + lattice.UnitLength[k];
}

double PathLengths::FromStart(int point) const
{
    const int n = static_cast<int>(sums_.size()) - 1;
    if (n < 1 || point <= 1) return 0;
    const int turns = (point - 1) / n;
    return turns * sums_[n] + sums_[(point - 1) % n];
}

}  // namespace kesta::ui
