// Extremes and averages over the units `first` to `last`.
// Extremes include element last + 1, the exit of the last unit; averages do not.
// A column of an array of pairs is named by its member, such as `&Coordinate::Position` or `&Walls::Low`.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/numbers.h"
#include "core/model/orbit_data.h"

namespace kesta {

struct Extremes {
    double Minimum = 0;
    double Maximum = 0;

    void Include(double value)
    {
        Minimum = std::min(Minimum, value);
        Maximum = std::max(Maximum, value);
    }
    /// Peak to peak.
    double Range() const { return Maximum - Minimum; }
    double MaxAbs() const { return std::max(std::abs(Minimum), std::abs(Maximum)); }
};

/// The extremes of `valueAt(k)`, for a quantity that is not held in an array.
Extremes ExtremesOver(int first, int last, auto valueAt)
{
    Extremes extremes{valueAt(first), valueAt(first)};
    for (int k = first + 1; k <= last + 1; ++k) extremes.Include(valueAt(k));
    return extremes;
}

template <class T>
Extremes ColumnExtremes(const UnitArray<T>& array, int first, int last, auto column)
{
    return ExtremesOver(first, last, [&](int k) { return std::invoke(column, array[k]); });
}

/// An empty range gives 0.
template <class T>
double ColumnMean(const UnitArray<T>& array, int first, int last, auto column)
{
    double sum = 0;
    for (int k = first; k <= last; ++k) sum += std::invoke(column, array[k]);
    return sum / std::max(1, last - first + 1);
}

/// The root of the mean square distance from `reference`.
template <class T>
double ColumnRms(const UnitArray<T>& array, int first, int last, auto column, double reference = 0)
{
    const auto squaredDistance = [&](const T& element) { return Square(std::invoke(column, element) - reference); };
    return std::sqrt(ColumnMean(array, first, last, squaredDistance));
}

Extremes ArrayExtremes(const UnitArray<double>& array, int first, int last);
double ArrayMean(const UnitArray<double>& array, int first, int last);
double ArrayRms(const UnitArray<double>& array, int first, int last, double reference = 0);

/// What the monitors of one plane read [m]. Without any the maximum is −9999 and the minimum 9999.
Extremes PickupOrbitExtremes(const Lattice& lattice, const Orbit& orbit, Plane plane, int first, int last);

/// These two give 0 without any monitor.
double PickupOrbitMean(const Lattice& lattice, const Orbit& orbit, Plane plane, int first, int last);
double PickupOrbitRms(const Lattice& lattice, const Orbit& orbit, Plane plane, int first, int last,
                      double reference = 0);

}  // namespace kesta
