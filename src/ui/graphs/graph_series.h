// The curves of stored graphs, worked out once and drawn alike on the screen, the printed page and in EPS files.
#pragma once

#include <array>
#include <vector>

#include "core/model/model.h"
#include "core/optics/unit_interior.h"
#include "ui/common/graph_memory.h"
#include "ui/graphs/plotting.h"
#include "ui/graphs/square_graphs.h"

namespace kesta::ui {

/// The lattice functions of a plane [m] at the fraction t of the way through the unit of the segment from point i,
/// from the graph's values at the entry and the unit's interior; none where the graph cannot follow the unit inside
/// (no interior kept, or values at the exit that the interior does not lead to).
std::optional<PlaneFunctions> FunctionsInside(const StoredGraph& graph, Plane plane, int i, double t);

/// One of the lattice functions of a plane in a stored graph, followed inside the units.
Series TwissSeries(const StoredGraph& graph, Plane plane, double PlaneFunctions::*value);

/// Keeps in a graph of that family what it needs to draw its curves inside the units: the interiors of the units as
/// they are now, the momentum deviation that an orbit carries, and the coupling of normal modes or of the beam.
void KeepUnitInteriors(StoredGraph& graph, const Model& model, GraphFamily family);

/// The five curves of one plane of a stored envelope graph: the full envelope above and below, the momentum
/// envelope above and below, and the centre of the beam. The widths of a unit repeat in later turns.
struct EnvelopeCurves {
    Series Top, Bottom, MomentumTop, MomentumBottom, Centre;
};
EnvelopeCurves MakeEnvelopeCurves(const StoredGraph& graph, Plane plane, int unitCount);

/// The centre of the beam at each point, which the envelope graphs keep in the orbit vectors of the graph.
void PutEnvelopeCentres(StoredGraph& graph, const Model& model);

/// The largest distance from the axis of either edge of the envelope, over both planes.
double EnvelopeExtent(const StoredGraph& graph, int unitCount);

/// D/√β of a plane, and (D/√β, (αD + βD′)/√β), from the lattice functions of a stored graph.
Series NormalisedDispersion(const StoredGraph& graph, Plane plane);
XYSeries NormalisedDispersionPhase(const StoredGraph& graph, Plane plane);

/// The W-vector of a plane, b across and a up, from the orbit vectors of a stored graph.
XYSeries WVectorSeries(const StoredGraph& graph, Plane plane);

/// The phase space of an orbit or a track: position across and angle up.
XYSeries OrbitPhase(const StoredGraph& graph, Plane plane);
/// The same normalised with the lattice functions of one turn that the graph keeps: x/√β across and (αx + βx′)/√β up,
/// each point with those of its unit.
XYSeries NormalisedOrbitPhase(const StoredGraph& graph, Plane plane);

/// The full scale that a window opens with for curves that reach `largest`: the next round value with room above the
/// peak, so that the curve keeps clear of the frame's edge and of the texts along it.
double OpeningScale(double largest);

/// The largest magnitude of the finite values of the series, with those at the middle and quarters of each unit that
/// it follows inside.
double LargestMagnitude(const Series& series);
double LargestMagnitude(const XYSeries& series);

/// The chamber walls as steps along the distance: level along each unit, upright at each boundary. One list of
/// (s, wall) corners for each of the four walls: the high and low walls of the horizontal plane, then of the vertical.
std::array<std::vector<platform::Point>, 4> WallSteps(const Lattice& lattice, const DistanceAxis& axis);

/// The positions of an orbit or a track.
Series OrbitPositions(const StoredGraph& graph, Plane plane);

/// The readings of a measured orbit: a bar at the exit of each pickup unit of the plane on the axis, from the zero
/// line to the reading at that point, inside the graph's clip.
struct PickupBar {
    int Point;
    double S, Value;
};
std::vector<PickupBar> PickupReadings(const Lattice& lattice, const DistanceAxis& axis, const StoredGraph& graph,
                                      Plane plane);

}  // namespace kesta::ui
