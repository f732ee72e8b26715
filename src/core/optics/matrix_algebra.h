// Algebra of the small matrices, up to 4×4, by cofactors. The product and blocks are in base/matrix.h.
#pragma once

#include <optional>
#include <utility>

#include "base/matrix.h"

namespace kesta {

template <int N>
constexpr Matrix<N> operator+(Matrix<N> a, const Matrix<N>& b)
{
    for (int i = 0; i < N * N; ++i) a.Elements[i] += b.Elements[i];
    return a;
}

template <int N>
constexpr Matrix<N> operator-(Matrix<N> a, const Matrix<N>& b)
{
    for (int i = 0; i < N * N; ++i) a.Elements[i] -= b.Elements[i];
    return a;
}

template <int N>
constexpr Matrix<N> operator*(double factor, Matrix<N> m)
{
    for (double& element : m.Elements) element *= factor;
    return m;
}

template <int N>
constexpr double Determinant(const Matrix<N>& m);

/// The signed determinant of `m` without that row and column.
template <int N>
[[gnu::always_inline]] constexpr double Cofactor(const Matrix<N>& m, int row, int column)
{
    Matrix<N - 1> rest;
    for (int i = 1; i < N; ++i) {
        for (int j = 1; j < N; ++j) rest(i, j) = m(i < row ? i : i + 1, j < column ? j : j + 1);
    }
    return (row + column) % 2 == 0 ? Determinant(rest) : -Determinant(rest);
}

template <int N>
constexpr double Determinant(const Matrix<N>& m)
{
    // The expansions along the first row written out for 2×2 and 3×3, term for term as the general one forms them:
    // an adjugate of a 4×4 matrix takes sixteen of the latter, which the general form builds far more slowly.
    const auto det2 = [](double a11, double a12, double a21, double a22) { return (0 + a11 * a22) + a12 * -a21; };
    if constexpr (N == 1) {
        return m(1, 1);
    } else if constexpr (N == 2) {
        return det2(m(1, 1), m(1, 2), m(2, 1), m(2, 2));
    } else if constexpr (N == 3) {
        return ((0 + m(1, 1) * det2(m(2, 2), m(2, 3), m(3, 2), m(3, 3))) +
                m(1, 2) * -det2(m(2, 1), m(2, 3), m(3, 1), m(3, 3))) +
               m(1, 3) * det2(m(2, 1), m(2, 2), m(3, 1), m(3, 2));
    } else {
        double sum = 0;
        for (int j = 1; j <= N; ++j) sum += m(1, j) * Cofactor(m, 1, j);
        return sum;
    }
}

/// The inverse times the determinant, and so the inverse of a transfer matrix.
template <int N>
constexpr Matrix<N> AdjugateMatrix(const Matrix<N>& m)
{
    // Element (i, j) is the cofactor (j, i); each with its indices known when compiled.
    Matrix<N> adjugate;
    [&]<int... K>(std::integer_sequence<int, K...>)
    {
        ((adjugate.Elements[K] = Cofactor(m, K % N + 1, K / N + 1)), ...);
    }
    (std::make_integer_sequence<int, N * N>{});
    return adjugate;
}

/// None if the determinant is 0.
template <int N>
constexpr std::optional<Matrix<N>> InvertMatrix(const Matrix<N>& m)
{
    const double determinant = Determinant(m);
    if (determinant == 0) return std::nullopt;
    return (1 / determinant) * AdjugateMatrix(m);
}

/// The least-squares x of g1·x = target1 − value1 and g2·x = target2 − value2. A condition whose gradient is below
/// 1e-6 is left out; with none left the step is 0.
double SolveTwoParameterStep(double g1, double g2, double target1, double target2, double value1, double value2);

}  // namespace kesta
