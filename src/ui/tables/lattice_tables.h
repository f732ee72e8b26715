// The lattice as the user defined it, the transfer matrices of its units and of the condensed lattice, and the
// geometry of the survey.
#pragma once

#include "core/model/families.h"
#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeLatticeElements(const Model& model);
TableKind DescribeMatrices(const Model& model);
TableKind DescribeCondensedMatrices(const Model& model);
TableKind DescribeGeometry(const Model& model);

/// How an edit of a lattice field goes into the unit and, for all fields but the chamber, into its namesakes.
CellStore LatticeFieldStore(UnitField field);

}  // namespace kesta::ui
