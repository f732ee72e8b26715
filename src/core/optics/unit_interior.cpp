#include "core/optics/unit_interior.h"

#include <cmath>

#include "core/model/unit_kinds.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/matrix_products.h"
#include "core/optics/unit_matrix.h"

namespace kesta {
namespace {

bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * (1 + std::abs(a) + std::abs(b));
}

/// Whether the model's matrix of the unit is the one that its interior leads to, in x, x', z, z' and their dp/p terms.
bool MatchesModel(const UnitInterior& u, const Matrix6& r)
{
    const InteriorTransfer full = CoupledUnitMatrix(u);
    for (int i = 1; i <= 4; ++i) {
        if (!Near(full.D[i - 1], r(i, 6))) return false;
        for (int j = 1; j <= 4; ++j) {
            if (!Near(full.M(i, j), r(i, j))) return false;
        }
    }
    return true;
}

Matrix2 AsMatrix2(const PlaneMatrix& m)
{
    return Matrix2{{m.R11, m.R12, m.R21, m.R22}};
}

/// The uncoupled planes of the interior side by side.
InteriorTransfer UncoupledTransfer(const PlaneMatrix& x, const PlaneMatrix& z)
{
    InteriorTransfer t;
    SetBlock(t.M, 1, 1, AsMatrix2(x));
    SetBlock(t.M, 3, 3, AsMatrix2(z));
    t.D = {x.R13, x.R23, z.R13, z.R23};
    return t;
}

/// A unit with the strengths that a particle of momentum deviation δ sees.
Unit AtMomentum(Unit unit, double dpp)
{
    ScaleToMomentum(unit, dpp);
    return unit;
}

}  // namespace

std::vector<UnitInterior> UnitInteriors(const Model& model, double dpp)
{
    const Lattice& lattice = model.Lattice;
    const bool gradientErrors = model.State.ResultValid[Result::QuadrupoleKicks];
    std::vector<UnitInterior> interiors(std::max(lattice.UnitCount, 0));
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const Unit unit = GetUnit(lattice, k);
        const MatrixConditions conditions = ConditionsAtUnit(model, k);
        auto u = DescribeUnitInterior(unit, conditions);
        if (!u || !(u->Length > 0) || !std::isfinite(u->Length)) continue;
        bool matches = MatchesModel(*u, model.UnitMatrix[k]);
        // A quadrupole kick in memory is a thin lens at the unit's entry, as `AddGradientErrorLenses` puts it.
        const Kick& error = model.Orbit.KickArray[k];
        if (!matches && gradientErrors && error.H != 0 && u->Coupling == InteriorCoupling::None) {
            u->X.EntryKick += error.H;
            u->Z.EntryKick += error.V;
            matches = MatchesModel(*u, model.UnitMatrix[k]);
        }
        if (!matches) continue;
        // Off momentum the matrices are built afresh from the scaled strengths, without the kicks.
        if (dpp != 0) u = DescribeUnitInterior(AtMomentum(unit, dpp), conditions);
        if (!u) continue;
        u->EntryRotation = RotationAtEntry(model, k);
        interiors[k - 1] = *u;
    }
    return interiors;
}

PlaneMatrix InteriorMatrix(const UnitInterior& interior, Plane plane, double s)
{
    if (interior.Coupling != InteriorCoupling::None) return {.R12 = s};
    const InteriorPlane& p = InPlane(plane, interior.X, interior.Z);
    return FocusingMatrix(p.Strength, s, p.Source) * ThinLensMatrix(p.EntryKick);
}

InteriorTransfer CoupledInteriorMatrix(const UnitInterior& interior, double s)
{
    switch (interior.Coupling) {
        case InteriorCoupling::SkewQuadrupole:
            return {.M = TurnedQuadrupole(AsMatrix2(FocusingMatrix(interior.X.Strength, s)),
                                          AsMatrix2(FocusingMatrix(interior.Z.Strength, s)))};
        case InteriorCoupling::Solenoid:
            return {.M = SolenoidInterior(interior.SolenoidStrength, interior.SolenoidEntryEnd, s)};
        case InteriorCoupling::None: break;
    }
    return UncoupledTransfer(InteriorMatrix(interior, Plane::Horizontal, s),
                             InteriorMatrix(interior, Plane::Vertical, s));
}

