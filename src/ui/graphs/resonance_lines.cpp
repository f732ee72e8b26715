/*
 * Works out, in the units of the tune diagram, the lines and points that it shows, and draws
 * nothing itself. Phase advances from the optics and from the stored runs pass through
 * `TuneValue`, so that points, footprint and opening window share the unit that `ShowsTunes` picks
 * from the mode and the survey. `DefaultTuneWindow` fits a window about those points; the two
 * segment functions take a window and cut the resonance lines at its edges. The model is only
 * read, and nothing is kept between calls.
 */
#include "ui/graphs/resonance_lines.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace kesta::ui {

using platform::Point;

std::vector<TuneSegment> SumResonanceSegments(int order, const TuneWindow& w)
{
    std::vector<TuneSegment> segments;
    if (order < 1) return segments;
    // One range of p serves both planes: as i + j = n, i·Qx + j·Qz stays between n·low and n·high
    // in the window.
    const double low = std::min(w.QxMin, w.QzMin), high = std::max(w.QxMax, w.QzMax);
    if (!(high - low <= 1000)) return segments;
    const int n = order;
    // Whole numbers p, so that no sum of fractions drifts past a line.
    for (long p = static_cast<long>(std::ceil(n * low - 1e-9)); p <= static_cast<long>(std::floor(n * high + 1e-9));
         ++p) {
        const double t = double(p) / n;
        // The lines i = n and i = 0 are upright and level, and the loop below would divide by zero
        // for them. Each is tested against its own plane, since p runs over the range of both.
        if (w.QxMin <= t && t <= w.QxMax) segments.push_back({{t, w.QzMax}, {t, w.QzMin}});
        if (w.QzMin <= t && t <= w.QzMax) segments.push_back({{w.QxMin, t}, {w.QxMax, t}});
        for (int i = 1; i < n; ++i) {
            const int j = n - i;
            // `a` is the lower-right end and `b` the upper-left one. In the window 1 to 2 by 1 to
            // 2 with n = 2 and i = 1, p = 3 gives b = (1, 2) and a = (2, 1), while p = 2 and p = 4
            // meet only a corner and set neither.
            std::optional<Point> a, b;
            // The half-open tests give the lower-right corner to the lower end and the upper-left one to the upper
            // end, and neither end to the other two corners.
            if (const double x = (p - j * w.QzMin) / double(i); w.QxMin < x && x <= w.QxMax) a = Point{x, w.QzMin};
            if (const double x = (p - j * w.QzMax) / double(i); w.QxMin <= x && x < w.QxMax) b = Point{x, w.QzMax};
            if (const double z = (p - i * w.QxMin) / double(j); w.QzMin < z && z <= w.QzMax) b = Point{w.QxMin, z};
            if (const double z = (p - i * w.QxMax) / double(j); w.QzMin <= z && z < w.QzMax) a = Point{w.QxMax, z};
            if (a && b) segments.push_back({*b, *a});
        }
    }
    return segments;
}

std::vector<TuneSegment> DifferenceResonanceSegments(const TuneWindow& w)
{
    std::vector<TuneSegment> segments;
    // Width plus height, which is the span of k; negated, so that a NaN span returns too.
    if (!(w.QxMax - w.QzMin - (w.QxMin - w.QzMax) <= 2000)) return segments;
    const long first = static_cast<long>(std::ceil(w.QxMin - w.QzMax - 1e-9));
    const long last = static_cast<long>(std::floor(w.QxMax - w.QzMin + 1e-9));
    for (long k = first; k <= last; ++k) {
        std::optional<Point> a, b;
        // These lines rise, so `b` is the lower-left end and `a` the upper-right. In the window 1
        // to 2 by 1 to 2, k = 0 runs from (1, 1) to (2, 2), and k = −1 touches the upper-left
        // corner and sets neither end.
        if (const double x = k + w.QzMin; w.QxMin <= x && x <= w.QxMax) b = Point{x, w.QzMin};
        if (const double z = w.QxMin - k; w.QzMin < z && z < w.QzMax) b = Point{w.QxMin, z};
        if (const double x = k + w.QzMax; w.QxMin < x && x < w.QxMax) a = Point{x, w.QzMax};
        if (const double z = w.QxMax - k; w.QzMin <= z && z <= w.QzMax) a = Point{w.QxMax, z};
        // A line through the lower-right corner alone has no length, and nothing to draw.
        if (a && b && !(*a == *b)) segments.push_back({*b, *a});
    }
    return segments;
}

bool ShowsTunes(const Model& model)
{
    const Mode mode = model.State.ModeName;
    return mode == Mode::Main || (mode == Mode::Ring && model.Survey.IsCircularMachine);
}

double TuneValue(const Model& model, double phaseAdvance)
{
    return ShowsTunes(model) ? phaseAdvance * 0.5 / std::numbers::pi : phaseAdvance;
}

