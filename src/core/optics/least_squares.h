// The fit of corrector strengths to monitor readings.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/optics/dense_matrix.h"

namespace kesta {

enum class CorrectorState {
    Refitted = -2,  ///< the effect of its present strength is taken off the readings, and it is fitted anew
    Fixed = -1,     ///< the effect of its present strength is taken off the readings
    Unused = 0,
    Free = 1,  ///< it is fitted
};

struct FitCorrector {
    CorrectorState State = CorrectorState::Free;
    double Strength = 0;  ///< at present
};

struct FitMonitor {
    double Reading = 0;
    bool SetZero = false;  ///< it counts as reading 0, and still shapes the fit
};

struct LeastSquaresFit {
    /// For each corrector the strength that reproduces the readings, so its negative corrects them; 0 if not fitted.
    std::vector<double> Strengths;
    /// Σ (reading − response·Strengths)² over the monitors.
    double Residual = 0;
};

/// Fits through the normal equations: fast, but fails when correctors have indistinguishable effects.
/// `response(r, k)` is the reading of monitor r per unit strength of corrector k. Without a corrector to fit it fails.
std::optional<LeastSquaresFit> SolveLeastSquaresGaussJordan(const DenseMatrix& response,
                                                            std::span<const FitMonitor> monitors,
                                                            std::span<const FitCorrector> correctors);

/// The same fit through the singular values, dropping those below 1e-5 of the largest. Where several settings fit
/// equally well, as with fewer monitors than correctors, it gives the weakest.
std::optional<LeastSquaresFit> SolveLeastSquaresSvd(const DenseMatrix& response, std::span<const FitMonitor> monitors,
                                                    std::span<const FitCorrector> correctors);

}  // namespace kesta
