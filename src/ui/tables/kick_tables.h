// The kicks of every unit, of the one kind in memory: dipole kicks, quadrupole gradient errors or skew errors. Only
// the kick window lets the user edit them.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeDipoleKicks(const Model& model);
TableKind DescribeQuadrupoleKicks(const Model& model);
TableKind DescribeSkewKicks(const Model& model);

}  // namespace kesta::ui
