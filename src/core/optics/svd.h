#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/optics/dense_matrix.h"

namespace kesta {

/// The singular value decomposition A = U·diag(W)·Vᵀ of an m×n matrix, with min(m, n) singular values.
struct Svd {
    DenseMatrix U;          ///< m rows; orthonormal columns
    std::vector<double> W;  ///< not negative, in no particular order
    DenseMatrix V;          ///< n rows; orthonormal columns
};

/// Decomposes `a` after Golub and Reinsch; none if the iteration does not converge. Elements below 1e-12 count as
/// zero, which suits matrices in metres and radians.
std::optional<Svd> SvdDecompose(const DenseMatrix& a);

/// x = V·diag(1/W)·Uᵀ·b without the terms of W = 0: the shortest x among those that minimise |A·x − b|.
std::vector<double> SvdBackSubstitute(const Svd& svd, std::span<const double> b);

}  // namespace kesta
