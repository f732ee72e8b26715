/*
 * Adds up the contributions of the lenses that drive a resonance, each a complex number made of
 * strength, beta functions and phase, and turns the sum into one value per unit. A first pass
 * builds running totals and a second reads each observer's value from them, so the cost grows
 * linearly with the unit count. The two linear coupling resonances go to the coupling-coefficient
 * calculation instead. The model is written only after a successful outcome.
 */
#include "core/fits/driving_terms.h"

#include <array>
#include <cmath>
#include <numbers>

#include "base/numbers.h"
#include "core/fits/coupling_coefficients.h"

namespace kesta {
namespace {

using Complex = std::complex<double>;
using std::numbers::pi;

/// The linear coupling resonances, as the coefficients of their own calculation.
DrivingTerms CouplingTerms(const Model& model, bool difference, int harmonic, bool summed)
{
    const double qx = model.Twiss.TuneX, qz = model.Twiss.TuneZ;
    const CouplingRange range{1, model.Lattice.EndSlot(), difference, !difference};
    // Both harmonics must be passed, but `range` switches one family off, so that one merely gets
    // the integer nearest to its tune combination.
    const CouplingCoefficients coupling =
        summed ? ComputeSummedCouplingCoefficients(model, range)
               : ComputeCouplingCoefficients(model, difference ? harmonic : RoundToInt(qx - qz),
                                             difference ? RoundToInt(qx + qz) : harmonic, range);
    DrivingTerms result{.Outcome = coupling.Outcome};
    for (const CouplingPoint& point : coupling.Points) result.Terms.push_back(difference ? point.C : point.K);
    return result;
}

}  // namespace

DrivingTerms ComputeResonanceTerms(const Model& model, int nx, int nz, int harmonic, bool summed)
{
    if (nx == 1 && (nz == -1 || nz == 1)) return CouplingTerms(model, nz == -1, harmonic, summed);

    const Lattice& lattice = model.Lattice;
    const Twiss& twiss = model.Twiss;
    const int n = lattice.UnitCount, end = n + 1;
    const int ax = std::abs(nx), az = std::abs(nz), order = ax + az;
    // (2, 1) is skew and matches multipoles of order −3; (1, −2) is normal and matches order 3.
    const bool skew = az % 2 == 1;
    const double radius = lattice.TotalLength() / (2 * pi);
    const double q = nx * twiss.TuneX + nz * twiss.TuneZ, distance = q - RoundToInt(q);

    // The factorials of the indices, the vertical one with the sign of i^nz that the skew or normal field brings.
    constexpr std::array<double, 6> factorX{1, 1, 2, 6, 24, 120}, factorZ{-1, 1, 2, -6, -24, 120};
    // Must come before `norm`, because the factorial tables end at index 5. The zero terms still
    // number N+1.
    if (order > 5) return {.Outcome = Status::Incomplete, .Terms = std::vector<Complex>(end)};
    // For (1, 2) the order is 3 and the factors are 1 and 2, which gives 1 / (2π·(2R)^1.5).
    const double norm = 1 / (pi * std::pow(2 * radius, order / 2.0) * factorX[ax] * factorZ[az]);
    const auto powers = [&](double betaX, double betaZ) {
        return std::pow(betaX, ax / 2.0) * std::pow(betaZ, az / 2.0);
    };

    // The phases run against the azimuth at the distance from the resonance in the single-harmonic form only.
    const double slope = summed ? 0 : q - harmonic;
    const auto psi = [&](double mux, double muz, double theta) { return nx * mux + nz * muz - slope * theta; };

    // Sums of a·e^{iψ} over the sources in units 1..j−1; an upstream source is met one turn later.
    std::vector<Complex> before(end + 1);
    bool found = false;
    double s = 0;
    for (int u = 1; u <= n; ++u) {
        const double length = lattice.UnitLength[u];
        const UnitKind kind = lattice.Kind(u);
        Complex term;
        if (kind == UnitKind::Multipole || kind == UnitKind::ThinQuadrupole) {
            double strength = 0;
            if (kind == UnitKind::ThinQuadrupole)
                strength = order == 2 && !skew ? lattice.ThinQuadStrength[u] : 0;
            else if (order >= 2 && lattice.MultipoleOrder[u] == (skew ? -order : order)) {
                strength = lattice.MultipoleStrength[u];
            }
            if (strength != 0) {
                const double a = norm * strength * radius * powers(twiss.BetaX[u], twiss.BetaZ[u]);
                // a carries the sign of the strength, which std::polar does not take.
                term = a * std::polar(1.0, psi(twiss.MuX[u], twiss.MuZ[u], s / radius));
            }
        } else {
            double strength = 0;
            if (order == 2) strength = skew ? lattice.SkewQuadStrength[u] : lattice.QuadGradient[u];
            if (order == 3 && !skew) strength = lattice.SextupoleStrength[u];
            if (strength != 0) {
                // A thick lens acts at its middle, with the mean of the values at its two ends.
                // The last unit reads slot N+1, so the Twiss functions must be filled there too.
                const double a =
                    norm * strength * radius * length *
                    powers((twiss.BetaX[u] + twiss.BetaX[u + 1]) / 2, (twiss.BetaZ[u] + twiss.BetaZ[u + 1]) / 2);
                term = a * std::polar(1.0, psi((twiss.MuX[u] + twiss.MuX[u + 1]) / 2,
                                               (twiss.MuZ[u] + twiss.MuZ[u + 1]) / 2, (s + length / 2) / radius));
            }
        }
        // A thick lens of zero length adds nothing and so does not count as a source.
        found = found || term != Complex{};
        before[u + 1] = before[u] + term;
        s += length;
    }
    if (!found) return {.Outcome = Status::Incomplete, .Terms = std::vector<Complex>(end)};

    // In the single-harmonic form the angle reduces to 2π·harmonic, a factor of one; in the summed
    // form the full phase advance 2πq remains.
    const Complex turn = std::polar(1.0, 2 * pi * q - slope * 2 * pi);
    Complex factor = 1;
    if (summed) {
        // The quotient tends to 1/π on the resonance, where it would be 0/0. At a distance of 0.25
        // it is 0.25 / 0.7071 = 0.354.
        factor =
            (std::abs(distance) > 1e-6 ? distance / std::sin(pi * distance) : 1 / pi) * std::polar(1.0, -pi * distance);
    }
    DrivingTerms result;
    result.Terms.reserve(end);
    s = 0;
    for (int o = 1; o <= end; ++o) {
        const Complex& up = before[o];
        // The full sum less the upstream part leaves units o..N; this is zero at the ring's end,
        // as `up` is at unit 1.
        const Complex down = before[end] - up;
        result.Terms.push_back(factor * std::polar(1.0, -psi(twiss.MuX[o], twiss.MuZ[o], s / radius)) *
                               (down + turn * up));
        if (o <= n) s += lattice.UnitLength[o];
    }
    return result;
}

Status ComputeRingDrivingTerms(Model& model, int nx, int nz, int harmonic, bool summed)
{
    const DrivingTerms result = ComputeResonanceTerms(model, nx, nz, harmonic, summed);
    // Returning before the first write keeps the record of the previous resonance whole.
    if (result.Outcome != Status::Ok) return result.Outcome;
    kesta::Coupling& coupling = model.Coupling;
    for (int k = 1; k <= std::ssize(result.Terms); ++k) coupling.DrivingTerms[k] = result.Terms[k - 1];
    coupling.DrivingTermNx = nx;
    coupling.DrivingTermNz = nz;
    // The stored 0 is a harmonic only if `DrivingTermSummed` is false.
    coupling.DrivingTermHarmonic = summed ? 0 : harmonic;
    coupling.DrivingTermSummed = summed;
    return Status::Ok;
}

}  // namespace kesta
