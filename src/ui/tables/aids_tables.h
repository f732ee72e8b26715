// The tables of the design aids: the estimated magnets.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeMagnetDesign(const Model& model);
/// The nozzle's lengths and the design's parameter rows beside the layout, the field or the shape of the scatterers.
TableKind DescribeScattererLayout(const Model& model);
TableKind DescribeFieldDistribution(const Model& model);
TableKind DescribeScattererShape(const Model& model);

}  // namespace kesta::ui
