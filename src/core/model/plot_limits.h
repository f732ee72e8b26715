// How far the axes of a graph must reach.
#pragma once

#include "core/model/model.h"
#include "core/model/range_statistics.h"

namespace kesta {

/// The next multiple above |x| of half the power of ten below it: 3.7 gives 4, 0.3 gives 0.35 and 12 gives 15.
/// 1, 10, 100 ... stay as they are; 0 and what is not finite give 1.
double NiceScaleLimit(double x);

/// Normalised values are divided by the root of their plane's beta.
enum class PlotSpace { Real, Normalised };

/// The extremes of the orbit's positions or angles over the units `first` to `last`, which may lie in later turns.
Extremes OrbitExtremes(const Model& model, Plane plane, int first, int last,
                       double Coordinate::*column = &Coordinate::Position, PlotSpace space = PlotSpace::Real);

/// The distance from the axis of the farthest wall, from the start of the trajectory to the last unit.
double ChamberApertureExtrema(const Model& model, Plane plane, PlotSpace space = PlotSpace::Real);

/// The common half-height of the plots of both orbit arrays: rounded up, or the farthest wall as it is.
double GraphExtentOfTwoArrays(const Model& model, int first, int last, double Coordinate::*column, bool withChamber,
                              PlotSpace space = PlotSpace::Real);

}  // namespace kesta
