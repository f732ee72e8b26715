// The table of boundary conditions: filled from the optics of the line, and read back into the start values, the
// wanted values behind the end slot and the weights.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// What rows 25 to 30 hold under the present switches: the phases without scatterers, else the emittances or the
/// beam widths if either is matched.
MatchExtraRows ExtraRowsNow(const Model& model);

/// Fills the "Exist" rows from the optics. Until the wanted values have been entered once, and for rows 25 to 30
/// whenever they come to hold another quantity, the wanted values are the present ones and the weights those in force.
void FillMatchTargetTable(Model& model);

/// Reads the table back: the "In" column becomes the start values of the line (and its start-value record), the
/// other columns the wanted values and weights; then the optics are propagated afresh.
void ReadMatchTargetTable(Model& model);

/// Writes the labels of the table's rows into the names and types of the 30 slots behind the end slot: the
/// quantities that the switches match, each with "Exist", "Wantd" and "Wght".
void PrepareBoundaryLabels(Model& model);

/// Blanks those slots again.
void ClearBoundaryLabels(Model& model);

}  // namespace kesta
