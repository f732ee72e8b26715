#pragma once

#include <optional>
#include <vector>

#include "core/optics/dense_matrix.h"

namespace kesta {

/// Solves the square system a·x = b with full pivoting. There is no solution if `a` is singular to working precision,
/// that is if a pivot falls below N·ε of the first one, or if the numbers are not finite.
std::optional<std::vector<double>> GaussJordanElimination(DenseMatrix a, std::vector<double> b);

}  // namespace kesta
