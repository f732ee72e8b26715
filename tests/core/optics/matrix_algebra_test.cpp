#include "core/optics/matrix_algebra.h"

#include <Eigen/LU>
#include <gtest/gtest.h>

#include "support/matrices.h"

namespace kesta {
namespace {

// The matrix must be invertible, since value() needs a result.
template <int N>
void ExpectAgreementWithEigen(const Matrix<N>& m)
{
    const Eigen::MatrixXd expected = test::ToEigen(m);
    EXPECT_NEAR(Determinant(m), expected.determinant(), 1e-12);
    EXPECT_LT(test::MaxDifference(test::ToEigen(InvertMatrix(m).value()), expected.inverse()), 1e-13);
}

TEST(MatrixAlgebra, DeterminantsAndInversesAgreeWithEigen)
{
    const Matrix4 m{{2, -1, 0.5, 3, 0.7, 4, -2, 1, -3, 0.2, 1, 5, 1.5, -2.5, 6, 0.1}};
    ExpectAgreementWithEigen(Block<2>(m));
    ExpectAgreementWithEigen(Block<3>(m));
    ExpectAgreementWithEigen(m);
    // The determinant is 2 · 2 − 1 · 4 = 0, so there is no inverse to return.
    EXPECT_FALSE(InvertMatrix(Matrix2{{2, 1, 4, 2}}));
}

TEST(MatrixAlgebra, TwoConditionsOnOneVariableMeetInTheLeastSquares)
{
    // The arguments are two slopes, two targets and two present values; least squares gives (1 · 3
    // + 2 · 1) / (1² + 2²) = 1.
    EXPECT_DOUBLE_EQ(SolveTwoParameterStep(1, 2, 4, 7, 1, 6), 1);  // x = 3 and 2x = 1
    // A slope of 9e-7 counts as zero whatever its sign; used here, it would add about 4500 to the
    // step.
    EXPECT_DOUBLE_EQ(SolveTwoParameterStep(1, 9e-7, 3, 5e9, 0, 0), 3);
    EXPECT_DOUBLE_EQ(SolveTwoParameterStep(-9e-7, 2, 3e9, 5, 0, 0), 2.5);
    EXPECT_EQ(SolveTwoParameterStep(9e-7, -9e-7, 3, 5, 0, 0), 0);
}

}  // namespace
}  // namespace kesta
