/*
 * Moves a frame of three perpendicular unit axes through the hall and converts between such a
 * frame and a survey point. Turns go through one helper that rotates a pair of axes in their
 * common plane, which keeps them perpendicular. FrameAt applies heading, elevation and tilt in
 * that order, and SurveyPointOf relies on it when it measures the tilt against the level side
 * axis.
 */
#include "core/optics/local_frame.h"

#include "base/numbers.h"
#include "core/optics/special_functions.h"

namespace kesta {
namespace {

/// Turns two perpendicular axes in their plane, `a` towards `b`.
void Rotate(Vector3& a, Vector3& b, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const Vector3 oldA = a;
    a = c * a + s * b;
    b = c * b - s * oldA;
}

/// The x axis of an untilted frame.
Vector3 LevelSide(double horizontalAngle)
{
    // For angle 0 the beam runs along X and this is (0, −1, 0), to its right.
    return {std::sin(horizontalAngle), -std::cos(horizontalAngle), 0};
}

}  // namespace

double Norm(const Vector3& v)
{
    return std::sqrt(Dot(v, v));
}

double HorizontalAngleOf(const Vector3& direction)
{
    return PhaseAngle(direction.Y, direction.X);
}

double ElevationOf(const Vector3& direction)
{
    return std::atan2(direction.Z, std::hypot(direction.X, direction.Y));
}

void LocalFrame::Bend(Plane plane, double angle, double length)
{
    const double turn = plane == Plane::Horizontal ? -angle : angle;  // x points to the right
    Vector3& across = InPlane(plane, Side, Up);
    // The step is expressed in the axes at the entry of the arc, so it has to come before they
    // turn.
    Origin = Origin + length * (SinOverArg(turn) * Forward + OneMinusCosOverArg(turn) * across);
    Rotate(Forward, across, turn);
}

void LocalFrame::Tilt(double angle)
{
    Rotate(Up, Side, angle);
}

LocalFrame FrameAt(const SurveyPoint& point)
{
    const double heading = point.X.Angle;
    LocalFrame frame{.Origin = {point.X.Position, point.Y.Position, point.Z.Position},
                     .Side = LevelSide(heading),
                     .Forward = {std::cos(heading), std::sin(heading), 0},
                     .Up = {0, 0, 1}};
    Rotate(frame.Forward, frame.Up, point.Z.Angle);
    frame.Tilt(point.Y.Angle);
    return frame;
}

SurveyPoint SurveyPointOf(const LocalFrame& frame)
{
    const double heading = HorizontalAngleOf(frame.Forward);
    const Vector3 levelSide = LevelSide(heading);
    const double tilt = PhaseAngle(Dot(frame.Up, levelSide), Dot(frame.Side, levelSide));
    // A phase angle of 350° becomes a tilt of −10°.
    return {.X = {frame.Origin.X, heading},
            .Y = {frame.Origin.Y, tilt > Pi ? tilt - TwoPi : tilt},
            .Z = {frame.Origin.Z, ElevationOf(frame.Forward)}};
}

}  // namespace kesta
