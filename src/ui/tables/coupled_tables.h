// Optics beyond the uncoupled Twiss functions: chromatic W-vectors, the beam's sigma matrices and the Teng-Edwards
// normal modes.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeWVectors(const Model& model);
TableKind DescribeSigmaMatrices(const Model& model);
TableKind DescribeTengEdwards(const Model& model);

}  // namespace kesta::ui
