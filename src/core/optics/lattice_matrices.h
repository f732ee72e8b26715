// The matrices of a whole lattice: one for each unit, and the two products behind them.
#pragma once

#include "core/model/model.h"
#include "core/optics/unit_matrix.h"

namespace kesta {

/// The slot of the product of the two plane matrices, which the uncoupled optics reads.
inline int UncoupledProductSlot(const Lattice& lattice)
{
    return lattice.UnitCount + 1;
}

/// The slot of the full product, with coupling and rotation planes.
inline int FullProductSlot(const Lattice& lattice)
{
    return lattice.UnitCount + 2;
}

/// The beam energy, fringe model and off-axis orbit in force at a unit, without space charge.
MatrixConditions ConditionsAtUnit(const Model& model, int unit);

/// Whether the quadrupole kicks in memory, if there are any, act as thin lenses at the entries of their units.
enum class GradientErrors { Without, With };

/// Builds every unit's matrix, without space charge, and both products. Thick magnets of one name share the first
/// one's matrix. The caller marks the result valid.
void BuildAllUnitMatrices(Model& model, GradientErrors errors = GradientErrors::Without);

/// Puts the quadrupole kicks in memory, if there are any, as thin lenses before the matrices of their units, which
/// hold none yet, and renews both products.
void AddGradientErrorLenses(Model& model);

/// Renews the uncoupled product after unit matrices have changed.
void StoreUncoupledProduct(const Lattice& lattice, UnitMatrices& matrices);

}  // namespace kesta
