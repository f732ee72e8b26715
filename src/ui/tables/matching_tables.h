// The two tables of numerical matching: the parameter cells from which variables are chosen with each unit's
// limits, and the boundary conditions at the entry, the intermediate points and the exit.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeMatchVariables(const Model& model);
TableKind DescribeBoundaryConditions(const Model& model);

}  // namespace kesta::ui
