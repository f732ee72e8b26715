// The geometry of the tune diagram: the resonance lines of each order where they cross the tune window, the
// coupling difference lines, the working points of the stored runs and the space-charge footprint. All in tune
// units (tunes, or phase advances [rad] in a phase diagram); the screen, the printer and EPS map them alike.
#pragma once

#include <vector>

#include "core/model/model.h"
#include "platform/drawing.h"

namespace kesta::ui {

struct TuneWindow {
    double QxMin = 1, QxMax = 2, QzMin = 1, QzMax = 2;
};

/// A stretch of a line in tune units.
struct TuneSegment {
    platform::Point From, To;
};

/// The resonances i·Qx + (n − i)·Qz = p of order n, 1 to 9, for i = 0 .. n and every integer p, as far as they
/// cross the window: one segment each from its upper-left to its lower-right end. A line that only touches a
/// corner crosses nothing. A window more than 1000 wide holds too many lines to draw, and gets none.
std::vector<TuneSegment> SumResonanceSegments(int order, const TuneWindow& window);

/// The coupling difference resonances Qx − Qz = k for every integer k whose line crosses the window, each from
/// its lower-left to its upper-right end.
std::vector<TuneSegment> DifferenceResonanceSegments(const TuneWindow& window);

/// Whether the diagram shows tunes (μ/2π): in the main window, and for a closed ring in ring mode.
bool ShowsTunes(const Model& model);

/// μ shown as a tune, or left in radians.
double TuneValue(const Model& model, double phaseAdvance);

/// The stored runs' tunes (or phase advances), in the order of the store, with their momentum deviations.
struct WorkingPoint {
    platform::Point Tune;
    double MomentumDeviation = 0;
};
std::vector<WorkingPoint> WorkingPoints(const Model& model);

/// The tune of the optics in force, space charge included.
platform::Point CurrentTune(const Model& model);

/// The corners P0, Q1, Psc, Q2 of the incoherent space-charge footprint: from the zero-current tune P0 to the
/// tune with space charge Psc, widened by the footprint factor 0.6 in each plane.
std::vector<platform::Point> SpaceChargeFootprint(const Model& model);

/// The window that the diagram opens with: a band of half-integers (or multiples of π) about the tunes, widened
/// in steps of 0.01 until every working point lies inside.
TuneWindow DefaultTuneWindow(const Model& model);

}  // namespace kesta::ui
