// Matrices element by element: the 6×6 matrix of a unit or between two points, and the beam's 4×4 sigma matrix.
#pragma once

#include "base/matrix.h"
#include "core/model/model.h"
#include "platform/owner.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// The text of a matrix element: 12 characters with 6 decimals, or fewer where a large value needs the room.
std::string MatrixElementText(double value);

/// The matrix of unit `slot` (the end slot and the one after it hold the lattice's products).
void RunUnitMatrixDialog(platform::Owner owner, const Model& model, int slot);

/// The sigma matrix at the entry of a unit.
void RunSigmaMatrixDialog(platform::Owner owner, const Model& model, int unit);

/// The matrix from the entry of unit `entry` to the exit of unit `exit`.
void RunPointToPointMatrixDialog(platform::Owner owner, const Model& model, int entry, int exit, const Matrix6& matrix);

/// Asks for the two ends, proposed from the selected lines or the cursor, and shows the matrix between them. A ring
/// outside the line mode may wrap round. True when it was shown.
bool RunPointToPointIndicesDialog(platform::Owner owner, Model& model, const TableView& view);

}  // namespace kesta::ui
