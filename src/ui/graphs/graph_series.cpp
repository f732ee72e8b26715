#include "ui/graphs/graph_series.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/model/beam_sizes.h"
#include "core/model/plot_limits.h"
#include "core/model/unit_search.h"

namespace kesta::ui {

namespace {

/// The slot of the widths at a point: the lattice's end for the last point of one turn, else its unit.
int WidthSlot(int point, int unitCount)
{
    return point <= unitCount + 1 || unitCount <= 0 ? point : (point - 1) % unitCount + 1;
}

/// Whether two values of a curve agree to the rounding of the calculations that made them.
bool Agree(double a, double b)
{
    return std::abs(a - b) <= 1e-9 + 1e-6 * std::max(std::abs(a), std::abs(b));
}

PlaneFunctions FunctionsAt(const TwissPoint& t, Plane plane)
{
    return plane == Plane::Horizontal ? PlaneFunctions{t.BetaX, t.AlphaX, t.Dx, t.DDx}
                                      : PlaneFunctions{t.BetaZ, t.AlphaZ, t.Dz, t.DDz};
}

/// The interior of the unit of the segment from point i, if the graph keeps one of any length.
const UnitInterior* InteriorOf(const StoredGraph& graph, int i)
{
    const int units = static_cast<int>(graph.Interiors.size());
    if (units == 0 || i < 1) return nullptr;
    const UnitInterior& interior = graph.Interiors[(i - 1) % units];
    return interior.Length > 0 ? &interior : nullptr;
}

}  // namespace

namespace {

/// The unit of segment i and its entry and exit values, where the graph keeps an interior for it.
struct SegmentEnds {
    const UnitInterior* Interior;
    PlaneFunctions Entry, Exit;
};
std::optional<SegmentEnds> EndsOf(const StoredGraph& graph, Plane plane, int i)
{
    const UnitInterior* interior = InteriorOf(graph, i);
    if (interior == nullptr) return std::nullopt;
    // The lattice functions of one turn serve every turn.
    const int unit = (i - 1) % static_cast<int>(graph.Interiors.size()) + 1;
    if (unit >= std::ssize(graph.Twiss)) return std::nullopt;
    const SegmentEnds ends{interior, FunctionsAt(graph.Twiss[unit - 1], plane), FunctionsAt(graph.Twiss[unit], plane)};
    if (!(ends.Entry.Beta > 0)) return std::nullopt;
    return ends;
}

/// Whether the interior leads from the entry values to the exit values; the thin lens of the exit face changes
/// neither β nor D.
bool FollowsInside(const StoredGraph& graph, Plane plane, int i)
{
    const auto ends = EndsOf(graph, plane, i);
    if (!ends) return false;
    const UnitInterior& interior = *ends->Interior;
    const PlaneFunctions reached = TransportFunctions(InteriorMatrix(interior, plane, interior.Length), ends->Entry);
    return Agree(reached.Beta, ends->Exit.Beta) && Agree(reached.D, ends->Exit.D);
}

/// The functions at t of a unit that the graph follows inside.
PlaneFunctions FunctionsAtFraction(const StoredGraph& graph, Plane plane, int i, double t)
{
    const SegmentEnds ends = *EndsOf(graph, plane, i);
    return TransportFunctions(InteriorMatrix(*ends.Interior, plane, t * ends.Interior->Length), ends.Entry);
}

/// The inside of a curve of the lattice functions of a plane: whether a unit is followed is found once for the unit.
std::function<std::optional<double>(int, double)> FollowFunctions(const StoredGraph& graph, Plane plane,
                                                                  double (*value)(const PlaneFunctions&))
{
    return [&graph, plane, value, checked = 0, follows = false](int i, double t) mutable -> std::optional<double> {
        if (i != checked) {
            checked = i;
            follows = FollowsInside(graph, plane, i);
        }
        if (!follows) return std::nullopt;
        return value(FunctionsAtFraction(graph, plane, i, t));
    };
}

}  // namespace

std::optional<PlaneFunctions> FunctionsInside(const StoredGraph& graph, Plane plane, int i, double t)
{
    if (!FollowsInside(graph, plane, i)) return std::nullopt;
    return FunctionsAtFraction(graph, plane, i, t);
}

Series TwissSeries(const StoredGraph& graph, Plane plane, double PlaneFunctions::*value)
{
    Series series;
    series.Values.reserve(graph.Twiss.size());
    for (const TwissPoint& point : graph.Twiss) series.Values.push_back(FunctionsAt(point, plane).*value);
    if (value == &PlaneFunctions::Beta) {
        series.Inside = FollowFunctions(graph, plane, [](const PlaneFunctions& f) { return f.Beta; });
    } else if (value == &PlaneFunctions::D) {
        series.Inside = FollowFunctions(graph, plane, [](const PlaneFunctions& f) { return f.D; });
    } else {
        series.Inside = [&graph, plane, value](int i, double t) -> std::optional<double> {
            const auto f = FunctionsInside(graph, plane, i, t);
            if (!f) return std::nullopt;
            return (*f).*value;
        };
    }
    // Without focusing β is convex, and without a source as well the dispersion is.
    const bool beta = value == &PlaneFunctions::Beta;
    series.MayPeakInside = [&graph, plane, beta](int i) {
        const UnitInterior* interior = InteriorOf(graph, i);
        if (interior == nullptr) return false;
        const InteriorPlane& p = InPlane(plane, interior->X, interior->Z);
        return p.Strength > 0 || (!beta && p.Source != 0);
    };
    return series;
}

void KeepUnitInteriors(StoredGraph& graph, const Model& model)
{
    graph.Interiors = UnitInteriors(model);
}

namespace {

/// The parts of an envelope inside a unit: its centre and the betatron and momentum half widths.
struct EnvelopeParts {
    double Centre, Betatron, Dispersion;
};

/// A quantity proportional to the dispersion at both ends of a unit: the factor; 0 where the dispersion and the
/// quantity vanish at both; none where the two do not go together.
std::optional<double> DispersionFactor(double d0, double d1, double v0, double v1)
{
    const double d = std::abs(d0) >= std::abs(d1) ? d0 : d1, v = std::abs(d0) >= std::abs(d1) ? v0 : v1;
    const double k = d != 0 ? v / d : 0;
    if (!Agree(k * d0, v0) || !Agree(k * d1, v1)) return std::nullopt;
    return k;
}

std::optional<EnvelopeParts> EnvelopeInside(const StoredGraph& graph, Plane plane, int unitCount, int i, double t)
{
    const std::vector<BeamWidth>& widths = plane == Plane::Horizontal ? graph.WidthX : graph.WidthZ;
    const std::vector<Coordinate>& centres = plane == Plane::Horizontal ? graph.OrbitX : graph.OrbitZ;
    const int slot0 = WidthSlot(i, unitCount), slot1 = slot0 + 1;
    if (slot1 > std::ssize(widths) || i >= std::ssize(centres) || slot1 > std::ssize(graph.Twiss)) return std::nullopt;
    const auto f = FunctionsInside(graph, plane, i, t);
    if (!f) return std::nullopt;
    const PlaneFunctions e = FunctionsAt(graph.Twiss[slot0 - 1], plane), x = FunctionsAt(graph.Twiss[slot1 - 1], plane);
    const BeamWidth w0 = widths[slot0 - 1], w1 = widths[slot1 - 1];
    // The betatron width goes with √β, the momentum width with |D|, and the centre with D where it lies off the axis
    // by the momentum alone; a centre of any other origin is taken straight.
    if (!Agree(w0.Betatron * std::sqrt(x.Beta / e.Beta), w1.Betatron)) return std::nullopt;
    const auto spread = DispersionFactor(std::abs(e.D), std::abs(x.D), w0.Dispersion, w1.Dispersion);
    if (!spread) return std::nullopt;
    const double c0 = centres[i - 1].Position, c1 = centres[i].Position;
    const auto offset = DispersionFactor(e.D, x.D, c0, c1);
    return EnvelopeParts{offset ? *offset * f->D : c0 + t * (c1 - c0), w0.Betatron * std::sqrt(f->Beta / e.Beta),
                         *spread * std::abs(f->D)};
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
    const auto inside = [&graph, plane, unitCount](auto part) {
        return [&graph, plane, unitCount, part](int i, double t) -> std::optional<double> {
            const auto e = EnvelopeInside(graph, plane, unitCount, i, t);
            if (!e) return std::nullopt;
            return part(*e);
        };
    };
    c.Top.Inside = inside([](const EnvelopeParts& e) { return e.Centre + e.Betatron + e.Dispersion; });
    c.Bottom.Inside = inside([](const EnvelopeParts& e) { return e.Centre - e.Dispersion - e.Betatron; });
    c.MomentumTop.Inside = inside([](const EnvelopeParts& e) { return e.Centre + e.Dispersion; });
    c.MomentumBottom.Inside = inside([](const EnvelopeParts& e) { return e.Centre - e.Dispersion; });
    c.Centre.Inside = inside([](const EnvelopeParts& e) { return e.Centre; });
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

double OpeningScale(double largest)
{
    return NiceScaleLimit(1.05 * largest);
}

double LargestMagnitude(const Series& series)
{
    double largest = 0;
    const auto take = [&](double v) {
        if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    };
    for (const double v : series.Values) take(v);
    if (!series.Inside) return largest;
    // A curve may peak inside a unit, as β does in a quadrupole: a look at its middle and quarters comes within a
    // few per cent of the peak, which the scale's rounding up covers.
    for (int i = 1; i < std::ssize(series.Values); ++i) {
        if (series.MayPeakInside && !series.MayPeakInside(i)) continue;
        const auto middle = series.Inside(i, 0.5);
        if (!middle) continue;
        take(*middle);
        for (const double t : {0.25, 0.75}) take(series.Inside(i, t).value_or(NAN));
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
    s.Inside = FollowFunctions(graph, plane,
                               [](const PlaneFunctions& f) { return f.Beta > 0 ? f.D / std::sqrt(f.Beta) : NAN; });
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
    // On the momentum of the design, through the unit's matrix from its entry, where that leads to its exit.
    s.Inside = [&graph, &orbit, plane](int i, double t) -> std::optional<double> {
        const UnitInterior* interior = InteriorOf(graph, i);
        if (interior == nullptr || i >= std::ssize(orbit)) return std::nullopt;
        const Coordinate entry = orbit[i - 1], exit = orbit[i];
        const auto position = [&](double s) {
            const PlaneMatrix m = InteriorMatrix(*interior, plane, s);
            return m.R11 * entry.Position + m.R12 * entry.Angle;
        };
        if (!Agree(position(interior->Length), exit.Position)) return std::nullopt;
        return position(t * interior->Length);
    };
    // Without focusing an orbit's distance from the axis is largest at an end.
    s.MayPeakInside = [&graph, plane](int i) {
        const UnitInterior* interior = InteriorOf(graph, i);
        return interior != nullptr && InPlane(plane, interior->X, interior->Z).Strength > 0;
    };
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
