// With the cosine-like and sine-like solutions C(s) and S(s) of a body of strength K and source u, and F = ∫S ds,
//
//     β = β₀·C² − 2·α₀·C·S + γ₀·S²                       D  = D₀·C + D₀'·S + u·F
//     α = α₀·C² + (K·β₀ − γ₀)·C·S − K·α₀·S²              D' = D₀'·C + (u − K·D₀)·S
//     γ = γ₀·C² + 2·K·α₀·C·S + K²·β₀·S²
//
// so every integral is a sum of integrals of products of C, S and F. None of the forms below divides by K, which is
// why weak gradients, and bends whose gradient cancels their own focusing, are no special cases.
#include "core/optics/unit_integrals.h"

#include "base/numbers.h"
#include "core/optics/bend_geometry.h"
#include "core/optics/unit_matrix.h"

namespace kesta {
namespace {

constexpr auto InverseFactorials = [] {
    std::array<double, 20> table{1};
    for (std::size_t n = 1; n < table.size(); ++n) table[n] = table[n - 1] / n;
    return table;
}();

/// Stumpff's functions cₙ(z) = Σₖ (−z)ᵏ/(n + 2k)! for n = 0 to 5: c₀ = cos √z and cₙ = 1/n! − z·cₙ₊₂.
std::array<double, 6> Stumpff(double z)
{
    std::array<double, 6> c{};
    if (std::abs(z) <= 1) {
        for (int k = 7; k >= 0; --k) {
            c[4] = InverseFactorials[4 + 2 * k] - z * c[4];
            c[5] = InverseFactorials[5 + 2 * k] - z * c[5];
        }
        for (int n = 3; n >= 0; --n) c[n] = InverseFactorials[n] - z * c[n + 2];
    } else {
        const double phase = std::sqrt(std::abs(z));
        c[0] = z > 0 ? std::cos(phase) : std::cosh(phase);
        c[1] = (z > 0 ? std::sin(phase) : std::sinh(phase)) / phase;
        for (int n = 0; n <= 3; ++n) c[n + 2] = (InverseFactorials[n] - c[n]) / z;
    }
    return c;
}

/// C at the distance L into a body and its repeated integrals: S = ∫C ds, F = ∫S ds, G = ∫F ds and so on.
struct Solutions {
    Solutions(const UnitBody& body, double distance) : K{body.Strength}, L{distance}
    {
        const auto c = Stumpff(K * L * L);
        C = c[0];
        S = c[1] * L;
        F = c[2] * L * L;
        G = c[3] * L * L * L;
        H = c[4] * Square(L * L);
        J = c[5] * Square(L * L) * L;
    }
    explicit Solutions(const UnitBody& body) : Solutions{body, body.Length} {}

    // The integrals of the products that their names spell.
    double CC() const { return (L + C * S) / 2; }
    double CS() const { return S * S / 2; }
    double SS() const { return (G + S * F) / 2; }
    double SF() const { return F * F / 2; }
    double FF() const { return (L * H + F * G - 3 * J) / 2; }
    double CCC() const { return S - K * CSS(); }
    double CCS() const { return F * (1 + C + C * C) / 3; }
    double CSS() const { return S * S * S / 3; }
    double SSS() const { return F * F * (2 + C) / 3; }
    double CCF() const { return G - SS() + CSS(); }
    double CSF() const { return F * F * (1 + 2 * C) / 6; }
    double SSF() const { return (FF() + S * F * F) / 3; }

