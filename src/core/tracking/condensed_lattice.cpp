#include "core/tracking/condensed_lattice.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/model/settings.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/plane_matrix.h"
#include "core/optics/unit_matrix.h"

namespace kesta {
namespace {

/// The eight Twiss values of a slot, which a condensed unit takes from the first unit that it stands for.
struct SlotTwiss {
    double BetaX, AlphaX, BetaZ, AlphaZ, Dx, DDx, Dz, DDz;
};

SlotTwiss TwissAt(const Twiss& t, int k)
{
    return {t.BetaX[k], t.AlphaX[k], t.BetaZ[k], t.AlphaZ[k], t.Dx[k], t.DDx[k], t.Dz[k], t.DDz[k]};
}

void PutTwiss(Twiss& t, int k, const SlotTwiss& v)
{
    t.BetaX[k] = v.BetaX, t.AlphaX[k] = v.AlphaX, t.BetaZ[k] = v.BetaZ, t.AlphaZ[k] = v.AlphaZ;
    t.Dx[k] = v.Dx, t.DDx[k] = v.DDx, t.Dz[k] = v.Dz, t.DDz[k] = v.DDz;
}

/// Everything that a condensed slot holds.
struct SlotContents {
    Unit Data;
    Matrix6 Matrix;
    SlotTwiss Values;
};

void Put(Model& model, int slot, const SlotContents& c)
{
    SetUnit(model.Lattice, slot, c.Data);
    model.UnitMatrix[slot] = c.Matrix;
    PutTwiss(model.Twiss, slot, c.Values);
}

/// The matrix of the units `first`..`last` with the rotation planes at the entry of `first`, which the condensed
/// unit meets at its own entry.
Matrix6 RunMatrix(const Model& model, int first, int last)
{
    Matrix6 product = MultiplyUnitMatrices(model, first, last);
    if (const double rotation = RotationAtEntry(model, first); rotation != 0) {
        product = product * BuildRotationMatrix(rotation);
    }
    return product;
}

/// A run of linear units as one unit: an empty unit, with the walls and aperture shape of the settings, but for its
/// type, name, matrix and the Twiss values at its entry.
SlotContents ReducedUnit(const Model& model, int first, int last, int number)
{
    Unit unit = BlankUnit(model.Settings);
    unit.MagnetGap = 0;
    unit.UnitType = UnitKind::Condensed;
    unit.UnitName = NameText{fmt::format("Reduced{:4}", number)};
    return {unit, RunMatrix(model, first, last), TwissAt(model.Twiss, first)};
}

/// A unit on its own keeps its matrix; the tracking meets its rotation planes before its kicks.
SlotContents CopiedUnit(const Model& model, int k)
{
    return {GetUnit(model.Lattice, k), model.UnitMatrix[k], TwissAt(model.Twiss, k)};
}

/// The runs and break units of the lattice as (first, last, reduced) in lattice order, and the position of the
/// observation unit among them (from 1).
struct LatticeBlock {
    int First, Last;
    bool Reduced;
};

std::vector<LatticeBlock> Blocks(const Lattice& lattice, int observationUnit, int& position)
{
    std::vector<LatticeBlock> blocks;
    const int n = lattice.UnitCount;
    int start = 1;
    for (int j = 1; j <= n; ++j) {
        if (IsCondensedBreakUnit(lattice, j) || j == observationUnit) {
            if (start < j) blocks.push_back({start, j - 1, true});
            blocks.push_back({j, j, false});
            if (j == observationUnit) position = static_cast<int>(blocks.size());
            start = j + 1;
        } else if (j == n) {
            blocks.push_back({start, n, start < n});
        }
    }
    return blocks;
}

}  // namespace

bool IsCondensedBreakUnit(const Lattice& lattice, int k)
{
    if (lattice.SextupoleStrength[k] != 0) return true;
    return lattice.Kind(k) == UnitKind::Multipole && std::abs(lattice.MultipoleOrder[k]) > 2;
}

std::vector<int> CondensedSourceUnits(const Lattice& lattice, int observationUnit)
{
    int position = 1;
    const std::vector<LatticeBlock> blocks = Blocks(lattice, observationUnit, position);
    std::vector<int> sources;
    for (std::size_t i = 0; i < blocks.size(); ++i) sources.push_back(blocks[(i + position - 1) % blocks.size()].First);
    return sources;
}

bool BuildCondensedLattice(Model& model, int observationUnit)
{
    const int n = model.Lattice.UnitCount;
    int position = 1;
    const std::vector<LatticeBlock> blocks = Blocks(model.Lattice, observationUnit, position);
    const int base = n + 3;
    std::vector<SlotContents> contents;
    contents.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        const LatticeBlock& b = blocks[i];
        // Before each unit of the lattice is looked at, the slot of the next condensed unit and the two products
        // behind the block must fit. A unit on its own behind a run is looked at before the run is closed, and
        // the test made then covers both.
        const bool behindRun = i > 0 && !b.Reduced && blocks[i - 1].Reduced;
        if (!behindRun && base + k + 4 >= MaxUnitSlots) {
            for (std::size_t w = 0; w < contents.size(); ++w) Put(model, base + 1 + static_cast<int>(w), contents[w]);
            return false;
        }
        contents.push_back(b.Reduced ? ReducedUnit(model, b.First, b.Last, k) : CopiedUnit(model, b.First));
    }
    contents[position - 1].Data.UnitName = NameText{"Map position"};
    std::rotate(contents.begin(), contents.begin() + (position - 1), contents.end());

    AuxiliaryRows& rows = model.Condensed;
    rows.CondensedUnitCount = static_cast<int>(contents.size());
    rows.CondensedFirstSlot = base + 1;
    rows.CondensedLastSlot = base + rows.CondensedUnitCount;
    for (int i = 0; i < rows.CondensedUnitCount; ++i) Put(model, rows.CondensedFirstSlot + i, contents[i]);

    const int last = rows.CondensedLastSlot;
    Matrix6 uncoupled;
    Matrix6 full = Matrix6::Identity();
    // The uncoupled product, in which a skew quadrupole or solenoid on its own counts as a drift.
    for (const Plane plane : BothPlanes) {
        SetPlaneMatrix(
            uncoupled, plane,
            MultiplyUnitPlaneMatrices(model.Lattice, model.UnitMatrix, rows.CondensedFirstSlot, last, plane));
    }
    const std::vector<int> sources = CondensedSourceUnits(model.Lattice, observationUnit);
    for (int s = rows.CondensedFirstSlot; s <= last; ++s) {
        const int source = sources[s - rows.CondensedFirstSlot];
        const double rotation = model.Lattice.Kind(s) == UnitKind::Condensed ? 0 : RotationAtEntry(model, source);
        if (rotation != 0) full = BuildRotationMatrix(rotation) * full;
        full = model.UnitMatrix[s] * full;
    }
    Put(model, last + 1, {Unit{}, uncoupled, {}});
    model.UnitMatrix[last + 2] = full;
    return true;
}

}  // namespace kesta
