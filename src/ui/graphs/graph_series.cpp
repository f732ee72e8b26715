#include "ui/graphs/graph_series.h"

#include <algorithm>
#include <cmath>

#include "core/model/beam_sizes.h"
#include "core/model/unit_search.h"

namespace kesta::ui {

namespace {

/// The slot of the widths at a point: the lattice's end for the last point of one turn, else its unit.
int WidthSlot(int point, int unitCount)
{
    return point <= unitCount + 1 || unitCount <= 0 ? point : (point - 1) % unitCount + 1;
}

}  // namespace

EnvelopeCurves MakeEnvelopeCurves(const StoredGraph& graph, Plane plane, int unitCount)
{
    const std::vector<BeamWidth>& widths = plane == Plane::Horizontal ? graph.WidthX : graph.WidthZ;
    const std::vector<Coordinate>& centres = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    EnvelopeCurves c;
    const std::size_t n = centres.size();
    for (Series* s : {&c.Top, &c.Bottom, &c.MomentumTop, &c.MomentumBottom, &c.Centre}) s->Values.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const int slot = WidthSlot(static_cast<int>(k) + 1, unitCount);
        const BeamWidth w = slot <= std::ssize(widths) ? widths[slot - 1] : BeamWidth{NAN, NAN};
        const double centre = centres[k].Position;
        c.Top.Values.push_back(centre + w.Betatron + w.Dispersion);
        c.Bottom.Values.push_back(centre - w.Dispersion - w.Betatron);
        c.MomentumTop.Values.push_back(centre + w.Dispersion);
        c.MomentumBottom.Values.push_back(centre - w.Dispersion);
        c.Centre.Values.push_back(centre);
    }
    return c;
}

void PutEnvelopeCentres(StoredGraph& graph, const Model& model)
{
    graph.OrbitX.clear();
    graph.OrbitZ.clear();
    for (int p = 1; p <= graph.PointCount; ++p) {
        graph.OrbitX.push_back({EnvelopeCentre(model, Plane::Horizontal, p), 0});
        graph.OrbitZ.push_back({EnvelopeCentre(model, Plane::Vertical, p), 0});
    }
}

double LargestMagnitude(const Series& series)
{
    double largest = 0;
    for (const double v : series.Values) {
        if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    }
    return largest;
}

double LargestMagnitude(const XYSeries& series)
{
    double largest = 0;
    for (const auto& p : series.Values) {
        if (p) largest = std::max({largest, std::abs(p->X), std::abs(p->Y)});
    }
    return largest;
}

double EnvelopeExtent(const StoredGraph& graph, int unitCount)
{
    double extent = 0;
    for (const Plane plane : BothPlanes) {
        const EnvelopeCurves c = MakeEnvelopeCurves(graph, plane, unitCount);
        extent = std::max({extent, LargestMagnitude(c.Top), LargestMagnitude(c.Bottom)});
    }
    return extent;
}

Series NormalisedDispersion(const StoredGraph& graph, Plane plane)
{
    Series s;
    s.Values.reserve(graph.Twiss.size());
    for (const TwissPoint& t : graph.Twiss) {
        const double beta = plane == Plane::Horizontal ? t.BetaX : t.BetaZ;
        const double d = plane == Plane::Horizontal ? t.Dx : t.Dz;
        s.Values.push_back(beta > 0 ? d / std::sqrt(beta) : NAN);
    }
    return s;
}

XYSeries NormalisedDispersionPhase(const StoredGraph& graph, Plane plane)
{
    XYSeries s;
    s.Values.reserve(graph.Twiss.size());
    for (const TwissPoint& t : graph.Twiss) {
        const bool h = plane == Plane::Horizontal;
        const double beta = h ? t.BetaX : t.BetaZ, alpha = h ? t.AlphaX : t.AlphaZ;
        const double d = h ? t.Dx : t.Dz, slope = h ? t.DDx : t.DDz;
        const double root = std::sqrt(beta);
        const platform::Point p{d / root, (alpha * d + beta * slope) / root};
        s.Values.push_back(beta > 0 && std::isfinite(p.X) && std::isfinite(p.Y) ? std::optional{p} : std::nullopt);
    }
    return s;
}

