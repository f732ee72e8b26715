/*
 * Gives the extremes, mean and rms of plain per-unit arrays, and of the orbit at the monitors
 * alone. The array functions pass std::identity as the column to the header's templates, so the
 * elements themselves are the values. The monitor functions skip units that are no pickup of the
 * plane; mean and rms share MeanAtPickups and differ in the term they average.
 */
#include "core/model/range_statistics.h"

#include "core/model/unit_search.h"

namespace kesta {
namespace {

/// The mean of `term(position)` over the monitors.
double MeanAtPickups(const Lattice& lattice, const Orbit& orbit, Plane plane, int first, int last, auto term)
{
    const auto& points = InPlane(plane, orbit.OrbitX, orbit.OrbitZ);
    double sum = 0;
    int count = 0;
    for (int k = first; k <= last; ++k) {
        if (!IsPickup(lattice.Kind(k), plane)) continue;
        sum += term(points[k].Position);
        ++count;
    }
    // The divisor is at least 1, so a range without monitors gives 0 instead of 0/0.
    return sum / std::max(1, count);
}

}  // namespace

Extremes ArrayExtremes(const UnitArray<double>& array, int first, int last)
{
    return ColumnExtremes(array, first, last, std::identity{});
}

double ArrayMean(const UnitArray<double>& array, int first, int last)
{
    return ColumnMean(array, first, last, std::identity{});
}

double ArrayRms(const UnitArray<double>& array, int first, int last, double reference)
{
    return ColumnRms(array, first, last, std::identity{}, reference);
}

Extremes PickupOrbitExtremes(const Lattice& lattice, const Orbit& orbit, Plane plane, int first, int last)
{
    constexpr double NoReading = 9999;
    const auto& points = InPlane(plane, orbit.OrbitX, orbit.OrbitZ);
    // The reversed start lets the first reading set both ends: 0.002 alone becomes minimum and
    // maximum.
    Extremes extremes{.Minimum = NoReading, .Maximum = -NoReading};
    for (int k = first; k <= last + 1; ++k) {
        if (IsPickup(lattice.Kind(k), plane)) extremes.Include(points[k].Position);
    }
    return extremes;
}

double PickupOrbitMean(const Lattice& lattice, const Orbit& orbit, Plane plane, int first, int last)
{
    return MeanAtPickups(lattice, orbit, plane, first, last, std::identity{});
}

double PickupOrbitRms(const Lattice& lattice, const Orbit& orbit, Plane plane, int first, int last, double reference)
{
    const auto squaredDistance = [reference](double position) { return Square(position - reference); };
    // Readings of 1 and 3 give 1 about a reference of 2, but √5 about 0.
    return std::sqrt(MeanAtPickups(lattice, orbit, plane, first, last, squaredDistance));
}

}  // namespace kesta