    double K, L;
    double C, S, F, G, H, J;
};

/// The coefficients of C², C·S and S²: the shape of β, α and γ.
struct Quadratic {
    double CC, CS, SS;
};

/// The coefficients of C, S and F: the shape of D and D'.
struct Linear {
    double C, S, F;
};

Quadratic Beta(const UnitBody& body)
{
    return {body.Start.Beta, -2 * body.Start.Alpha, body.Start.Gamma()};
}

Quadratic Alpha(const UnitBody& body)
{
    return {body.Start.Alpha, body.Strength * body.Start.Beta - body.Start.Gamma(), -body.Strength * body.Start.Alpha};
}

Quadratic Gamma(const UnitBody& body)
{
    return {body.Start.Gamma(), 2 * body.Strength * body.Start.Alpha, Square(body.Strength) * body.Start.Beta};
}

Linear Dispersion(const UnitBody& body)
{
    return {body.Start.D, body.Start.DD, body.Source};
}

Linear DispersionSlope(const UnitBody& body)
{
    return {body.Start.DD, body.Source - body.Strength * body.Start.D, 0};
}

double ValueOf(const Quadratic& q, const Solutions& at)
{
    return q.CC * at.C * at.C + q.CS * at.C * at.S + q.SS * at.S * at.S;
}

double ValueOf(const Linear& l, const Solutions& at)
{
    return l.C * at.C + l.S * at.S + l.F * at.F;
}

double IntegrateProduct(const Quadratic& q, const Linear& l, const Solutions& i)
{
    return l.C * (q.CC * i.CCC() + q.CS * i.CCS() + q.SS * i.CSS()) +
           l.S * (q.CC * i.CCS() + q.CS * i.CSS() + q.SS * i.SSS()) +
           l.F * (q.CC * i.CCF() + q.CS * i.CSF() + q.SS * i.SSF());
}

struct GaussNode {
    double Place;  ///< in [0, 1]
    double Weight;
};

/// Five-point Gauss-Legendre. It gives 12 digits where the integrand turns through a radian or less.
constexpr GaussNode GaussNodes[] = {{0.046910077030668004, 0.11846344252809454},
                                    {0.23076534494715845, 0.23931433524968324},
                                    {0.5, 0.28444444444444444},
                                    {0.76923465505284155, 0.23931433524968324},
                                    {0.953089922969332, 0.11846344252809454}};

/// Far more than any real magnet needs; it only bounds the time that nonsense takes.
constexpr int MaxGaussPieces = 50;

double Phase(const UnitBody& body)
{
    return std::sqrt(std::abs(body.Strength)) * std::abs(body.Length);
}

}  // namespace

UnitBody BodyOf(const Model& model, int unit, Plane plane)
{
    const Lattice& lattice = model.Lattice;
    UnitBody body{.Length = lattice.UnitLength[unit], .Start = PlaneTwissAt(model.Twiss, unit, plane)};
    const UnitKind kind = lattice.Kind(unit);
    if (kind != UnitKind::Quadrupole && !IsBend(kind)) return body;

    const double h = BendCurvature(lattice, unit, Plane::Horizontal);
    const double v = BendCurvature(lattice, unit, Plane::Vertical);
    if (h == 0 && v == 0) {
        // A quadrupole's matrix has R21 = −K·R12, with space charge and an off-axis orbit included in K.
        const PlaneMatrix m = GetPlaneMatrix(model.UnitMatrix[unit], plane);
        if (lattice.QuadGradient[unit] != 0 && m.R12 != 0) body.Strength = -m.R21 / m.R12;
        return body;
    }

    body.Source = PlaneSign(plane) * InPlane(plane, h, v);
    body.Strength = Square(body.Source) - PlaneSign(plane) * lattice.QuadGradient[unit];
    const Plane bendingPlane = h != 0 ? Plane::Horizontal : Plane::Vertical;
    const double curvature = std::abs(InPlane(bendingPlane, h, v));
    body.Start = Transport(body.Start, PoleFace(lattice.EdgeAngle1[unit], curvature, 0, plane == bendingPlane));
    return body;
}

double IntegrateBeta(const UnitBody& body)
{
    const Solutions i{body};
    const Quadratic beta = Beta(body);
    return beta.CC * i.CC() + beta.CS * i.CS() + beta.SS * i.SS();
}

double IntegrateDispersion(const UnitBody& body)
{
    const Solutions i{body};
    return body.Start.D * i.S + body.Start.DD * i.F + body.Source * i.G;
}

double IntegrateBetaDispersion(const UnitBody& body)
{
    return IntegrateProduct(Beta(body), Dispersion(body), Solutions{body});
}

double IntegrateGammaDispersion(const UnitBody& body)
{
    return IntegrateProduct(Gamma(body), Dispersion(body), Solutions{body});
}

double IntegrateKPWTerm(const UnitBody& body)
{
    return IntegrateProduct(Alpha(body), DispersionSlope(body), Solutions{body});
}

double IntegrateDispersionInvariant(const UnitBody& body)
{
    // The invariant may be taken at the start, where the dispersion of s, traced back freely, is (D₀ − u·F, D₀' + u·S).
    const Solutions i{body};
    const auto [beta, alpha, d, dd] = body.Start;
    const double gamma = body.Start.Gamma(), u = body.Source;
    return (gamma * d * d + 2 * alpha * d * dd + beta * dd * dd) * body.Length +
           2 * u * ((alpha * d + beta * dd) * i.F - (gamma * d + alpha * dd) * i.G) +
           u * u * (gamma * i.FF() - 2 * alpha * i.SF() + beta * i.SS());
}

CrossIntegrals IntegrateAcrossPlanes(const UnitBody& ofBeta, const UnitBody& ofDispersion)
{
    const Quadratic beta = Beta(ofBeta), gamma = Gamma(ofBeta);
    const Linear dispersion = Dispersion(ofDispersion);
    const int pieces = std::clamp(RoundToInt(std::ceil(2 * Phase(ofBeta) + Phase(ofDispersion))), 1, MaxGaussPieces);
    const double step = ofBeta.Length / pieces;

    CrossIntegrals sums;
    for (int piece = 0; piece < pieces; ++piece) {
        for (const auto [place, weight] : GaussNodes) {
            const double s = (piece + place) * step;
            const double weighted = weight * step * ValueOf(dispersion, Solutions{ofDispersion, s});
            const Solutions here{ofBeta, s};
            sums.BetaDispersion += weighted * ValueOf(beta, here);
            sums.GammaDispersion += weighted * ValueOf(gamma, here);
        }
    }
    return sums;
}

}  // namespace kesta
