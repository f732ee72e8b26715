/*
 * Copies the curves that a graph family needs out of the model into a `StoredGraph`, which then no
 * longer depends on later calculations. Points count from 1 in the model, and point k lands at
 * index k − 1 of the stored vectors. `CaptureGraph` limits the count first, and the helpers rely
 * on that limit.
 */
#include "ui/graphs/graph_capture.h"

#include <algorithm>

#include "core/model/beam_sizes.h"
#include "core/model/points.h"

namespace kesta::ui {
namespace {

/// `valueAt(k)` for k = 1 to `count`.
auto Collect(int count, auto valueAt)
{
    std::vector<decltype(valueAt(1))> values;
    values.reserve(count);
    for (int k = 1; k <= count; ++k) values.push_back(valueAt(k));
    return values;
}

template <class T>
std::vector<T> Leading(const UnitArray<T>& array, int count)
{
    // Needs `count` within the array, which the clamp in `CaptureGraph` ensures.
    return {array.begin(), array.begin() + count};
}

void CaptureOrbit(StoredGraph& graph, const Orbit& orbit)
{
    graph.OrbitX = Leading(orbit.OrbitX, graph.PointCount);
    graph.OrbitZ = Leading(orbit.OrbitZ, graph.PointCount);
}

void CaptureLayout(StoredGraph& graph, const Model& model, int count)
{
    const Lattice& lattice = model.Lattice;
    graph.Survey = Collect(count, [&](int k) { return GetSurveyPoint(model.Survey, k); });
    graph.Units = Collect(count, [&](int k) {
        return UnitOutline{lattice.UnitType[k], lattice.EdgeAngle1[k], lattice.EdgeAngle2[k], lattice.BendAngleH[k],
                           lattice.BendAngleV[k]};
    });
}

void CaptureWidths(StoredGraph& graph, const Model& model, int count)
{
    for (const Plane plane : BothPlanes) {
        InPlane(plane, graph.WidthX, graph.WidthZ) = Collect(count, [&](int k) {
            return BeamWidth{GetScaledBeamHalfSize(model, plane, k), GetDispersionSize(model, plane, k)};
        });
    }
}

}  // namespace

StoredGraph CaptureGraph(const Model& model, GraphFamily family, int pointCount)
{
    const int count = std::clamp(pointCount, 0, UnitArray<double>::size());
    // With 301 points and an end slot of 101, the layout and widths stop at 101 while `PointCount`
    // stays 301.
    const int oneTurn = std::min(count, model.Lattice.EndSlot());
    StoredGraph graph{.PointCount = count, .ClipLast = count};
    switch (family) {
        // The order of the cases matters: trajectories fall through to the orbit and then the
        // kicks, closed orbits join at the orbit.
        case GraphFamily::Trajectories: CaptureLayout(graph, model, oneTurn); [[fallthrough]];
        case GraphFamily::ClosedOrbits:
        case GraphFamily::CorrectionOrbits: CaptureOrbit(graph, model.Orbit); [[fallthrough]];
        case GraphFamily::Kicks: graph.Kicks = Leading(model.Orbit.KickArray, count); break;
        case GraphFamily::WVectors: CaptureOrbit(graph, model.Orbit); break;
        case GraphFamily::Twiss:
            graph.Twiss = Collect(count, [&](int k) { return GetTwissPoint(model.Twiss, k); });
            break;
        case GraphFamily::Envelopes:
            // Readers wrap later points onto the first turn: with 100 units, point 102 takes the
            // widths of slot 2.
            CaptureWidths(graph, model, oneTurn);
            // The lattice functions, which the widths follow between the unit ends.
            graph.Twiss = Collect(oneTurn, [&](int k) { return GetTwissPoint(model.Twiss, k); });
            break;
        case GraphFamily::Surveys: CaptureLayout(graph, model, count); break;
    }
    return graph;
}

}  // namespace kesta::ui
