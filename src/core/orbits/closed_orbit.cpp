/*
 * Sums the effect of the dipole kicks into the periodic orbit of a ring, by two routes. The direct
 * route evaluates the cosine sum for one unit, or its single term for a monitor and corrector,
 * straight from the Twiss arrays. The other first turns beta and phase into roots and phase
 * factors, then gets the positions of all units from one backward and one forward pass over the
 * kicks. Both check the sine of the half turn phase before they use a result divided by it, and
 * both take the phase advance of the full turn from slot N+1.
 */
#include "core/orbits/closed_orbit.h"

#include <cmath>
#include <complex>
#include <vector>

namespace kesta {
namespace {

/// Below this |sin πQ| the tune counts as an integer: the orbit would exceed any aperture.
constexpr double IntegerTuneLimit = 1e-9;

// Refers to the Twiss arrays without copying them, so it must not outlive the optics it was made
// from.
struct PlaneData {
    const UnitArray<double>& Beta;
    const UnitArray<double>& Mu;
    double PiQ;
};

PlaneData DataOf(const Twiss& twiss, Plane plane, int unitCount)
{
    const UnitArray<double>& beta = plane == Plane::Horizontal ? twiss.BetaX : twiss.BetaZ;
    const UnitArray<double>& mu = plane == Plane::Horizontal ? twiss.MuX : twiss.MuZ;
    // Slot N+1 holds 2πQ, so half of it is πQ. With Q = 6.25 that is 19.63 rad, whose sine is
    // 0.707.
    return {beta, mu, 0.5 * mu[unitCount + 1]};
}

bool IsIntegerTune(double piQ)
{
    // Written as a negated comparison so that a NaN tune also counts as an integer and is refused.
    return !(std::abs(std::sin(piQ)) >= IntegerTuneLimit);
}

double OrbitAt(const PlaneData& d, const UnitArray<Kick>& kicks, Plane plane, int n, int unit)
{
    double sum = 0;
    for (int j = 1; j <= n; ++j) {
        const double theta = KickOf(kicks[j], plane);
        // A kick at the unit itself has phase difference 0 and enters with cos πQ.
        if (theta != 0) sum += std::sqrt(d.Beta[j]) * theta * std::cos(std::abs(d.Mu[j] - d.Mu[unit]) - d.PiQ);
    }
    return std::sqrt(d.Beta[unit]) * sum / (2 * std::sin(d.PiQ));
}

}  // namespace

// One term of the sum in `OrbitAt` with a kick of 1 rad. Exchanging monitor and corrector within a
// plane gives the same value.
std::optional<double> OrbitResponse(const Twiss& twiss, Plane plane, int unitCount, int monitor, int corrector)
{
    const PlaneData d = DataOf(twiss, plane, unitCount);
    if (IsIntegerTune(d.PiQ)) return std::nullopt;
    return std::sqrt(d.Beta[monitor] * d.Beta[corrector]) *
           std::cos(std::abs(d.Mu[corrector] - d.Mu[monitor]) - d.PiQ) / (2 * std::sin(d.PiQ));
}

std::optional<ClosedOrbitOptics::PlaneTerms> ClosedOrbitOptics::TermsOf(const UnitArray<double>& beta,
                                                                        const UnitArray<double>& mu, int n)
{
    const double piQ = 0.5 * mu[n + 1];
    if (n == 0 || IsIntegerTune(piQ)) return std::nullopt;
    PlaneTerms terms{.Scale = 1 / (2 * std::sin(piQ))};
    const std::complex<double> shift = std::polar(1.0, -piQ);
    for (int k = 1; k <= n; ++k) {
        const std::complex<double> phase = std::polar(1.0, mu[k]);
        terms.SqrtBeta.push_back(std::sqrt(beta[k]));
        terms.Phase.push_back(phase);
        // The shift by −πQ is the same in both factors; only the unit's phase changes sign between
        // them.
        terms.Before.push_back(phase * shift);
        terms.Behind.push_back(std::conj(phase) * shift);
    }
    return terms;
}

std::optional<ClosedOrbitOptics> ClosedOrbitOptics::Of(const Twiss& twiss, int unitCount)
{
    auto x = TermsOf(twiss.BetaX, twiss.MuX, unitCount), z = TermsOf(twiss.BetaZ, twiss.MuZ, unitCount);
    // Both planes must be usable: an integer tune in one gives no optics for the other either.
    if (!x || !z) return std::nullopt;
    ClosedOrbitOptics optics;
    optics.x_ = std::move(*x);
    optics.z_ = std::move(*z);
    return optics;
}

/// With a(j) = √β(j)·θ(j), the terms of the kicks up to unit i, where |μ(j) − μ(i)| = μ(i) − μ(j), are
/// Re[e^{i(μ(i) − πQ)}·Σ a(j)·e^{−iμ(j)}], and those behind it Re[e^{−i(μ(i) + πQ)}·Σ a(j)·e^{iμ(j)}]: two prefix sums.
void ClosedOrbitOptics::FillPlane(const PlaneTerms& terms, const UnitArray<Kick>& kicks, double Kick::*plane,
                                  UnitArray<Coordinate>& orbit) const
{
    const int n = static_cast<int>(terms.SqrtBeta.size());
    std::vector<std::complex<double>> sums(n + 1);  // element i: over the units behind unit i
    std::complex<double> behind;
    for (int j = n; j >= 1; --j) {
        const double a = terms.SqrtBeta[j - 1] * (kicks[j].*plane);
        if (a != 0) behind += a * terms.Phase[j - 1];
        // Stored after adding unit j, so `sums[i]` leaves out unit i itself. With three units,
        // `sums[2]` holds unit 3 alone and `sums[3]` stays zero.
        sums[j - 1] = behind;
    }
    std::complex<double> before;
    for (int i = 1; i <= n; ++i) {
        const double a = terms.SqrtBeta[i - 1] * (kicks[i].*plane);
        // Added before the position is formed, so the kick at unit i is counted here, and only
        // here.
        if (a != 0) before += a * std::conj(terms.Phase[i - 1]);
        const double sum = (terms.Before[i - 1] * before).real() + (terms.Behind[i - 1] * sums[i]).real();
        orbit[i].Position = terms.SqrtBeta[i - 1] * sum * terms.Scale;
    }
    orbit[n + 1].Position = orbit[1].Position;
}

void ClosedOrbitOptics::FillOrbit(const UnitArray<Kick>& kicks, UnitArray<Coordinate>& orbitX,
                                  UnitArray<Coordinate>& orbitZ) const
{
    FillPlane(x_, kicks, &Kick::H, orbitX);
    FillPlane(z_, kicks, &Kick::V, orbitZ);
}

Status ComputeClosedOrbitFromKicks(Model& model)
{
    const std::optional<ClosedOrbitOptics> optics = ClosedOrbitOptics::Of(model.Twiss, model.Lattice.UnitCount);
    if (!optics) return Status::Unstable;
    optics->FillOrbit(model.Orbit.KickArray, model.Orbit.OrbitX, model.Orbit.OrbitZ);
    return Status::Ok;
}

std::optional<std::pair<double, double>> ComputeClosedOrbitAtUnit(const Model& model, int unit)
{
    // Costs a full sum over the ring for one unit; for many units `FillOrbit` does the work in two
    // passes.
    const int n = model.Lattice.UnitCount;
    const PlaneData x = DataOf(model.Twiss, Plane::Horizontal, n), z = DataOf(model.Twiss, Plane::Vertical, n);
    if (n == 0 || IsIntegerTune(x.PiQ) || IsIntegerTune(z.PiQ)) return std::nullopt;
    return std::pair{OrbitAt(x, model.Orbit.KickArray, Plane::Horizontal, n, unit),
                     OrbitAt(z, model.Orbit.KickArray, Plane::Vertical, n, unit)};
}

}  // namespace kesta
