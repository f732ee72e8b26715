#pragma once

#include <Eigen/Core>

#include "base/matrix.h"

namespace kesta::test {

/// Of dynamic size, so that all sizes share one instantiation of Eigen's algorithms. Its indices start at 0.
template <int N>
Eigen::MatrixXd ToEigen(const Matrix<N>& m)
{
    Eigen::MatrixXd result(N, N);
    for (int i = 0; i < N * N; ++i) result(i / N, i % N) = m.Elements[i];
    return result;
}

/// The largest difference between two matrices' elements; NaN if there is one among them.
inline double MaxDifference(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b)
{
    return (a - b).cwiseAbs().maxCoeff<Eigen::PropagateNaN>();
}

template <int N>
double MaxDifference(const Matrix<N>& a, const Matrix<N>& b)
{
    return MaxDifference(ToEigen(a), ToEigen(b));
}

}  // namespace kesta::test
