/*
 * Finds how far a graph's axes must reach to show the orbit and, on request, the chamber walls.
 * The orbit and wall functions pick their plane's arrays and leave the search to ExtremesInSpace.
 * GraphExtentOfTwoArrays takes the largest magnitude over both planes, so that the two plots share
 * one scale.
 */
#include "core/model/plot_limits.h"

#include "core/model/unit_search.h"

namespace kesta {
namespace {

template <class T>
Extremes ExtremesInSpace(const Model& model, Plane plane, const UnitArray<T>& array, int first, int last,
                         double T::*column, PlotSpace space)
{
    if (space == PlotSpace::Real) return ColumnExtremes(array, first, last, column);
    const auto& beta = InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ);
    return ExtremesOver(first, last, [&](int k) {
        // Beta is held per unit of the lattice while k may run on into later turns, so k is first
        // brought back to its unit.
        const int unit = model.Orbit.MultiTurnDisplay ? UnitOfPoint(k, model.Lattice.UnitCount) : k;
        return array[k].*column / std::sqrt(beta[unit]);
    });
}

}  // namespace

double NiceScaleLimit(double x)
{
    // Decimal fractions are not exact in binary: 6 × 0.05 must count as equal to 0.3, not as above it.
    constexpr double Tolerance = 1e-11;
    constexpr double Smallest = 1e-300, Largest = 1e300;
    const double size = std::abs(x);
    if (!std::isfinite(size) || size < Smallest) return 1;
    // Rounding up could overflow here: 1.7e308 would become 2e308, above the largest double.
    if (size > Largest) return size;

    const double decade = std::pow(10, std::floor(std::log10(size * (1 + Tolerance))));
    // Only powers from 1 upwards stay as they are; 0.1 goes on to 0.15.
    if (decade >= 1 && size <= decade * (1 + Tolerance)) return decade;
    const double step = decade / 2;
    // Adding 1 after the floor always moves up a step: 12 has step 5, floor 2, and gives 15.
    return (std::floor(size / step * (1 + Tolerance)) + 1) * step;
}

Extremes OrbitExtremes(const Model& model, Plane plane, int first, int last, double Coordinate::*column,
                       PlotSpace space)
{
    const auto& orbit = InPlane(plane, model.Orbit.OrbitX, model.Orbit.OrbitZ);
    return ExtremesInSpace(model, plane, orbit, first, last, column, space);
}

double ChamberApertureExtrema(const Model& model, Plane plane, PlotSpace space)
{
    const auto& walls = InPlane(plane, model.Lattice.ChamberWallsH, model.Lattice.ChamberWallsV);
    const auto extremesOf = [&](double Walls::*wall) {
        // From the start of the track, if that lies within the lattice.
        const int units = model.Lattice.UnitCount;
        const int start = model.Orbit.TrajectoryStartUnit;
        const int first = start >= 1 && start <= units ? start : 1;
        // The search also reads element last + 1, so ending at UnitCount - 1 makes the last unit
        // the final one read.
        return ExtremesInSpace(model, plane, walls, first, model.Lattice.UnitCount - 1, wall, space);
    };
    return Extremes{extremesOf(&Walls::Low).Minimum, extremesOf(&Walls::High).Maximum}.MaxAbs();
}

double GraphExtentOfTwoArrays(const Model& model, int first, int last, double Coordinate::*column, bool withChamber,
                              PlotSpace space)
{
    double largest = 0, farthestWall = 0;
    for (const Plane plane : BothPlanes) {
        largest = std::max(largest, OrbitExtremes(model, plane, first, last, column, space).MaxAbs());
        if (withChamber) farthestWall = std::max(farthestWall, ChamberApertureExtrema(model, plane, space));
    }
    // The walls bypass the rounding: an orbit of 0.012 rounds to 0.015, but a wall at 0.02 gives
    // exactly 0.02.
    return std::max(NiceScaleLimit(largest), farthestWall);
}

}  // namespace kesta
