// Directions in the hall. X and Y span the plan view and Z is the height; the horizontal angle runs from the X axis
// towards the Y axis, and the elevation is the angle above the plan.
#pragma once

#include "core/model/optics_data.h"

namespace kesta {

struct Vector3 {
    double X = 0, Y = 0, Z = 0;
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b)
{
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}

constexpr Vector3 operator-(const Vector3& a, const Vector3& b)
{
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

constexpr Vector3 operator*(double factor, const Vector3& v)
{
    return {factor * v.X, factor * v.Y, factor * v.Z};
}

constexpr double Dot(const Vector3& a, const Vector3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

constexpr Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

double Norm(const Vector3& v);
double HorizontalAngleOf(const Vector3& direction);  ///< in [0, 2π)
double ElevationOf(const Vector3& direction);        ///< in [−π/2, π/2]

/// The axes that travel with the beam, as unit vectors in the hall.
struct LocalFrame {
    Vector3 Origin;   ///< on the reference orbit [m]
    Vector3 Side;     ///< the x axis; without tilt it is level and points to the right
    Vector3 Forward;  ///< the beam direction
    Vector3 Up;       ///< the z axis, Side × Forward

    /// Moves along an arc of that length. A positive angle turns to the left, or upwards.
    void Bend(Plane plane, double angle, double length);

    /// Turns the transverse axes about the beam. A positive angle lowers the x axis.
    void Tilt(double angle);
};

LocalFrame FrameAt(const SurveyPoint& point);

/// The reverse, with the tilt in (−π, π].
SurveyPoint SurveyPointOf(const LocalFrame& frame);

}  // namespace kesta