Matrix4 CanonicalInteriorMatrix(const UnitInterior& interior, double s)
{
    const Matrix4 m = CoupledInteriorMatrix(interior, s).M;
    if (interior.Coupling != InteriorCoupling::Solenoid) return m;
    return SolenoidExitEnd(interior.SolenoidStrength, 0) * m;
}

InteriorTransfer CoupledUnitMatrix(const UnitInterior& interior)
{
    const double length = interior.Length;
    if (interior.Coupling == InteriorCoupling::Solenoid) {
        return {.M = SolenoidExitEnd(interior.SolenoidStrength, interior.SolenoidExitEnd) *
                     CoupledInteriorMatrix(interior, length).M};
    }
    if (interior.Coupling == InteriorCoupling::SkewQuadrupole) return CoupledInteriorMatrix(interior, length);
    return UncoupledTransfer(ThinLensMatrix(interior.ExitKickX) * InteriorMatrix(interior, Plane::Horizontal, length),
                             ThinLensMatrix(interior.ExitKickZ) * InteriorMatrix(interior, Plane::Vertical, length));
}

Matrix4 EntryRotationMatrix(const UnitInterior& interior)
{
    return Block<4>(BuildRotationMatrix(interior.EntryRotation));
}

PlaneFunctions TransportFunctions(const PlaneMatrix& m, const PlaneFunctions& e)
{
    const double gamma = (1 + e.Alpha * e.Alpha) / e.Beta;
    return {.Beta = m.R11 * m.R11 * e.Beta - 2 * m.R11 * m.R12 * e.Alpha + m.R12 * m.R12 * gamma,
            .Alpha = -m.R11 * m.R21 * e.Beta + (m.R11 * m.R22 + m.R12 * m.R21) * e.Alpha - m.R12 * m.R22 * gamma,
            .D = m.R11 * e.D + m.R12 * e.DD + m.R13,
            .DD = m.R21 * e.D + m.R22 * e.DD + m.R23};
}

std::optional<ModeFunctions> TransportModes(const Matrix4& m, const ModeFunctions& entry)
{
    // V = (γ I, adj S; −S, γ I) with S = sin φ · K, or sinh φ · K where det K = −1, and γ² + det S = 1.
    const ModeCoupling& c = entry.Coupling;
    const bool hyperbolic = Determinant(c.K) < 0;
    const double gamma = hyperbolic ? std::cosh(c.Angle) : std::cos(c.Angle);
    const Matrix2 s = (hyperbolic ? std::sinh(c.Angle) : std::sin(c.Angle)) * c.K;
    const Matrix2 m11 = Block<2>(m, 1, 1), m12 = Block<2>(m, 1, 3), m21 = Block<2>(m, 3, 1), m22 = Block<2>(m, 3, 3);
    // M·V: its upper left block is γ′E, its lower right γ′F, its lower left −S′E.
    const Matrix2 upper = gamma * m11 - m12 * s, lower = m21 * AdjugateMatrix(s) + gamma * m22;
    const double squared = Determinant(upper);
    if (!(squared > 0)) return std::nullopt;  // the modes have exchanged their names
    const double exitGamma = std::sqrt(squared);
    const Matrix2 e = (1 / exitGamma) * upper, f = (1 / exitGamma) * lower;
    const Matrix2 exitS = -1 * ((gamma * m21 - m22 * s) * AdjugateMatrix(e));
    const auto mode = [](const Matrix2& block, double beta, double alpha) {
        return TransportFunctions({.R11 = block(1, 1), .R12 = block(1, 2), .R21 = block(2, 1), .R22 = block(2, 2)},
                                  {beta, alpha, 0, 0});
    };
    const PlaneFunctions one = mode(e, entry.Beta1, entry.Alpha1), two = mode(f, entry.Beta2, entry.Alpha2);
    ModeFunctions exit{one.Beta, one.Alpha, two.Beta, two.Alpha, {}};
    // sin² φ′ or −sinh² φ′ is det S′.
    const double q = Determinant(exitS);
    if (std::abs(q) > 0) {
        const double root = std::sqrt(std::abs(q));
        exit.Coupling.Angle = q > 0 ? std::asin(std::min(root, 1.0)) : std::asinh(root);
        exit.Coupling.K = (1 / root) * exitS;
    }
    return exit;
}

}  // namespace kesta
