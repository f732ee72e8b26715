/*
 * Computes, at each observer of a range, the coupling coefficients C and K, the change that
 * coupling makes to the dispersion, and two tilt angles. FindSources turns the coupling elements
 * of the lattice into a list of sources; Compute adds these up and evaluates the sums at the
 * observers. ComputeRingCoupling runs this for the whole ring and stores the outcome in the model.
 * The optical functions, phases and tunes must be there beforehand, up to the slot behind the last
 * unit, since the values at a unit's exit are read from the next slot.
 */
#include "core/fits/coupling_coefficients.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numbers.h"

namespace kesta {
namespace {

using Complex = std::complex<double>;
using std::numbers::pi;

constexpr int NoEndField = -999;  ///< a solenoid end flag that leaves the end out

// Single keeps one chosen harmonic each of the difference and the sum resonance; Summed takes all
// harmonics together in closed form.
enum class Harmonics { Single, Summed };

/// One coupling source at a place with the phases (μx, μz) [rad] and azimuth θ [rad]. It adds c·e^{iφ_d} to C and
/// k·e^{iφ_s} to K, and dx·cos(|Δμx| − πQx), dz·cos(|Δμz| − πQz) to the dispersion sums.
struct Source {
    int Index;  ///< the unit at whose entry it sits; a source in a unit's middle takes that unit
    double MuX, MuZ, Theta;
    Complex C, K;
    double Dx = 0, Dz = 0;
};

/// What a source leaves in the sums, as terms that separate into a factor of the source and one of the observer.
struct Terms {
    Complex C, K;                        ///< c·e^{iψ_d}, k·e^{iψ_s}
    Complex DxDown, DxUp, DzDown, DzUp;  ///< dx·e^{±iμx}, dz·e^{±iμz}