XYSeries OrbitPhase(const StoredGraph& graph, Plane plane)
{
    const std::vector<Coordinate>& orbit = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    XYSeries s;
    s.Values.reserve(orbit.size());
    for (const Coordinate& c : orbit) {
        const bool finite = std::isfinite(c.Position) && std::isfinite(c.Angle);
        s.Values.push_back(finite ? std::optional{platform::Point{c.Position, c.Angle}} : std::nullopt);
    }
    return s;
}

XYSeries NormalisedOrbitPhase(const StoredGraph& graph, Plane plane)
{
    XYSeries s = OrbitPhase(graph, plane);
    const int units = static_cast<int>(graph.Twiss.size()) - 1;
    const bool h = plane == Plane::Horizontal;
    for (std::size_t k = 0; k < s.Values.size(); ++k) {
        auto& value = s.Values[k];
        if (!value) continue;
        if (units < 1) {
            value.reset();
            continue;
        }
        // The lattice functions of the point's unit; the last point of every turn takes those of the lattice's end.
        const int point = static_cast<int>(k) + 1;
        const int slot = point <= units + 1 ? point : (point - 2) % units + 2;
        const TwissPoint& t = graph.Twiss[slot - 1];
        const double beta = h ? t.BetaX : t.BetaZ, alpha = h ? t.AlphaX : t.AlphaZ;
        const double root = std::sqrt(beta);
        const platform::Point p{value->X / root, (alpha * value->X + beta * value->Y) / root};
        value = beta > 0 && std::isfinite(p.X) && std::isfinite(p.Y) ? std::optional{p} : std::nullopt;
    }
    return s;
}

XYSeries WVectorSeries(const StoredGraph& graph, Plane plane)
{
    return OrbitPhase(graph, plane);  // the W-vector graphs keep b and a as the orbit's position and angle
}

std::array<std::vector<platform::Point>, 4> WallSteps(const Lattice& lattice, const DistanceAxis& axis)
{
    std::array<std::vector<platform::Point>, 4> steps;
    const auto wall = [&](int k, int unit) {
        const Walls& w = k < 2 ? lattice.ChamberWallsH[unit] : lattice.ChamberWallsV[unit];
        return k % 2 == 0 ? w.High : w.Low;
    };
    for (int k = 0; k < 4; ++k) {
        std::vector<platform::Point>& corners = steps[k];
        for (int j = axis.First; j <= axis.Last; ++j) {
            const int unit = axis.UnitOf(j);
            corners.push_back({axis.At(j), wall(k, unit)});
            corners.push_back({axis.At(j + 1), wall(k, unit)});
        }
    }
    return steps;
}

Series OrbitPositions(const StoredGraph& graph, Plane plane)
{
    const std::vector<Coordinate>& orbit = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    Series s;
    s.Values.reserve(orbit.size());
    for (const Coordinate& c : orbit) s.Values.push_back(c.Position);
    return s;
}

std::vector<PickupBar> PickupReadings(const Lattice& lattice, const DistanceAxis& axis, const StoredGraph& graph,
                                      Plane plane)
{
    const Series values = OrbitPositions(graph, plane);
    std::vector<PickupBar> bars;
    for (int i = axis.First; i <= axis.Last; ++i) {
        if (!IsPickup(lattice.Kind(axis.UnitOf(i)), plane)) continue;
        if (i < graph.ClipFirst || i > graph.ClipLast) continue;
        const double v = values.At(i);
        if (std::isfinite(v)) bars.push_back({i, axis.At(i + 1), v});
    }
    return bars;
}

}  // namespace kesta::ui
