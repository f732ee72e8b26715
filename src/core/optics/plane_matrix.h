// Motion in one plane, uncoupled from the other.
#pragma once

#include "core/model/optics_data.h"

namespace kesta {

/// Maps (y, y', dp/p), where y is x or z. The third row is (0, 0, 1). It starts as the identity.
struct PlaneMatrix {
    double R11 = 1, R12 = 0, R13 = 0;
    double R21 = 0, R22 = 1, R23 = 0;

    bool operator==(const PlaneMatrix&) const = default;
};

/// `b` followed by `a`.
constexpr PlaneMatrix operator*(const PlaneMatrix& a, const PlaneMatrix& b)
{
    return {.R11 = a.R11 * b.R11 + a.R12 * b.R21,
            .R12 = a.R11 * b.R12 + a.R12 * b.R22,
            .R13 = a.R11 * b.R13 + a.R12 * b.R23 + a.R13,
            .R21 = a.R21 * b.R11 + a.R22 * b.R21,
            .R22 = a.R21 * b.R12 + a.R22 * b.R22,
            .R23 = a.R21 * b.R13 + a.R22 * b.R23 + a.R23};
}

/// The way back through a matrix of determinant 1.
constexpr PlaneMatrix Inverse(const PlaneMatrix& m)
{
    return {.R11 = m.R22,
            .R12 = -m.R12,
            .R13 = m.R12 * m.R23 - m.R22 * m.R13,
            .R21 = -m.R21,
            .R22 = m.R11,
            .R23 = m.R21 * m.R13 - m.R11 * m.R23};
}

/// The row and column of a plane's position in a 6×6 matrix. Its angle has the next.
constexpr int PositionIndex(Plane plane)
{
    return plane == Plane::Horizontal ? 1 : 3;
}

/// +1 horizontally and −1 vertically: the sign with which a gradient defocuses and a bending angle drives dispersion.
constexpr int PlaneSign(Plane plane)
{
    return plane == Plane::Horizontal ? 1 : -1;
}

constexpr PlaneMatrix GetPlaneMatrix(const Matrix6& r, Plane plane)
{
    const int i = PositionIndex(plane);
    return {r(i, i), r(i, i + 1), r(i, 6), r(i + 1, i), r(i + 1, i + 1), r(i + 1, 6)};
}

constexpr void SetPlaneMatrix(Matrix6& r, Plane plane, const PlaneMatrix& m)
{
    const int i = PositionIndex(plane);
    SetBlock(r, i, i, Matrix2{{m.R11, m.R12, m.R21, m.R22}});
    r(i, 6) = m.R13;
    r(i + 1, 6) = m.R23;
}

/// The solution of y'' + strength·y = source·dp/p over `length`. A positive strength [1/m²] focuses; the source [1/m]
/// is the curvature h in the horizontal plane and −v in the vertical one.
PlaneMatrix FocusingMatrix(double strength, double length, double source = 0);

/// The kick y' += kick·y.
constexpr PlaneMatrix ThinLensMatrix(double kick)
{
    return {.R21 = kick};
}

}  // namespace kesta
