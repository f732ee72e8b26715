/*
 * Turns a unit's stored lengths, angles and strengths into its first-order matrix, and describes
 * the same unit so that a matrix can be had part way through it. Units with length start from a
 * drift, which supplies the longitudinal terms, and the transverse blocks are then written over
 * it. Bends and quadrupoles work plane by plane through one signed focusing strength, while skew
 * quadrupoles and solenoids fill the whole transverse block. Products read from right to left, so
 * the entry face stands last. The matrix and the interior description share their helpers and have
 * to agree.
 */
#include "core/optics/unit_matrix.h"

#include "base/numbers.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/special_functions.h"

namespace kesta {
namespace {

/// The focusing [1/m²] that a gradient and space charge give one plane. An orbit that crosses the magnet at an angle
/// in the other plane feels less of the gradient.
double GradientFocusing(double gradient, Plane plane, const MatrixConditions& conditions)
{
    // The result is positive where the plane focuses. A gradient of 0.5 without orbit or space
    // charge gives −0.5 here and +0.5 in the other plane; space charge lowers both.
    if (plane == Plane::Horizontal) {
        return -gradient * (1 - Square(conditions.OrbitAngleZ) / 2) - conditions.SpaceChargeKx;
    }
    return gradient * (1 - Square(conditions.OrbitAngleX) / 2) - conditions.SpaceChargeKz;
}

/// A quadrupole turned by 45° about the beam.
Matrix6 BuildSkewQuadMatrix(double length, double gradient, const MatrixConditions& conditions)
{
    Matrix6 r = BuildQuadrupoleMatrix(length, gradient, conditions);
    // Both plane blocks are read before the result overwrites them. The longitudinal terms stay
    // those of the drift.
    SetBlock(r, 1, 1, TurnedQuadrupole(Block<2>(r, 1, 1), Block<2>(r, 3, 3)));
    return r;
}

Matrix6 BuildThinQuadMatrix(double strength)
{
    Matrix6 r = Matrix6::Identity();
    SetThinQuadStrength(r, strength);
    return r;
}

/// Sextupoles and higher orders have no linear effect, and a dipole has only its dispersion.
Matrix6 BuildMultipoleMatrix(int order, double strength)
{
    if (order == 2) return BuildThinQuadMatrix(strength);
    Matrix6 r = Matrix6::Identity();
    // A skew quadrupole kicks each plane by the position in the other, with the same sign in both.
    // Orders not named here leave the identity.
    if (order == -2) r(2, 3) = r(4, 1) = strength;
    if (order == 1) r(2, 6) = -strength;
    if (order == -1) r(4, 6) = -strength;
    return r;
}

/// The kick of the radial field where the solenoid strength rises by `step`. A circular end (flag 0) shares it between
/// the planes; a slot (−1, 1) gives all of it to one of them.
Matrix4 SolenoidEnd(int flag, double step)
{
    // `step` is signed: positive where the field rises, negative where it falls. Any flag other
    // than −1, 0 and 1 leaves the identity, a solenoid without an end kick.
    Matrix4 end = Matrix4::Identity();
    if (flag == 0) {
        end(2, 3) = step / 2;
        end(4, 1) = -step / 2;
    }
    if (flag == 1) end(2, 3) = step;
    if (flag == -1) end(4, 1) = -step;
    return end;
}

/// The helix in a uniform field of strength Bs/Bρ.
Matrix4 SolenoidBody(double strength, double length)
{
    const double turn = strength * length;
    // Length times a function of the turn angle avoids dividing by the strength, which may be 0.
    const double along = length * SinOverArg(turn), across = length * OneMinusCosOverArg(turn);
    const double c = std::cos(turn), s = std::sin(turn);
    return {{1, along, 0, across,   //
             0, c, 0, s,            //
             0, -across, 1, along,  //
             0, -s, 0, c}};
}

Matrix6 BuildSolenoidMatrix(const Unit& unit, double relativisticGamma)
{
    const double strength = unit.SolenoidStrength;
    Matrix6 r = BuildDriftMatrix(unit.UnitLength, relativisticGamma);
    // Only the transverse block is replaced, so the drift's momentum term in row 5 remains. The
    // exit end stands on the left because it acts last.
    SetBlock(r, 1, 1,
             SolenoidExitEnd(strength, unit.SolenoidExitEnd) *
                 SolenoidInterior(strength, unit.SolenoidEntryEnd, unit.UnitLength));
    return r;
}

/// ∫h·D ds, the extra path per dp/p along the dispersion that a bend itself creates.
double PathLengthening(double angle, double strength, double length)
{
    // Without a gradient the strength is curvature², the phase is the bend angle θ, and the result
    // is length·(1 − sin θ/θ): about 0.00167 m for 1 m and 0.1 rad. A strength of 0 takes the
    // hyperbolic branch with phase 0.
    const double phase = std::sqrt(std::abs(strength)) * length;
    return length * Square(angle) * (strength > 0 ? ArgMinusSinOverArgCubed(phase) : -ArgMinusSinhOverArgCubed(phase));
}

/// Stores a plane's matrix with the path-length terms that symplecticity ties to its dispersion.
void SetDispersivePlane(Matrix6& r, Plane plane, const PlaneMatrix& m)
{
    SetPlaneMatrix(r, plane, m);
    const int i = PositionIndex(plane);
    // Needs the complete plane matrix, pole faces included, with determinant 1. A pure sector bend
    // gives −sin θ for `r(5, 1)`: a particle further out falls behind. Without dispersion both
    // terms are 0.
    r(5, i) = m.R21 * m.R13 - m.R11 * m.R23;
    r(5, i + 1) = m.R22 * m.R13 - m.R12 * m.R23;
}

}  // namespace

Matrix6 BuildDriftMatrix(double length, double relativisticGamma)
{
    Matrix6 r = Matrix6::Identity();
    r(1, 2) = r(3, 4) = length;
    // A faster particle gets ahead: 10 m at a gamma of 100 gives 0.001 m per unit of dp/p. Bends
    // subtract their path lengthening from this term.
    r(5, 6) = length / Square(relativisticGamma);
    return r;
}

Matrix6 BuildQuadrupoleMatrix(double length, double gradient, const MatrixConditions& conditions)
{
    Matrix6 r = BuildDriftMatrix(length, conditions.RelativisticGamma);
    for (const Plane plane : BothPlanes) {
        SetPlaneMatrix(r, plane, FocusingMatrix(GradientFocusing(gradient, plane, conditions), length));
    }
    return r;
}

PlaneMatrix PoleFace(double edgeAngle, double curvature, double gapIntegral, bool inBendingPlane)
{
    if (inBendingPlane) return ThinLensMatrix(curvature * SafeTangent(edgeAngle));
    // The factor is the second-order expansion of (1 + sin²e)/cos e in the edge angle e. With a
    // gap integral of 0.02 m and a curvature of 0.1/m, a square edge has a fringe angle of 0.002
    // rad, and its kick across the bend is then slightly defocusing, +0.0002/m.
    const double fringeAngle = gapIntegral * curvature * (1 + 1.5 * Square(edgeAngle));
    return ThinLensMatrix(-curvature * SafeTangent(edgeAngle - fringeAngle));
}

Matrix6 BuildBendMatrix(const Unit& unit, const MatrixConditions& conditions)
{
    const double length = unit.UnitLength;
    const Plane bendingPlane = unit.BendAngleH != 0 ? Plane::Horizontal : Plane::Vertical;
    const double angle = InPlane(bendingPlane, unit.BendAngleH, unit.BendAngleV);
    // Without an angle there is no bending plane, and without a length the curvature below would
    // divide by 0; either way only the gradient is left.
    if (angle == 0 || length == 0) return BuildQuadrupoleMatrix(length, unit.QuadGradient, conditions);

    const double curvature = std::abs(angle) / length;
    const double gapIntegral = 2 * unit.MagnetGap * conditions.FringeFieldIntegral;
    Matrix6 r = BuildDriftMatrix(length, conditions.RelativisticGamma);
    for (const Plane plane : BothPlanes) {
        const bool bends = plane == bendingPlane;
        // The curvature focuses in the bending plane alone, whatever the sign of the angle.
        const double strength =
            GradientFocusing(unit.QuadGradient, plane, conditions) + (bends ? Square(curvature) : 0);
        // The source of dispersion keeps the sign of the angle, unlike the curvature, and the
        // vertical angle counts with the opposite sign. It is set in both planes, which is how a
        // second angle adds its dispersion.
        const double source = (plane == Plane::Horizontal ? unit.BendAngleH : -unit.BendAngleV) / length;
        const PlaneMatrix entry = PoleFace(unit.EdgeAngle1, curvature, gapIntegral, bends);
        const PlaneMatrix exit = PoleFace(unit.EdgeAngle2, curvature, gapIntegral, bends);
        SetDispersivePlane(r, plane, exit * FocusingMatrix(strength, length, source) * entry);
        // Runs once, for the bending plane; an angle in the other plane does not lengthen the path
        // here.
        if (bends) r(5, 6) -= PathLengthening(angle, strength, length);
    }
    return r;
}

Matrix4 SolenoidInterior(double strength, int entryEnd, double s)
{
    // The entry kick acts first, with the field rising from 0 to its full strength. At `s` equal
    // to the length this is the matrix just before the exit end.
    return SolenoidBody(strength, s) * SolenoidEnd(entryEnd, strength);
}

Matrix4 SolenoidExitEnd(double strength, int exitEnd)
{
    // The field falls from its full strength to 0, so the step is the negative of the one at the
    // entry.
    return SolenoidEnd(exitEnd, -strength);
}

Matrix4 TurnedQuadrupole(const Matrix2& x, const Matrix2& z)
{
    // This is the upright matrix between rotations by +45° and −45°. Thin-lens terms of −0.2 and
    // +0.2 have mean 0 and half difference −0.2, so the focusing becomes pure coupling.
    const Matrix2 mean = 0.5 * (x + z), halfDifference = 0.5 * (x - z);
    Matrix4 r;
    SetBlock(r, 1, 1, mean);
    SetBlock(r, 3, 3, mean);
    SetBlock(r, 1, 3, halfDifference);
    SetBlock(r, 3, 1, halfDifference);
    return r;
}

std::optional<UnitInterior> DescribeUnitInterior(const Unit& unit, const MatrixConditions& conditions)
{
    // Fields that a kind does not set keep their defaults; a drift sets the length alone.
    UnitInterior u;
    u.Length = unit.UnitLength;
    const auto gradientFocusing = [&](double gradient) {
        for (const Plane plane : BothPlanes) {
            InPlane(plane, u.X, u.Z).Strength = GradientFocusing(gradient, plane, conditions);
        }
    };
    switch (unit.Kind()) {
        case UnitKind::SkewQuadrupole:
            u.Coupling = InteriorCoupling::SkewQuadrupole;
            // These are the strengths of the upright quadrupole; the coupling mark says that its
            // matrices still have to be turned.
            gradientFocusing(unit.SkewQuadStrength);
            return u;
        case UnitKind::Solenoid:
            u.Coupling = InteriorCoupling::Solenoid;
            u.SolenoidStrength = unit.SolenoidStrength;
            u.SolenoidEntryEnd = unit.SolenoidEntryEnd;
            u.SolenoidExitEnd = unit.SolenoidExitEnd;
            return u;
        case UnitKind::ThinQuadrupole:
        case UnitKind::Multipole:
        // `BuildUnitMatrix` gives a condensed unit a drift matrix, but no interior is described
        // for it.
        case UnitKind::Condensed: return std::nullopt;
        case UnitKind::Quadrupole: gradientFocusing(unit.QuadGradient); return u;
        case UnitKind::SectorBend:
        case UnitKind::RectangularBend: break;
        default: return u;  // a drift
    }
    // As `BuildBendMatrix` has it.
    const double length = unit.UnitLength;
    const Plane bendingPlane = unit.BendAngleH != 0 ? Plane::Horizontal : Plane::Vertical;
    const double angle = InPlane(bendingPlane, unit.BendAngleH, unit.BendAngleV);
    if (angle == 0 || length == 0) {
        gradientFocusing(unit.QuadGradient);
        return u;
    }
    const double curvature = std::abs(angle) / length;
    const double gapIntegral = 2 * unit.MagnetGap * conditions.FringeFieldIntegral;
    for (const Plane plane : BothPlanes) {
        const bool bends = plane == bendingPlane;
        InteriorPlane& p = InPlane(plane, u.X, u.Z);
        // Strength, source and faces must follow `BuildBendMatrix` term by term: a unit whose
        // matrix differs from its description gets no interior.
        p.Strength = GradientFocusing(unit.QuadGradient, plane, conditions) + (bends ? Square(curvature) : 0);
        p.Source = (plane == Plane::Horizontal ? unit.BendAngleH : -unit.BendAngleV) / length;
        p.EntryKick = PoleFace(unit.EdgeAngle1, curvature, gapIntegral, bends).R21;
        // A pole face is a thin lens, so its `R21` holds all there is to it.
        InPlane(plane, u.ExitKickX, u.ExitKickZ) = PoleFace(unit.EdgeAngle2, curvature, gapIntegral, bends).R21;
    }
    return u;
}

Matrix6 BuildRotationMatrix(double angle)
{
    Matrix6 r = Matrix6::Identity();
    // Slopes turn with the positions. At 90° the new x is the old z and the new z is minus the old
    // x; the negative angle turns back.
    r(1, 1) = r(2, 2) = r(3, 3) = r(4, 4) = std::cos(angle);
    r(1, 3) = r(2, 4) = std::sin(angle);
    r(3, 1) = r(4, 2) = -std::sin(angle);
    return r;
}

void SetThinQuadStrength(Matrix6& r, double strength)
{
    // Assigns rather than adds, so repeated calls do not accumulate.
    r(2, 1) = strength;
    r(4, 3) = -strength;
}

Matrix6 BuildUnitMatrix(const Unit& unit, const MatrixConditions& conditions)
{
    // Only the bends and the two long quadrupole kinds take all the conditions; solenoids and
    // drifts use gamma alone, thin kinds none.
    switch (unit.Kind()) {
        case UnitKind::SectorBend:
        case UnitKind::RectangularBend: return BuildBendMatrix(unit, conditions);
        case UnitKind::Quadrupole: return BuildQuadrupoleMatrix(unit.UnitLength, unit.QuadGradient, conditions);
        case UnitKind::SkewQuadrupole: return BuildSkewQuadMatrix(unit.UnitLength, unit.SkewQuadStrength, conditions);
        case UnitKind::Solenoid: return BuildSolenoidMatrix(unit, conditions.RelativisticGamma);
        case UnitKind::ThinQuadrupole: return BuildThinQuadMatrix(unit.ThinQuadStrength);
        case UnitKind::Multipole: return BuildMultipoleMatrix(unit.MultipoleOrder, unit.MultipoleStrength);
        default: return BuildDriftMatrix(unit.UnitLength, conditions.RelativisticGamma);
    }
}

}  // namespace kesta
