/*
 * Makes units from a few numbers and turns a list of them, or a lattice file, into a Model. Both
 * routes end in ComputeRelativisticData; the file route throws before that step when reading
 * fails. Fields that a unit maker does not set keep their defaults.
 */
#include "support/lattices.h"

#include <stdexcept>

#include "core/files/lattice_file.h"
#include "support/files.h"

namespace kesta::test {

Unit Drift(std::string_view name, double length)
{
    return {.UnitName = name, .UnitType = UnitKind::Drift, .UnitLength = length};
}

Unit Quadrupole(std::string_view name, double length, double gradient)
{
    return {.UnitName = name, .UnitType = UnitKind::Quadrupole, .UnitLength = length, .QuadGradient = gradient};
}

Unit ThinLens(std::string_view name, double strength)
{
    return {.UnitName = name, .UnitType = UnitKind::ThinQuadrupole, .ThinQuadStrength = strength};
}

Unit SectorBend(std::string_view name, double length, double angle, double gradient)
{
    return {.UnitName = name,
            .UnitType = UnitKind::SectorBend,
            .UnitLength = length,
            .BendAngleH = angle,
            .QuadGradient = gradient};
}

std::vector<Unit> Repeat(const std::vector<Unit>& cell, int times)
{
    // Zero or negative times gives an empty list; a cell of 3 units with times 2 gives 6, in the
    // cell's order.
    std::vector<Unit> units;
    for (int i = 0; i < times; ++i) units.insert(units.end(), cell.begin(), cell.end());
    return units;
}

Model ModelOf(const std::vector<Unit>& units)
{
    Model model;
    SetUnits(model.Lattice, units);
    // No file is read here, so the lattice is marked as checked and valid by hand.
    model.State.LatticeCheckedOk = true;
    SetResultValid(model, Result::Lattice);
    ComputeRelativisticData(model);
    return model;
}

Model LoadLattice(const std::filesystem::path& path)
{
    Model model;
    if (ReadLatticeFile(model, path).Result != IoResult::Ok) throw std::runtime_error{"cannot read " + path.string()};
    ComputeRelativisticData(model);
    return model;
}

Model LoadExample(std::string_view name)
{
    return LoadLattice(ExamplePath(name));
}

}  // namespace kesta::test
