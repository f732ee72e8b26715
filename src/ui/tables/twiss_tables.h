// The uncoupled optics unit by unit, of the lattice and of the condensed lattice.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeTwiss(const Model& model);
TableKind DescribeCondensedTwiss(const Model& model);

}  // namespace kesta::ui
