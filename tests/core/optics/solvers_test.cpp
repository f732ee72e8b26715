/*
 * Checks the linear algebra behind the fits against Eigen, on random matrices from fixed seeds.
 * Small helpers convert between the two matrix types in both directions, so that each test can
 * build its case and its expected answer in Eigen and hand only the input to the code under test.
 * Elimination and singular value decomposition are tested alone first, then both least-squares
 * solvers run through the same cases, including those where one or both must refuse.
 */
#include <Eigen/LU>
#include <Eigen/SVD>
#include <gtest/gtest.h>

#include "base/random.h"
#include "core/optics/gauss_jordan.h"
#include "core/optics/least_squares.h"
#include "core/optics/svd.h"

namespace kesta {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

// Elements lie between -10 and 10; a draw of 0.25 gives -5. The same shape and seed give the same
// matrix again, so expected and actual values can be built apart.
MatrixXd RandomMatrix(int rows, int columns, std::uint32_t seed)
{
    RandomGenerator random{seed};
    MatrixXd m(rows, columns);
    for (double& element : m.reshaped()) element = 20 * random.Uniform() - 10;
    return m;
}

DenseMatrix Dense(const MatrixXd& m)
{
    DenseMatrix result(m.rows(), m.cols());
    for (int j = 0; j < m.cols(); ++j) std::ranges::copy(m.col(j), result.Column(j).begin());
    return result;
}

MatrixXd ToEigen(const DenseMatrix& m)
{
    // Relies on the columns lying one after another without gaps, which is also Eigen's default
    // order. The map is copied into the returned matrix, so the result may outlive its argument.
    return Eigen::Map<const MatrixXd>(m.Column(0).data(), m.Rows(), m.Columns());
}

VectorXd ToEigen(const std::vector<double>& v)
{
    return Eigen::Map<const VectorXd>(v.data(), std::ssize(v));
}

std::vector<FitMonitor> Monitors(const VectorXd& readings)
{
    std::vector<FitMonitor> monitors;
    for (const double reading : readings) monitors.push_back({reading});
    return monitors;
}

VectorXd ShortestSolution(const MatrixXd& a, const VectorXd& b)
{
    // Singular values below 1e-5 of the largest count as zero. Where many solutions fit equally
    // well this picks the one of smallest norm, and columns that differ by only 1e-9 count as the
    // same.
    return Eigen::JacobiSVD<MatrixXd>{a, Eigen::ComputeThinU | Eigen::ComputeThinV}.setThreshold(1e-5).solve(b);
}

constexpr std::array BothSolvers{SolveLeastSquaresGaussJordan, SolveLeastSquaresSvd};

TEST(GaussJordan, AgreesWithEigen)
{
    for (const int size : {2, 6, 103}) {
        MatrixXd a = RandomMatrix(size, size, size);
        a.diagonal().setZero();  // fatal without pivoting
        const VectorXd b = RandomMatrix(size, 1, 7);
        const auto x = GaussJordanElimination(Dense(a), {b.begin(), b.end()});
        ASSERT_TRUE(x);
        EXPECT_TRUE(ToEigen(*x).isApprox(a.partialPivLu().solve(b), 1e-10)) << size;
    }
}

TEST(GaussJordan, RefusesWhatIsSingularUpToRoundingAtAnyScale)
{
    const std::vector<double> b(6, 1.0);
    // A limit on the bare pivot or determinant would fail here: scaling a 6 by 6 matrix by 1e-20
    // shrinks its determinant by 1e-120 though it is as solvable as before.
    for (const double scale : {1e-20, 1.0, 1e20}) {
        MatrixXd a = scale * RandomMatrix(6, 6, 1);
        EXPECT_TRUE(GaussJordanElimination(Dense(a), b)) << scale;
        // Makes one column a combination of two others, so the rank is 5. Rounding can leave a
        // tiny last pivot instead of zero, which must still count as singular.
        a.col(4) = 0.1 * a.col(0) + 0.7 * a.col(2);
        EXPECT_FALSE(GaussJordanElimination(Dense(a), b)) << scale;
    }
    EXPECT_FALSE(GaussJordanElimination(DenseMatrix{6, 6}, b));
}

TEST(Svd, FactorsMatricesOfAnyShapeAndRank)
{
    MatrixXd emptyColumns = RandomMatrix(8, 6, 5);
    emptyColumns.col(0).setZero();
    emptyColumns.col(3).setZero();
    const MatrixXd cases[] = {RandomMatrix(1, 1, 1),
                              RandomMatrix(30, 18, 2),
                              RandomMatrix(5, 9, 3),
                              RandomMatrix(20, 3, 4) * RandomMatrix(3, 12, 5),
                              1e6 * RandomMatrix(20, 3, 6) * RandomMatrix(3, 12, 7),
                              emptyColumns,
                              MatrixXd::Identity(4, 4),
                              MatrixXd::Zero(3, 2)};
    for (const MatrixXd& a : cases) {
        SCOPED_TRACE(&a - cases);
        const auto svd = SvdDecompose(Dense(a));
        ASSERT_TRUE(svd);
        const MatrixXd u = ToEigen(svd->U), v = ToEigen(svd->V);
        VectorXd w = ToEigen(svd->W);
        // The comparison is relative to the norm, so the case scaled by 1e6 is held to the same
        // digits, and the zero matrix has to be reproduced exactly.
        EXPECT_TRUE(a.isApprox(u * MatrixXd{w.asDiagonal()} * MatrixXd{v.transpose()}, 1e-12));
        // Looks at columns only, so it also holds for a factor with more rows than columns. It
        // demands full orthonormal columns even where the matrix has empty ones or a lower rank.
        for (const MatrixXd& q : {u, v}) EXPECT_TRUE(q.isUnitary(1e-12));
        // The order of the singular values is left open by the decomposition, while Eigen returns
        // them in descending order.
        std::sort(w.begin(), w.end(), std::greater{});
        EXPECT_TRUE(w.isApprox(Eigen::JacobiSVD<MatrixXd>{a}.singularValues(), 1e-12));
    }
}

TEST(LeastSquares, BothSolversAgreeWithEigenAndHonourTheStates)
{
    const MatrixXd response = RandomMatrix(40, 12, 1);
    VectorXd readings = RandomMatrix(40, 1, 2);
    std::vector<FitMonitor> monitors = Monitors(readings);
    monitors[7].SetZero = true;
    // A monitor with SetZero is fitted as if it read 0, so the expected side needs the same value.
    readings[7] = 0;
    std::vector<FitCorrector> correctors(12, {CorrectorState::Free, 0.3});
    correctors[0].State = CorrectorState::Unused;
    correctors[1].State = CorrectorState::Fixed;
    correctors[5].State = CorrectorState::Refitted;

    VectorXd expected = VectorXd::Zero(12);
    // Solves for columns 2 to 11 alone. The 0.3 of the fixed and of the refitted corrector already
    // acts on the beam and is taken off the readings; that of the unused one is ignored.
    // Correctors 0 and 1 stay at zero in the result, and the refitted one gets its fitted value
    // without the 0.3.
    expected.tail(10) = ShortestSolution(response.rightCols(10), readings - 0.3 * (response.col(1) + response.col(5)));
    for (const auto solve : BothSolvers) {
        const auto fit = solve(Dense(response), monitors, correctors);
        ASSERT_TRUE(fit);
        EXPECT_TRUE(ToEigen(fit->Strengths).isApprox(expected, 1e-11));
        EXPECT_NEAR(fit->Residual, (readings - response * expected).squaredNorm(), 1e-9);
    }
}

TEST(LeastSquares, OnlyTheSvdCopesWithRedundantCorrectors)
{
    MatrixXd twins = RandomMatrix(10, 5, 1);
    twins.col(3) = (1 + 1e-9) * twins.col(1);
    // Neither case has a unique answer: the first has two nearly equal columns, the second five
    // unknowns for three readings.
    for (const MatrixXd& response : {twins, RandomMatrix(3, 5, 2)}) {
        const VectorXd readings = RandomMatrix(response.rows(), 1, 3);
        const std::vector<FitCorrector> correctors(5);
        EXPECT_FALSE(SolveLeastSquaresGaussJordan(Dense(response), Monitors(readings), correctors));
        const auto fit = SolveLeastSquaresSvd(Dense(response), Monitors(readings), correctors);
        ASSERT_TRUE(fit);
        EXPECT_TRUE(ToEigen(fit->Strengths).isApprox(ShortestSolution(response, readings), 1e-10));
    }
}

TEST(LeastSquares, FailsWithoutFreeCorrectorsMonitorsOrFiniteNumbers)
{
    const std::vector<FitMonitor> monitors(4, {1.0});
    const std::vector<FitCorrector> free(3), fixed(3, {CorrectorState::Fixed});
    for (const auto solve : BothSolvers) {
        DenseMatrix response = Dense(RandomMatrix(4, 3, 1));
        EXPECT_FALSE(solve(response, monitors, fixed));
        EXPECT_FALSE(solve(DenseMatrix{0, 3}, {}, free));
        // 1e300 is itself finite, but its square overflows a double, so checking only the input
        // for finite values would not catch it.
        for (const double silly : {double{NAN}, double{INFINITY}, 1e300}) {
            response(2, 1) = silly;
            EXPECT_FALSE(solve(response, monitors, free)) << silly;
        }
    }
}

}  // namespace
}  // namespace kesta
