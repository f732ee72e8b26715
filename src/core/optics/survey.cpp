/*
 * Lays the lattice out in space by carrying a local frame from unit to unit and storing its
 * position and angles at each slot. A step first crosses the unit and then applies the tilt at the
 * entry of the next, so a stored point already includes the rotation plane that stands there. The
 * last point is compared with the start to judge closure, and the first and last frames give the
 * number of periods if the machine is not circular.
 */
#include "core/optics/survey.h"

#include "base/numbers.h"
#include "core/model/unit_kinds.h"
#include "core/optics/bend_geometry.h"
#include "core/optics/local_frame.h"

namespace kesta {
namespace {

// A ring closes within 1 mm and about 0.32 mrad.
constexpr double ClosureDistanceSquared = 1e-6;  // [m²]
constexpr double ClosureAngleSquared = 1e-7;     // [rad²]

void CrossUnit(LocalFrame& frame, const Lattice& lattice, int unit)
{
    if (Declared(lattice.Kind(unit)).Bends == PathBend::ThinDipole) {
        switch (BendPlaneOf(lattice, unit)) {
            case BendPlane::Horizontal:
                frame.Bend(Plane::Horizontal, ThinDipoleAngle(lattice, unit, Plane::Horizontal), 0);
                break;
            case BendPlane::Vertical:
                frame.Bend(Plane::Vertical, ThinDipoleAngle(lattice, unit, Plane::Vertical), 0);
                break;
            case BendPlane::None: break;
        }
        return;
    }
    // Without a horizontal angle the vertical one is used, so a straight unit passes as a bend of
    // angle 0 over its length.
    const Plane plane = BendAngle(lattice, unit, Plane::Horizontal) != 0 ? Plane::Horizontal : Plane::Vertical;
    frame.Bend(plane, BendAngle(lattice, unit, plane), lattice.UnitLength[unit]);
}

/// Of several rotation planes at one unit, the survey takes the last.
double TiltAtEntry(const Model& model, int unit)
{
    if (!model.Options.RotationPlanesOn) return 0;
    double angle = 0;
    for (const RotationPlaneRecord& plane : model.Tables.RotationPlaneTable) {
        if (plane.UnitIndex == unit) angle = plane.TiltAngle;
    }
    return angle;
}

void Store(Survey& survey, int slot, const SurveyPoint& point)
{
    survey.SurveyX[slot] = point.X;
    survey.SurveyY[slot] = point.Y;
    survey.SurveyZ[slot] = point.Z;
}

ClosureErrors Closure(const SurveyPoint& start, const SurveyPoint& end)
{
    // The remainder folds whole turns away: a ring that ends 2π further round has a horizontal
    // error of 0.
    return {.X = end.X.Position - start.X.Position,
            .Y = end.Y.Position - start.Y.Position,
            .Z = end.Z.Position - start.Z.Position,
            .HorizontalAngle = std::remainder(end.X.Angle - start.X.Angle, TwoPi),
            .Elevation = end.Z.Angle - start.Z.Angle};
}

bool IsClosed(const ClosureErrors& errors)
{
    return Square(errors.X) + Square(errors.Y) + Square(errors.Z) < ClosureDistanceSquared &&
           Square(errors.HorizontalAngle) < ClosureAngleSquared && Square(errors.Elevation) < ClosureAngleSquared;
}

/// How many such structures make a ring: it must lie in the plane of its turn, and the turn must divide 2π.
double CountPeriods(const LocalFrame& start, const LocalFrame& end)
{
    constexpr double PlaneTolerance = 1e-4;  // [m]
    constexpr double CountTolerance = 1e-3;
    // Not normalised: its length grows with the sine of the turn, which the arctangent below
    // needs.
    const Vector3 normal = Cross(start.Forward, end.Forward);
    if (!(std::abs(Dot(end.Origin - start.Origin, normal)) < PlaneTolerance)) return 0;
    // Lies in [0, π], so the count below cannot be less than 2.
    const double turn = std::atan2(Norm(normal), Dot(start.Forward, end.Forward));
    if (Square(turn) < ClosureAngleSquared) return 0;  // parallel ends, as those of a chicane
    const double periods = std::round(TwoPi / turn);
    // A turn of π/3 gives exactly 6 periods; one of 1.05 gives 5.984, which is 0.016 off a whole
    // number, and so 0.
    return std::abs(TwoPi / turn - periods) <= CountTolerance ? periods : 0;
}

}  // namespace

void ComputeSurveyGeometry(Model& model, bool overrideMode, const SurveyPoint& start)
{
    Lattice& lattice = model.Lattice;
    Survey& survey = model.Survey;
    SurveyPoint point = start;
    point.Y.Angle += TiltAtEntry(model, 1);
    Store(survey, 1, point);

    // Taken after the tilt at unit 1, and kept unchanged for the period count at the end.
    const LocalFrame startFrame = FrameAt(point);
    LocalFrame frame = startFrame;
    double totalLength = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        totalLength += lattice.UnitLength[k];
        CrossUnit(frame, lattice, k);
        frame.Tilt(TiltAtEntry(model, k + 1));
        point = SurveyPointOf(frame);
        // The frame is rebuilt as well as the point; otherwise the next unit would still bend
        // about the tilted axes.
        if (overrideMode) {
            point.Y.Angle = 0;
            frame = FrameAt(point);
        }
        Store(survey, k + 1, point);
    }
    // The sum above stops at the last unit, so a total left here by an earlier run is not added
    // again.
    lattice.UnitLength[lattice.EndSlot()] = totalLength;

    survey.SurveyClosure = Closure(start, point);
    // This must be settled before the next line, which stores 0 periods for a circular machine.
    if (!model.State.ResultValid[Result::OffAxisOrbit]) survey.IsCircularMachine = IsClosed(survey.SurveyClosure);
    survey.PeriodsPerRing = survey.IsCircularMachine ? 0 : CountPeriods(startFrame, frame);
}

void ComputeSurveyGeometry(Model& model)
{
    ComputeSurveyGeometry(model, model.Options.GeometryOverrideMode, model.Start.SurveyStartValues);
}

}  // namespace kesta
