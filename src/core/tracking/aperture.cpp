#include "core/tracking/aperture.h"

#include <cmath>

namespace kesta {
namespace {

WallHit CheckRectangle(const Walls& horizontal, const Walls& vertical, double x, double z)
{
    if (x < horizontal.Low) return WallHit::Inner;
    if (!(x <= horizontal.High)) return WallHit::Outer;
    if (z < vertical.Low) return WallHit::Lower;
    if (!(z <= vertical.High)) return WallHit::Upper;
    return WallHit::None;
}

/// An ellipse, or a super-ellipse with cubes in place of the squares.
WallHit CheckRounded(const Walls& horizontal, const Walls& vertical, bool cubic, double x, double z)
{
    const double a = (horizontal.High - horizontal.Low) / 2, b = (vertical.High - vertical.Low) / 2;
    const double p = std::abs((x - (horizontal.High - a)) / a), s = std::abs((z - (vertical.High - b)) / b);
    if ((cubic ? p * p * p + s * s * s : p * p + s * s) <= 1) return WallHit::None;

    // The sectors meet on the beam axis, not at the chamber's centre. Their diagonals count as horizontal.
    if (x == 0 || std::abs(z * a) > std::abs(x * b)) return z < 0 ? WallHit::Lower : WallHit::Upper;
    return x < 0 ? WallHit::Inner : WallHit::Outer;
}

}  // namespace

WallHit CheckParticleAperture(const Lattice& lattice, int slot, double x, double z)
{
    const Walls &horizontal = lattice.ChamberWallsH[slot], &vertical = lattice.ChamberWallsV[slot];
    const char shape = lattice.ApertureShape[slot];
    if (shape == 'E' || shape == 'S') return CheckRounded(horizontal, vertical, shape == 'S', x, z);
    return CheckRectangle(horizontal, vertical, x, z);
}

WallHit CheckParticleApertureSimple(double x, double z)
{
    constexpr Walls Box{-1, 1};
    return CheckRectangle(Box, Box, x, z);
}

ApertureTest::ApertureTest(const Lattice& lattice, int slot)
    : horizontal_{lattice.ChamberWallsH[slot]}, vertical_{lattice.ChamberWallsV[slot]}
{
    const char shape = lattice.ApertureShape[slot];
    finiteWalls_ = std::isfinite(horizontal_.Low) && std::isfinite(horizontal_.High) && std::isfinite(vertical_.Low) &&
                   std::isfinite(vertical_.High);
    if (shape != 'E' && shape != 'S') return;
    cubic_ = shape == 'S';
    shape_ = Shape::Rounded;
    const double a = (horizontal_.High - horizontal_.Low) / 2, b = (vertical_.High - vertical_.Low) / 2;
    // The quick test stands in for the divisions of an ellipse where nothing under- or overflows. Its products err
    // by a few units in the last place, as do the divisions, so a point that it finds inside by a margin of 1e-12
    // is inside for them too; every other point is tested by the divisions.
    constexpr double Smallest = 1e-50, Largest = 1e50;
    if (cubic_ || !(a >= Smallest && a <= Largest && b >= Smallest && b <= Largest)) return;
    shape_ = Shape::Ellipse;
    centreX_ = horizontal_.High - a, centreZ_ = vertical_.High - b;
    aa_ = a * a, bb_ = b * b;
    inside_ = (1 - 1e-12) * aa_ * bb_;
}

WallHit ApertureTest::CheckRounded(double x, double z) const
{
    return kesta::CheckRounded(horizontal_, vertical_, cubic_, x, z);
}

double LossWeight(const Model& model, int slot)
{
    return model.Lattice.Kind(slot) == UnitKind::Scatterer ? model.Scattered.Transmission[slot] : 1;
}

void LossTally::Add(WallHit wall, double weight)
{
    switch (wall) {
        case WallHit::None: break;
        case WallHit::Inner: Inner -= weight; break;
        case WallHit::Outer: Outer += weight; break;
        case WallHit::Lower: Lower -= weight; break;
        case WallHit::Upper: Upper += weight; break;
    }
}

}  // namespace kesta
