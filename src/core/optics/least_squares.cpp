/*
 * Finds the corrector strengths whose combined effect, by the columns of a response matrix, comes
 * closest to the monitor readings. Both public functions go through Fit, which reduces the problem
 * to the correctors to be fitted, hands it to one of two solvers and spreads the solution back
 * over the full list. A solver reports failure as an empty optional, which Fit passes on.
 */
#include "core/optics/least_squares.h"

#include <algorithm>
#include <cmath>

#include "core/optics/gauss_jordan.h"
#include "core/optics/svd.h"

namespace kesta {
namespace {

/// The x that minimises |design·x − targets|.
using Solution = std::optional<std::vector<double>>;
using Solver = Solution(const DenseMatrix& design, std::span<const double> targets);

Solution ByNormalEquations(const DenseMatrix& design, std::span<const double> targets)
{
    const int unknowns = design.Columns();
    // With fewer rows than columns the normal matrix is singular: two monitors and three
    // correctors give a 3×3 matrix of rank 2 at most.
    if (design.Rows() < unknowns) return std::nullopt;
    DenseMatrix normal{unknowns, unknowns};
    std::vector<double> projections(unknowns);
    for (int i = 0; i < unknowns; ++i) {
        for (int j = 0; j <= i; ++j) normal(i, j) = normal(j, i) = DotProduct(design.Column(i), design.Column(j));
        projections[i] = DotProduct(design.Column(i), targets);
    }
    return GaussJordanElimination(std::move(normal), std::move(projections));
}

Solution BySingularValues(const DenseMatrix& design, std::span<const double> targets)
{
    constexpr double RelativeCutOff = 1e-5;
    std::optional<Svd> svd = SvdDecompose(design);
    if (!svd) return std::nullopt;
    // With a largest value of 20 the cut-off is 2e-4. Dividing by smaller values would give huge
    // strengths that hardly improve the fit, so they are set to 0, which marks them as dropped.
    const double cutOff = RelativeCutOff * std::ranges::max(svd->W);
    std::ranges::replace_if(
        svd->W, [cutOff](double w) { return w < cutOff; }, 0.0);
    return SvdBackSubstitute(*svd, targets);
}

std::optional<LeastSquaresFit> Fit(const DenseMatrix& response, std::span<const FitMonitor> monitors,
                                   std::span<const FitCorrector> correctors, Solver solve)
{
    assert(response.Rows() == std::ssize(monitors) && response.Columns() == std::ssize(correctors));
    std::vector<double> readings;
    for (const FitMonitor& monitor : monitors) readings.push_back(monitor.SetZero ? 0 : monitor.Reading);

    std::vector<double> targets = readings;
    std::vector<int> fitted;
    for (int k = 0; k < response.Columns(); ++k) {
        using enum CorrectorState;
        const auto [state, strength] = correctors[k];
        // A Refitted corrector passes both tests: with strength 2 and response 0.5 it takes 1 off
        // the target, and its column still enters the design.
        if (state == Fixed || state == Refitted) AddMultiple(targets, -strength, response.Column(k));
        if (state == Free || state == Refitted) fitted.push_back(k);
    }
    if (fitted.empty() || monitors.empty()) return std::nullopt;

    DenseMatrix design{response.Rows(), static_cast<int>(fitted.size())};
    // Column j belongs to corrector fitted[j]; for the states Free, Unused, Free `fitted` is {0,
    // 2}.
    for (int j = 0; j < design.Columns(); ++j) std::ranges::copy(response.Column(fitted[j]), design.Column(j).begin());
    const Solution solution = solve(design, targets);
    if (!solution) return std::nullopt;

    LeastSquaresFit fit{.Strengths = std::vector<double>(correctors.size())};
    // The misses start from the readings, not the targets, so the effect of a Fixed corrector
    // stays in the residual. If it gives 2 of a reading of 5, the target is 3, and a perfect fit
    // of that leaves a residual of 4.
    std::vector<double> misses = readings;
    for (int j = 0; j < design.Columns(); ++j) {
        fit.Strengths[fitted[j]] = (*solution)[j];
        AddMultiple(misses, -(*solution)[j], design.Column(j));
    }
    fit.Residual = DotProduct(misses, misses);
    // A NaN or infinite strength spreads through the misses into this sum, so one test rejects it.
    if (!std::isfinite(fit.Residual)) return std::nullopt;
    return fit;
}

}  // namespace

std::optional<LeastSquaresFit> SolveLeastSquaresGaussJordan(const DenseMatrix& response,
                                                            std::span<const FitMonitor> monitors,
                                                            std::span<const FitCorrector> correctors)
{
    return Fit(response, monitors, correctors, ByNormalEquations);
}

std::optional<LeastSquaresFit> SolveLeastSquaresSvd(const DenseMatrix& response, std::span<const FitMonitor> monitors,
                                                    std::span<const FitCorrector> correctors)
{
    return Fit(response, monitors, correctors, BySingularValues);
}

}  // namespace kesta