std::vector<WorkingPoint> WorkingPoints(const Model& model)
{
    std::vector<WorkingPoint> points;
    const OffAxisRuns& runs = model.OffAxis;
    // The store is counted from 1, and the count is capped so that the index stays within
    // `MaxEquilibriumOrbits`.
    for (int k = 1; k <= std::min(runs.EquilibriumOrbitCount, MaxEquilibriumOrbits); ++k) {
        const OrbitRecord& r = runs.EquilibriumOrbitStore[k];
        points.push_back({{TuneValue(model, r.PhaseAdvanceX), TuneValue(model, r.PhaseAdvanceZ)}, r.MomentumDeviation});
    }
    return points;
}

Point CurrentTune(const Model& model)
{
    const int end = model.Lattice.EndSlot();
    return {TuneValue(model, model.Twiss.MuX[end]), TuneValue(model, model.Twiss.MuZ[end])};
}

std::vector<Point> SpaceChargeFootprint(const Model& model)
{
    const OffAxisRuns& runs = model.OffAxis;
    const int reference = model.Options.OffAxisOpticsOn && runs.EquilibriumOrbitCount >= 2 ? 2 : 1;
    const OrbitRecord& r = runs.EquilibriumOrbitStore[reference];
    const Point p0{TuneValue(model, r.PhaseAdvanceX), TuneValue(model, r.PhaseAdvanceZ)};
    const Point psc = CurrentTune(model);
    constexpr double f = 0.6;  // the footprint factor of both planes
    const double dx = psc.X - p0.X, dz = psc.Y - p0.Y;
    // Each corner keeps 0.1 of the shift from P0 in one plane and 0.4 in the other. From P0 =
    // (1.8, 1.8) to Psc = (1.6, 1.6), Q1 is (1.62, 1.68) and Q2 is (1.68, 1.62).
    const Point q1{psc.X - (1 - f) * 0.25 * dx, psc.Y - (1 - f) * dz};
    const Point q2{psc.X - (1 - f) * dx, psc.Y - (1 - f) * 0.25 * dz};
    return {p0, q1, psc, q2};
}

TuneWindow DefaultTuneWindow(const Model& model)
{
    TuneWindow w;
    // The main window keeps the default 1 to 2 in both planes, without the widening below.
    if (model.State.ModeName == Mode::Main) return w;
    const double pi = std::numbers::pi;
    const int end = model.Lattice.EndSlot();
    const bool tunes = ShowsTunes(model);
    const bool spaceCharge = model.SpaceCharge.IncoherentSpaceChargeOn || model.SpaceCharge.CoherentSpaceChargeOn;
    const OrbitRecord& zeroCurrent = model.OffAxis.EquilibriumOrbitStore[1];
    const auto band = [&](double mu, double zeroMu, double& low, double& high) {
        // The number of whole half-turns in μ. A tune of 1.3 has μ = 2.6π, so n = 2 and the band
        // is 0.5 to 1.5, or π to 3π in radians. With n = 0 the band starts at 0 instead of below
        // it.
        const double n = std::trunc(mu / pi);
        const double unit = tunes ? 0.5 : pi;
        if (n < (tunes ? 0.5 : 1)) {
            low = 0;
            high = tunes ? 1.0 : pi;
        } else {
            low = (n - 1) * unit;
            high = (n + 1) * unit;
        }
        // The top then comes from the zero-current run: a tune of 1.7 there gives 3 · 0.5 + 0.5 =
        // 2.
        if (spaceCharge) high = std::trunc(zeroMu / pi) * unit + unit;
    };
    band(model.Twiss.MuX[end], zeroCurrent.PhaseAdvanceX, w.QxMin, w.QxMax);
    band(model.Twiss.MuZ[end], zeroCurrent.PhaseAdvanceZ, w.QzMin, w.QzMax);
    // Every working point inside, the window grown a hundredth at a time.
    std::vector<Point> wanted;
    for (const WorkingPoint& p : WorkingPoints(model)) wanted.push_back(p.Tune);
    if (spaceCharge) wanted.push_back(CurrentTune(model));
    for (const Point& p : wanted) {
        // An infinite value would push an edge to infinity.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        const auto grow = [](double v, double& low, double& high) {
            // Whole steps: from low = 0.5, a point at 0.483 is 1.7 steps out, so the edge moves
            // two, to 0.48. The 1e-9 stops rounding from adding a step when the point lies on one.
            if (v < low) low -= std::ceil((low - v) / 0.01 - 1e-9) * 0.01;
            if (v > high) high += std::ceil((v - high) / 0.01 - 1e-9) * 0.01;
        };
        grow(p.X, w.QxMin, w.QxMax);
        grow(p.Y, w.QzMin, w.QzMax);
    }
    return w;
}

}  // namespace kesta::ui
