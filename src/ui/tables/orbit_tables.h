// The closed orbit with the kicks that cause it, and the betatron modulation of the gradient errors.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeClosedOrbit(const Model& model);
TableKind DescribeBetatronModulation(const Model& model);

}  // namespace kesta::ui