    Terms& operator+=(const Terms& other)
    {
        C += other.C, K += other.K;
        DxDown += other.DxDown, DxUp += other.DxUp, DzDown += other.DzDown, DzUp += other.DzUp;
        return *this;
    }
    Terms operator-(const Terms& other) const
    {
        return {C - other.C,       K - other.K,           DxDown - other.DxDown,
                DxUp - other.DxUp, DzDown - other.DzDown, DzUp - other.DzUp};
    }
};

/// The sources of units 1..N, in the order of their places.
std::vector<Source> FindSources(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    const Twiss& twiss = model.Twiss;
    const int n = lattice.UnitCount;
    // Dividing a path length by this radius gives an azimuth that runs from 0 to 2π over the ring:
    // in a ring of 100 m, the place at 25 m has θ = π/2.
    const double radius = lattice.TotalLength() / (2 * pi);
    const auto weight = [&](int u) { return std::sqrt(twiss.BetaX[u] * twiss.BetaZ[u]); };

    std::vector<Source> sources;
    // A thin source has a real strength, which enters C and K alike.
    const auto thin = [&](int u, double theta, double c, double dx, double dz) {
        sources.push_back({u, twiss.MuX[u], twiss.MuZ[u], theta, c, c, dx, dz});
    };
    double s = 0;
    for (int u = 1; u <= n; ++u) {
        const double length = lattice.UnitLength[u];
        const double entry = s / radius, middle = (s + length / 2) / radius, exit = (s + length) / radius;
        const double rootBetaX = std::sqrt(twiss.BetaX[u]), rootBetaZ = std::sqrt(twiss.BetaZ[u]);

        const Kick& kick = model.Orbit.KickArray[u];
        if (kick.H != 0) {
            thin(u, entry, kick.H * weight(u), rootBetaX * kick.V * twiss.Dz[u], rootBetaZ * kick.H * twiss.Dx[u]);
        }
        switch (lattice.Kind(u)) {
            case UnitKind::Multipole: {
                const double k = lattice.MultipoleStrength[u];
                // Only order −2 couples here. Its strength is used as it stands, while the
                // strength of a skew quadrupole is multiplied by the length.
                if (lattice.MultipoleOrder[u] == -2 && k != 0) {
                    thin(u, entry, k * weight(u), rootBetaX * k * twiss.Dz[u], rootBetaZ * k * twiss.Dx[u]);
                }
                break;
            }
            case UnitKind::SkewQuadrupole: {
                const double kl = lattice.SkewQuadStrength[u] * length;
                if (kl == 0) break;
                // The middle of the unit is approximated by the mean of entry and exit: beta
                // values of 10 and 14 count as 12. Dispersions and phases are treated alike.
                const double betaX = (twiss.BetaX[u] + twiss.BetaX[u + 1]) / 2;
                const double betaZ = (twiss.BetaZ[u] + twiss.BetaZ[u + 1]) / 2;
                const double dx = (twiss.Dx[u] + twiss.Dx[u + 1]) / 2, dz = (twiss.Dz[u] + twiss.Dz[u + 1]) / 2;
                const double a = std::sqrt(betaX * betaZ) * kl;
                sources.push_back({u, (twiss.MuX[u] + twiss.MuX[u + 1]) / 2, (twiss.MuZ[u] + twiss.MuZ[u + 1]) / 2,
                                   middle, a, a, std::sqrt(betaX) * kl * dz, std::sqrt(betaZ) * kl * dx});
                break;
            }
            case UnitKind::Solenoid: {
                const double ks = lattice.SolenoidStrength[u];
                if (ks == 0) break;
                // The sums stand for twice the mean, and the factors of two cancel below. With
                // beta values of 8 and 12 the sum is 20, and 2/20 is 1 over the mean of 10.
                // `scale` is then the root of the two mean betas times half of ks·length.
                const double sumX = twiss.BetaX[u] + twiss.BetaX[u + 1], sumZ = twiss.BetaZ[u] + twiss.BetaZ[u + 1];
                const double slopeX = (twiss.AlphaX[u] + twiss.AlphaX[u + 1]) / sumX;
                const double slopeZ = (twiss.AlphaZ[u] + twiss.AlphaZ[u + 1]) / sumZ;
                const double scale = 0.5 * std::sqrt(sumX * sumZ) * ks * length / 2;
                const double a = scale * (slopeX - slopeZ);
                const double bDifference = scale * (2 / sumX + 2 / sumZ), bSum = scale * (2 / sumX - 2 / sumZ);
                // The body of a solenoid adds nothing to the dispersion sums. Its imaginary part
                // holds the sum of the inverse betas for C but their difference for K, so it drops
                // out of K where both betas are equal.
                sources.push_back({u, (twiss.MuX[u] + twiss.MuX[u + 1]) / 2, (twiss.MuZ[u] + twiss.MuZ[u + 1]) / 2,
                                   middle, Complex{a, -bDifference}, Complex{a, -bSum}});
                // A slot (flag 1) kicks x' by z, any other end field z' by x.
                const int entryFlag = lattice.SolenoidEntryEnd[u];
                // The flag is also a factor of the strength, so −1 turns the sign of c.
                if (entryFlag != 0 && entryFlag != NoEndField) {
                    const double dx = entryFlag == 1 ? rootBetaX * ks * twiss.Dz[u] : 0;
                    const double dz = entryFlag == 1 ? 0 : -rootBetaZ * ks * twiss.Dx[u];
                    thin(u, entry, weight(u) * ks * entryFlag, dx, dz);
                }
                const int exitFlag = lattice.SolenoidExitEnd[u];
                if (exitFlag != 0 && exitFlag != NoEndField) {
                    // The exit end sits at the entry of the next slot and takes its index and
                    // optics. For the last unit that is slot N+1.
                    const int v = u + 1;
                    const double dx = exitFlag == 1 ? -std::sqrt(twiss.BetaX[v]) * ks * twiss.Dz[v] : 0;
                    const double dz = exitFlag == 1 ? 0 : std::sqrt(twiss.BetaZ[v]) * ks * twiss.Dx[v];
                    thin(v, exit, -weight(v) * ks * exitFlag, dx, dz);
                }
                break;
            }
            default: break;
        }
        s += length;
    }
    return sources;
}

// A phase factor of a source does not depend on the observer, so each source is evaluated once,
// and each observer needs only a few products, not a loop over all sources.
CouplingCoefficients Compute(const Model& model, Harmonics mode, int differenceHarmonic, int sumHarmonic,
                             CouplingRange range)
{
    const Twiss& twiss = model.Twiss;
    const int n = model.Lattice.UnitCount, end = n + 1;
    const double qx = twiss.TuneX, qz = twiss.TuneZ;
    const double halfTurnX = twiss.MuX[end] / 2, halfTurnZ = twiss.MuZ[end] / 2;  // πQx, πQz

    CouplingCoefficients result{.First = range.First};
    // Both ends of the range count, and the observer `o` has the element o − First.
    result.Points.resize(range.Last - range.First + 1);
    for (int o = range.First; o <= range.Last; ++o) {
        CouplingPoint& point = result.Points[o - range.First];
        point.NewDx = twiss.Dx[o], point.NewDz = twiss.Dz[o];
    }
    const std::vector<Source> sources = FindSources(model);
    // Without sources the points keep the undisturbed dispersion, set above, and still get their
    // dispersion tilt at the end.
    if (sources.empty()) result.Outcome = Status::Incomplete;

    // The phases run against the azimuth at the distance from the resonance in the single-harmonic form only.
    const bool single = mode == Harmonics::Single;
    // With Qx = 6.2, Qz = 5.3 and harmonic 1, the distance from the resonance is −0.1, and the
    // phase ψ runs against the azimuth at that rate.
    const double slopeD = single ? qx - qz - differenceHarmonic : 0;
    const double slopeS = single ? qx + qz - sumHarmonic : 0;
    const auto psiD = [&](double mux, double muz, double theta) { return (mux - muz) - slopeD * theta; };
    const auto psiS = [&](double mux, double muz, double theta) { return (mux + muz) - slopeS * theta; };

    // Sums over the sources at the entries of units 1..j−1, so that those of an observer's upstream and downstream
    // are two differences.
    std::vector<Terms> before(end + 2);
    for (const Source& source : sources) {
        const Terms terms{source.C * std::polar(1.0, psiD(source.MuX, source.MuZ, source.Theta)),
                          source.K * std::polar(1.0, psiS(source.MuX, source.MuZ, source.Theta)),
                          source.Dx * std::polar(1.0, source.MuX),
                          source.Dx * std::polar(1.0, -source.MuX),
                          source.Dz * std::polar(1.0, source.MuZ),
                          source.Dz * std::polar(1.0, -source.MuZ)};
        // before[j] holds the sources with an index below j, so a source first counts one element
        // further on. The highest index is `end`, from a solenoid's exit at the end of the ring,
        // and fills the last element, end + 1.
        before[source.Index + 1] += terms;
    }
    // Running sums: with sources at units 2 and 5, before[2] is empty, before[3] to before[5] hold
    // the first, and before[6] holds both. A source at the observer's own unit therefore counts as
    // downstream.
    for (int j = 2; j <= end + 1; ++j) before[j] += before[j - 1];
    const Terms& all = before[end + 1];

    // A source upstream of the observer is met one turn later.
    const Complex turnD = std::polar(1.0, 2 * pi * (qx - qz) - slopeD * 2 * pi);
    // In the single-harmonic form the exponents reduce to 2π times the harmonic, so the factors
    // are 1 for whole harmonics. In the summed form the slopes are 0 and the full phase advance of
    // a turn remains.
    const Complex turnS = std::polar(1.0, 2 * pi * (qx + qz) - slopeS * 2 * pi);
    // Distances from the nearest integer: a difference of the tunes of 0.9 gives −0.1.
    const double distanceD = qx - qz - RoundToInt(qx - qz), distanceS = qx + qz - RoundToInt(qx + qz);
    const auto summedFactor = [](double distance) {
        // Near zero, sin(πd) is about πd and the quotient tends to −1/(2π). That limit is put in
        // directly, as the division would end in 0/0.
        return std::abs(pi * distance) > 1e-6 ? -distance / (2 * std::sin(pi * distance)) : -1 / (2 * pi);
    };
    // The factor e^{−iπd} shares the turn evenly: sources downstream get the phase −πd, and those
    // met a turn later +πd.
    const Complex normD = single ? 1 / (2 * pi) : summedFactor(distanceD) * std::polar(1.0, -pi * distanceD);
    const Complex normS = single ? 1 / (2 * pi) : summedFactor(distanceS) * std::polar(1.0, -pi * distanceS);

    const double radius = model.Lattice.TotalLength() / (2 * pi);
    // The summed form is called with harmonics of 0, which are mere fillers, so the tilt takes its
    // harmonic from the model.
    const int tiltHarmonic = single ? differenceHarmonic : model.Coupling.DifferenceHarmonic;
    const double tiltDistance = qx - qz - tiltHarmonic;
    double s = 0;
    // The azimuth is counted from unit 1, so a range that starts further on needs the path up to
    // its first observer.
    for (int u = 1; u < range.First; ++u) s += model.Lattice.UnitLength[u];
    for (int o = range.First; o <= range.Last && !sources.empty(); ++o) {
        CouplingPoint& point = result.Points[o - range.First];
        const Terms& up = before[o];
        const Terms down = all - up;
        const double mux = twiss.MuX[o], muz = twiss.MuZ[o], theta = s / radius;
        if (range.Difference) point.C = normD * std::polar(1.0, -psiD(mux, muz, theta)) * (down.C + turnD * up.C);
        if (range.Sum) point.K = normS * std::polar(1.0, -psiS(mux, muz, theta)) * (down.K + turnS * up.K);

        // The cosines are taken as real parts, so that the absolute value of the phase difference
        // splits by side. With a source at μ = 3, an observer at 1 and πQ = 2, the downstream
        // exponent is 3 − (1 + 2) = 0, the same as |3 − 1| − 2.
        const double sumX = (down.DxDown * std::polar(1.0, -(mux + halfTurnX))).real() +
                            (up.DxUp * std::polar(1.0, mux - halfTurnX)).real();
        const double sumZ = (down.DzDown * std::polar(1.0, -(muz + halfTurnZ))).real() +
                            (up.DzUp * std::polar(1.0, muz - halfTurnZ)).real();
        point.DeltaDx = sumX * std::sqrt(twiss.BetaX[o]) / (2 * std::sin(halfTurnX));
        point.DeltaDz = sumZ * std::sqrt(twiss.BetaZ[o]) / (2 * std::sin(halfTurnZ));
        point.NewDx = twiss.Dx[o] + point.DeltaDx;
        point.NewDz = twiss.Dz[o] + point.DeltaDz;

        // The tilt stays within ±π/4, which is also its limit on the resonance, with the sign of
        // c. For c equal to the distance it is 0.5·atan(1) = π/8. It rests on point.C, so it means
        // something only where the difference part was asked for.
        const double c = point.C.real();
        if (tiltDistance == 0)
            point.BetaTilt = c == 0 ? 0 : std::copysign(pi / 4, c);
        else
            point.BetaTilt = 0.5 * std::atan(c / tiltDistance);
        // The observer behind the last unit has no length to add.
        if (o <= n) s += model.Lattice.UnitLength[o];
    }
    for (CouplingPoint& point : result.Points) {
        // The quotient makes this the angle of an axis, not of a direction: (1, 1) and (−1, −1)
        // both give π/4.
        const double x = point.NewDx, y = point.NewDz;
        if (x == 0)
            point.DispersionTilt = y == 0 ? 0 : std::copysign(pi / 2, y);
        else
            point.DispersionTilt = std::atan(y / x);
    }
    return result;
}

}  // namespace

CouplingCoefficients ComputeCouplingCoefficients(const Model& model, int differenceHarmonic, int sumHarmonic,
                                                 CouplingRange range)
{
    return Compute(model, Harmonics::Single, differenceHarmonic, sumHarmonic, range);
}

CouplingCoefficients ComputeSummedCouplingCoefficients(const Model& model, CouplingRange range)
{
    return Compute(model, Harmonics::Summed, 0, 0, range);
}

Status ComputeRingCoupling(Model& model)
{
    kesta::Coupling& coupling = model.Coupling;
    const auto compute = [&](bool summed, CouplingRange range) {
        return summed ? ComputeSummedCouplingCoefficients(model, range)
                      : ComputeCouplingCoefficients(model, coupling.DifferenceHarmonic, coupling.SumHarmonic, range);
    };
    const int end = model.Lattice.EndSlot();
    const CouplingCoefficients both = compute(coupling.SummedCoupling, {1, end, true, true});
    // A ring without sources ends here, and the coefficients and fit settings stored before stay
    // as they are.
    if (both.Outcome != Status::Ok) return both.Outcome;
    for (int k = 1; k <= end; ++k) coupling.Coefficients[k] = both.At(k);
    // A second run is needed only if the sum part uses the other mode. K alone is taken from it,
    // because C is not computed there.
    if (coupling.SummedSumCoupling != coupling.SummedCoupling) {
        // The dispersion does not depend on the mode, and the beta tilt is that of the difference part.
        const CouplingCoefficients sum = compute(coupling.SummedSumCoupling, {1, end, false, true});
        for (int k = 1; k <= end; ++k) coupling.Coefficients[k].K = sum.At(k).K;
    }
    CouplingFitSettings& settings = coupling.FitSettings;
    // An observer outside the ring is moved to its nearest end: 0 becomes 1, and a number beyond
    // the end slot becomes that slot.
    const int observer = std::clamp(settings.ObserverUnit, 1, end);
    settings.C = coupling.Coefficients[observer].C;
    settings.K = coupling.Coefficients[observer].K;
    return Status::Ok;
}

}  // namespace kesta
