// Small lattices made in code.
#pragma once

#include <vector>

#include "core/model/model.h"

namespace kesta::test {

Unit Drift(std::string_view name, double length);
/// A positive gradient [1/m²] defocuses horizontally.
Unit Quadrupole(std::string_view name, double length, double gradient);
/// A positive strength [1/m] defocuses horizontally.
Unit ThinLens(std::string_view name, double strength);
Unit SectorBend(std::string_view name, double length, double angle, double gradient = 0);

std::vector<Unit> Repeat(const std::vector<Unit>& cell, int times);

/// A model that holds these units as a checked lattice, with nothing computed yet.
Model ModelOf(const std::vector<Unit>& units);

}  // namespace kesta::test
