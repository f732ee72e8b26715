// Chamber sizes and magnet gaps, set for many lines at once.
#pragma once

#include <span>

#include "core/model/unit.h"

namespace kesta {

/// A dipole that does not bend counts as both horizontal and vertical.
enum class UnitGroup { AllLines, Drifts, Quadrupoles, Dipoles, HorizontalDipoles, VerticalDipoles, Sextupoles };

struct Chamber {
    Walls WallsH, WallsV;
    char Shape = 'R';
};

void SetChambers(std::span<Unit> lines, UnitGroup group, const Chamber& chamber);
void SetMagnetGaps(std::span<Unit> lines, UnitGroup group, double gap);

}  // namespace kesta
