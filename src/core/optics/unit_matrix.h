// The first-order transfer matrix of a single unit: X(exit) = R · X(entry) with X = (x, x', z, z', l, dp/p), where l
// is positive ahead of the reference particle.
#pragma once

#include <optional>

#include "core/model/optics_data.h"
#include "core/model/stores.h"
#include "core/model/unit.h"
#include "core/optics/plane_matrix.h"

namespace kesta {

/// What a unit's matrix depends on besides the unit itself.
struct MatrixConditions {
    double RelativisticGamma = 1;
    double FringeFieldIntegral = 0;               ///< FINT of the dipole fringe model; 0 for hard edges
    double SpaceChargeKx = 0, SpaceChargeKz = 0;  ///< [1/m²]; positive defocuses
    double OrbitAngleX = 0, OrbitAngleZ = 0;      ///< mean slope of an off-axis orbit in the unit [rad]
};

/// The matrix that belongs to the unit's kind. Kinds without linear fields are drifts, which ignore space charge.
Matrix6 BuildUnitMatrix(const Unit& unit, const MatrixConditions& conditions);

Matrix6 BuildDriftMatrix(double length, double relativisticGamma);

/// Gives the matrix of a thin quadrupole, which holds nothing else, the strength [1/m] in place of its own.
void SetThinQuadStrength(Matrix6& r, double strength);

/// A positive gradient [1/m²] defocuses horizontally and focuses vertically.
Matrix6 BuildQuadrupoleMatrix(double length, double gradient, const MatrixConditions& conditions);

/// A pole face as a thin lens: it defocuses in the bending plane and, less the fringe field's angle, focuses across it.
/// `curvature` is a magnitude [1/m]; `gapIntegral` is the full gap [m] times FINT, 0 for a hard edge.
PlaneMatrix PoleFace(double edgeAngle, double curvature, double gapIntegral, bool inBendingPlane);

/// A bend of either type with its gradient and the pole faces as they are stored. It bends horizontally unless that
/// angle is 0; a vertical angle beside a horizontal one only adds dispersion.
Matrix6 BuildBendMatrix(const Unit& unit, const MatrixConditions& conditions);

/// The inside of a unit whose matrix is a thin lens at each face about uniform focusing (drifts and the kinds built as
/// drifts, quadrupoles and bends), or a skew quadrupole or a solenoid. None for any other kind.
std::optional<UnitInterior> DescribeUnitInterior(const Unit& unit, const MatrixConditions& conditions);

/// A solenoid's transverse matrix from its entry, with the rise of its field there, to `s` [m] inside it.
Matrix4 SolenoidInterior(double strength, int entryEnd, double s);

/// The kick of a solenoid's exit end, where its field falls.
Matrix4 SolenoidExitEnd(double strength, int exitEnd);

/// The transverse matrix of an upright quadrupole of these plane matrices turned by 45° about the beam.
Matrix4 TurnedQuadrupole(const Matrix2& x, const Matrix2& z);

/// The change to transverse axes turned by `angle` about the beam: x(new) = x·cos + z·sin.
Matrix6 BuildRotationMatrix(double angle);

}  // namespace kesta
