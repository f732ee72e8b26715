// Distances along the lattice from its start, summed once so that any line of a table finds its own at once.
#pragma once

#include <vector>

#include "core/model/lattice.h"

namespace kesta::ui {

class PathLengths {
public:
    explicit PathLengths(const Lattice& lattice);

    /// The distance [m] from the entry of unit 1 to that of point `point`, which may lie in a later turn; the same as
    /// `PathLengthBetweenUnits(lattice, 1, point)`.
    double FromStart(int point) const;

private:
    std::vector<double> sums_;  // sums_[k]: units 1..k
};

}  // namespace kesta::ui
