/*
 * Turns the matrix of one plane into phases and lattice functions; periodic values are handed out
 * only after passing IsPhysical.
 */
#include "core/optics/plane_twiss.h"

#include "base/numbers.h"
#include "core/optics/special_functions.h"

namespace kesta {

bool IsPhysical(const PlaneTwiss& twiss)
{
    return twiss.Beta > 0 && std::isfinite(twiss.Beta) && std::isfinite(twiss.Alpha) && std::isfinite(twiss.D) &&
           std::isfinite(twiss.DD);
}

double PhaseAdvance(const PlaneTwiss& entry, const PlaneMatrix& m)
{
    return PhaseAngle(m.R12, m.R11 * entry.Beta - m.R12 * entry.Alpha);
}

double CosPhaseAdvance(const PlaneMatrix& period)
{
    return (period.R11 + period.R22) / 2;
}

std::optional<PlaneTwiss> PeriodicTwiss(const PlaneMatrix& period)
{
    const double cosMu = CosPhaseAdvance(period);
    if (!(std::abs(cosMu) < 1)) return std::nullopt;  // also refuses NaN
    // Sin μ takes the sign of R12 so that beta comes out positive: cos μ = 0.6 and R12 = −2 give
    // sin μ = −0.8 and beta = 2.5.
    const double sinMu = std::copysign(std::sqrt(1 - Square(cosMu)), period.R12);
    // The divisor 2 − 2·cos μ is det(I − M) for a matrix of determinant 1; the test above keeps it
    // from being zero.
    const PlaneTwiss twiss{.Beta = period.R12 / sinMu,
                           .Alpha = (period.R11 - period.R22) / (2 * sinMu),
                           .D = ((1 - period.R22) * period.R13 + period.R12 * period.R23) / (2 - 2 * cosMu),
                           .DD = ((1 - period.R11) * period.R23 + period.R21 * period.R13) / (2 - 2 * cosMu)};
    if (!IsPhysical(twiss)) return std::nullopt;
    return twiss;
}

}  // namespace kesta
