// Small lattices made in code, and lattices from files.
#pragma once

#include <filesystem>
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

/// A model that has opened this file, with nothing computed yet but the beam particle's data. Throws if it cannot.
Model LoadLattice(const std::filesystem::path& path);

/// The same for an example, such as "fodo".
Model LoadExample(std::string_view name);

}  // namespace kesta::test
