#pragma once

#include <array>
#include <cassert>

namespace kesta {

/// A square matrix, stored row after row and indexed from 1 as in the textbooks: `r(1, 6)` is R16. It starts as zero.
template <int N>
struct Matrix {
    std::array<double, N * N> Elements{};

    constexpr double& operator()(int row, int column)
    {
        assert(row >= 1 && row <= N && column >= 1 && column <= N);
        return Elements[(row - 1) * N + column - 1];
    }
    constexpr double operator()(int row, int column) const
    {
        assert(row >= 1 && row <= N && column >= 1 && column <= N);
        return Elements[(row - 1) * N + column - 1];
    }

    static constexpr Matrix Identity()
    {
        Matrix result;
        for (int i = 1; i <= N; ++i) result(i, i) = 1;
        return result;
    }

    bool operator==(const Matrix&) const = default;
};

using Matrix2 = Matrix<2>;
using Matrix3 = Matrix<3>;
using Matrix4 = Matrix<4>;
using Matrix6 = Matrix<6>;

template <int N>
constexpr Matrix<N> operator*(const Matrix<N>& a, const Matrix<N>& b)
{
    Matrix<N> product;
    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= N; ++k) {
            for (int j = 1; j <= N; ++j) product(i, j) += a(i, k) * b(k, j);
        }
    }
    return product;
}

template <int N>
constexpr Matrix<N> TransposeMatrix(const Matrix<N>& m)
{
    Matrix<N> result;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) result(j, i) = m(i, j);
    }
    return result;
}

/// The M×M block of `m` whose first element is (row, column).
template <int M, int N>
constexpr Matrix<M> Block(const Matrix<N>& m, int row = 1, int column = 1)
{
    Matrix<M> block;
    for (int i = 1; i <= M; ++i) {
        for (int j = 1; j <= M; ++j) block(i, j) = m(row + i - 1, column + j - 1);
    }
    return block;
}

/// Writes `block` into `m` from element (row, column) on.
template <int M, int N>
constexpr void SetBlock(Matrix<N>& m, int row, int column, const Matrix<M>& block)
{
    for (int i = 1; i <= M; ++i) {
        for (int j = 1; j <= M; ++j) m(row + i - 1, column + j - 1) = block(i, j);
    }
}

}  // namespace kesta
