// The terms are written for a horizontal bend. A vertical one is the same with the planes swapped and with h and the
// gradient negated. The "own" plane is the one in which the magnet bends.
#include "core/optics/chromatic_focusing.h"

#include "base/numbers.h"
#include "core/optics/bend_faces.h"
#include "core/optics/bend_geometry.h"
#include "core/optics/special_functions.h"
#include "core/optics/unit_integrals.h"

namespace kesta {
namespace {

double WeightAt(const PlaneTwiss& place, Weight weight)
{
    return weight == Weight::Beta ? place.Beta : 1;
}

/// Integrals over a body, with w, α, β and γ from the plane in question and D from either plane.
struct DispersionIntegrals {
    double D = 0;        ///< ∫w·D ds
    double GammaD = 0;   ///< ∫w·(γ/β)·D ds
    double AlphaDD = 0;  ///< ∫w·(α/β)·D' ds; needed only with D from the same plane
};

DispersionIntegrals BetaWeightedIntegrals(const Model& model, int unit, Plane plane, Plane ofDispersion)
{
    UnitBody dispersive = BodyOf(model, unit, ofDispersion);
    if (dispersive.Start.D == 0 && dispersive.Start.DD == 0 && dispersive.Source == 0) return {};
    if (plane == ofDispersion) {
        return {IntegrateBetaDispersion(dispersive), IntegrateGammaDispersion(dispersive),
                IntegrateKPWTerm(dispersive)};
    }
    UnitBody body = BodyOf(model, unit, plane);
    body.Start = AccumulateBendEdgeTerms(model, unit, plane).Entry;
    dispersive.Start = AccumulateBendEdgeTerms(model, unit, ofDispersion).Entry;
    const CrossIntegrals cross = IntegrateAcrossPlanes(body, dispersive);
    return {.D = cross.BetaDispersion, .GammaD = cross.GammaDispersion};
}

/// The integrands that divide by β have no simple closed form, and a thin lens does not need more than a trapezoid.
DispersionIntegrals UnweightedIntegrals(const Model& model, int unit, Plane plane, Plane ofDispersion)
{
    const auto [in, out] = AccumulateBendEdgeTerms(model, unit, plane);
    const auto [dIn, dOut] = AccumulateBendEdgeTerms(model, unit, ofDispersion);
    const double half = model.Lattice.UnitLength[unit] / 2;
    return {.D = IntegrateDispersion(BodyOf(model, unit, ofDispersion)),
            .GammaD = half * (in.Gamma() / in.Beta * dIn.D + out.Gamma() / out.Beta * dOut.D),
            .AlphaDD = half * (in.Alpha / in.Beta * dIn.DD + out.Alpha / out.Beta * dOut.DD)};
}

/// A bend as one plane sees it.
struct Bend {
    double Curvature;  ///< h [1/m]
    double Gradient;   ///< K [1/m²]; positive defocuses in the own plane
    int Direction;     ///< the sign of the angle
    bool InOwnPlane;
    bool Kpw;
};

/// What the curvature adds inside the body; `weightIntegral` is ∫w ds.
double BodyTerms(const Bend& bend, double weightIntegral, const DispersionIntegrals& i)
{
    const double h = bend.Curvature, k = bend.Gradient;
    if (!bend.InOwnPlane) return -h * (k * i.D + i.GammaD);
    if (bend.Kpw) return h * (2 * k * i.D + 2 * i.AlphaDD - i.GammaD);
    return h * (h * weightIntegral + (3 * k - h * h) * i.D - i.GammaD);
}

/// A pole face, with all slopes taken in the direction that leads into the magnet.
struct Face {
    double Tangent;    ///< of the edge angle
    double BetaSlope;  ///< β'/β = −2α/β of the plane in question, outside
    double D;          ///< of the bend's own plane
    double DDOutside;
    double DDInside;
};

/// The strength of a face, still to be weighted. It focuses one plane as it defocuses the other.
double FaceTerms(const Bend& bend, const Face& face)
{
    const double h = bend.Curvature, t = face.Tangent;
    const int side = bend.InOwnPlane ? 1 : -1;
    const double wedge = -side * t * (std::abs(h) + 2 * bend.Direction * bend.Gradient * face.D);
    if (!bend.Kpw) return wedge + side * h * face.DDInside;

    const double slant = t * t * h * (side * (face.DDOutside + face.BetaSlope * face.D) + std::abs(h) * t * face.D);
    return wedge + slant - (bend.InOwnPlane ? 0 : h * face.DDOutside);
}

double BendTerms(const Model& model, int unit, Plane plane, Plane ownPlane, Weight weight, double weightIntegral,
                 const DispersionIntegrals& integrals)
{
    const Lattice& lattice = model.Lattice;
    const int sign = PlaneSign(ownPlane);
    const Bend bend{.Curvature = sign * BendCurvature(lattice, unit, ownPlane),
                    .Gradient = sign * lattice.QuadGradient[unit],
                    .Direction = sign * Sign(InPlane(ownPlane, lattice.BendAngleH, lattice.BendAngleV)[unit]),
                    .InOwnPlane = plane == ownPlane,
                    .Kpw = model.Options.ChromaticityFormula == ChromaticityFormula::Kpw};

    const auto faceTerms = [&](int slot, int inwards, double edgeAngle, const PlaneTwiss& ownInside) {
        const PlaneTwiss outside = PlaneTwissAt(model.Twiss, slot, plane);
        const Face face{.Tangent = SafeTangent(edgeAngle),
                        .BetaSlope = inwards * -2 * outside.Alpha / outside.Beta,
                        .D = ownInside.D,
                        .DDOutside = inwards * PlaneTwissAt(model.Twiss, slot, ownPlane).DD,
                        .DDInside = inwards * ownInside.DD};
        return WeightAt(outside, weight) * FaceTerms(bend, face);
    };
    const UnitEnds inside = AccumulateBendEdgeTerms(model, unit, ownPlane);
    return faceTerms(unit, +1, lattice.EdgeAngle1[unit], inside.Entry) + BodyTerms(bend, weightIntegral, integrals) +
           faceTerms(unit + 1, -1, lattice.EdgeAngle2[unit], inside.Exit);
}

double ThickUnitTerms(const Model& model, int unit, Plane plane, Weight weight)
{
    const Lattice& lattice = model.Lattice;
    const double weightIntegral =
        weight == Weight::Beta ? IntegrateBeta(BodyOf(model, unit, plane)) : lattice.UnitLength[unit];
    const auto integrate = weight == Weight::Beta ? BetaWeightedIntegrals : UnweightedIntegrals;
    const double strength = Square(BendCurvature(lattice, unit, plane)) - PlaneSign(plane) * lattice.QuadGradient[unit];
    const double sextupole = PlaneSign(plane) * lattice.SextupoleStrength[unit];

    double sum = strength * weightIntegral;
    for (const Plane ofDispersion : BothPlanes) {
        const bool bends = InPlane(ofDispersion, lattice.BendAngleH, lattice.BendAngleV)[unit] != 0;
        // On the off-momentum orbit a normal sextupole gives a gradient where that orbit is displaced horizontally;
        // a vertical displacement gives a skew gradient, which couples the planes and shifts no tune at first order.
        const bool sextupoleGradient = sextupole != 0 && ofDispersion == Plane::Horizontal;
        if (!bends && !sextupoleGradient) continue;
        const DispersionIntegrals integrals = integrate(model, unit, plane, ofDispersion);
        if (sextupoleGradient) sum += sextupole * integrals.D;
        if (bends) sum += BendTerms(model, unit, plane, ofDispersion, weight, weightIntegral, integrals);
    }
    return sum;
}

/// The horizontal strength of a thin quadrupole or multipole; the vertical one is its negative.
double ThinUnitStrength(const Model& model, int unit)
{
    const Lattice& lattice = model.Lattice;
    if (lattice.Kind(unit) == UnitKind::ThinQuadrupole) return -lattice.ThinQuadStrength[unit];
    switch (lattice.MultipoleOrder[unit]) {
        case 2: return -lattice.MultipoleStrength[unit];
        case 3:
            return lattice.MultipoleStrength[unit] * model.Twiss.Dx[unit];  // as a thick sextupole
        // The kick Δx' = k·x·z, Δz' = k·(x² − z²)/2 about an orbit displaced by Dz·dp/p is that of a normal lens of
        // strength k·Dz·dp/p, horizontally defocusing where it is positive; Dx would give a skew one.
        case -3: return lattice.MultipoleStrength[unit] * model.Twiss.Dz[unit];
        default: return 0;
    }
}

}  // namespace

double ChromaticFocusing(const Model& model, int unit, Plane plane, Weight weight)
{
    switch (model.Lattice.Kind(unit)) {
        case UnitKind::ThinQuadrupole:
        case UnitKind::Multipole:
            return WeightAt(PlaneTwissAt(model.Twiss, unit, plane), weight) * PlaneSign(plane) *
                   ThinUnitStrength(model, unit);
        case UnitKind::Quadrupole:
        case UnitKind::Sextupole:
        case UnitKind::SectorBend:
        case UnitKind::RectangularBend: return ThickUnitTerms(model, unit, plane, weight);
        default: return 0;
    }
}

}  // namespace kesta
