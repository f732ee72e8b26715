// Integrals of the lattice functions over the length of one unit, as in `IntegrateBeta(BodyOf(model, k, plane))`.
#pragma once

#include "core/model/model.h"
#include "core/optics/plane_twiss.h"

namespace kesta {

/// One plane of a unit between its pole faces, where y'' + Strength·y = Source·dp/p.
struct UnitBody {
    double Length = 0;    ///< [m]
    double Strength = 0;  ///< [1/m²]; positive focuses
    double Source = 0;    ///< [1/m]; h in the horizontal plane, −v in the vertical one
    PlaneTwiss Start;     ///< just inside the entry face
};

/// Units other than quadrupoles and bends are drifts, and the entry face has a hard edge. The unit's matrix and the
/// Twiss functions must be current.
UnitBody BodyOf(const Model& model, int unit, Plane plane);

// These are exact, whatever the sign and size of the strength.
double IntegrateBeta(const UnitBody& body);                 ///< ∫β ds [m²]
double IntegrateDispersion(const UnitBody& body);           ///< ∫D ds [m²]
double IntegrateBetaDispersion(const UnitBody& body);       ///< ∫β·D ds [m³]
double IntegrateGammaDispersion(const UnitBody& body);      ///< ∫γ·D ds [m]
double IntegrateKPWTerm(const UnitBody& body);              ///< ∫α·D' ds [m]
double IntegrateDispersionInvariant(const UnitBody& body);  ///< ∫(γ·D² + 2·α·D·D' + β·D'²) ds [m²]

struct CrossIntegrals {
    double BetaDispersion = 0;   ///< ∫β·D ds [m³]
    double GammaDispersion = 0;  ///< ∫γ·D ds [m]
};

/// The integrals with β and γ from one plane of a unit and D from the other, to about 12 digits.
CrossIntegrals IntegrateAcrossPlanes(const UnitBody& ofBeta, const UnitBody& ofDispersion);

}  // namespace kesta
