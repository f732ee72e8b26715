/*
 * Turns values along a lattice, chamber walls and unit kinds into device points and strokes or
 * fills them on a canvas. A distance curve goes from its axis and series through PlotFrame::Map
 * into points per segment, is joined into runs that break where a segment is hidden or cannot be
 * mapped, and is thinned per column before it is stroked. The lattice bar takes symbols in unit
 * coordinates, maps them and gathers what it can into boxes filled together. The curve and
 * clipping functions draw with the pen the caller has selected, while the bar, the legend and the
 * panels select their own and leave it selected.
 */
#include "ui/graphs/plotting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "base/number_text.h"
#include "core/model/unit_search.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"

namespace kesta::ui {

using platform::Canvas;
using platform::Point;
using platform::Rect;

namespace {

// A point far off the plot is pulled to this limit in each coordinate by itself, so a line towards
// it keeps a drawable end but changes its slope.
constexpr double DeviceLimit = 30000;

// A NaN compares false with both limits and would come through unchanged, which is why Map tests
// for finite values first.
double Clamped(double v)
{
    return std::clamp(v, -DeviceLimit, DeviceLimit);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The result has to fit an int.
int Round(double x)
{
    return static_cast<int>(std::lround(x));
}

}  // namespace

// RangeLow falls on Left and RangeHigh on Left + Width; a value of 0 falls on Base and one of
// Scale lies Height above it, as device y grows downwards. With Left 100, Width 400 and a range of
// 0 to 20, s = 5 gives x = 200.
std::optional<Point> PlotFrame::Map(double s, double y) const
{
    const double x = Left + Width * (s - RangeLow) / (RangeHigh - RangeLow);
    const double v = Base - Height * y / Scale;
    // An empty range or a zero Scale divides by zero and ends here as no point. The test has to
    // precede the clamping, which would turn an infinity into a point at the limit.
    if (!std::isfinite(x) || !std::isfinite(v)) return std::nullopt;
    return Point{Clamped(x), Clamped(v)};
}

// Moves only the upper end, so the plot still begins where the caller set it. At low = 5000 the
// least span is 0.005, and a range of no length becomes 5000 to 5000.005.
void WidenRange(double& low, double& high)
{
    // A millimetre, or a millionth of a long distance: enough to divide by, too little to be seen.
    const double span = std::max(1e-3, 1e-6 * std::abs(low));
    // Written as a negation so that a NaN in `high` is replaced too, as is a `high` that lies
    // below `low`.
    if (!(high - low >= span)) high = low + span;
}

// Sums the unit lengths into positions: S holds the entry of the first segment and then the exit
// of each, one more entry than there are segments. Lengths of 2, 0.5 and 3 from a start of 10 give
// 10, 12, 12.5 and 15.5. If `last` is below `first`, only the start remains.
DistanceAxis MakeDistanceAxis(const Lattice& lattice, int first, int last, double start)
{
    DistanceAxis axis{first, last, lattice.UnitCount, {}};
    // Without the lower bound of 0 a negative count would become a huge unsigned size.
    axis.S.reserve(std::max(0, last - first + 2));
    double s = start;
    axis.S.push_back(s);
    for (int i = first; i <= last; ++i) {
        s += lattice.UnitLength[axis.UnitOf(i)];
        axis.S.push_back(s);
    }
    return axis;
}

// Segments with consecutive numbers become one line, and any other number strokes the line so far
// and starts anew. `from` is used only at such a start; otherwise it has to be the `to` of the
// call before. Adding 3, 4 and 7 gives one line of three points for 3 and 4, and a new one for 7.
// The last line reaches the canvas only through a further Stroke.
void JoinedRuns::Add(int i, Point from, Point to)
{
    if (i != next_) {
        Stroke();
        run_.push_back(from);
    }
    run_.push_back(to);
    next_ = i + 1;
}

// A run of fewer than two points has no line to draw and is dropped.
void JoinedRuns::Stroke()
{
    if (run_.size() >= 2) canvas_.Polyline(run_);
    run_.clear();
}

namespace {

/// The points of segment i appended to `points`, its entry only if asked for; false if it is not drawn. Without its
/// entry the segment continues the last point, which is the entry mapped.
bool AppendSegmentPoints(const DistanceAxis& axis, const Series& series, int i, const PlotFrame& frame, double column,
                         std::vector<Point>& points, bool withEntry)
{
    const double s0 = axis.At(i), s1 = axis.At(i + 1);
    const auto from = withEntry || points.empty() ? frame.Map(s0, series.At(i)) : std::optional{points.back()};
    const auto to = frame.Map(s1, series.At(i + 1));
    // Nothing has been appended yet at this return, so the caller's run stays as it was and can be
    // ended as it stands.
    if (!from || !to) return false;
    if (withEntry) points.push_back(*from);
    const double across = std::abs(to->X - from->X);
    // A point a column apart; a unit wider than the largest page is still drawn with a bounded number. Where the
    // curve turns inside, a point there as well, which is all that a unit narrower than a column needs.
    const int steps = series.Inside && column > 0 && across > column
                          ? static_cast<int>(std::min(std::ceil(across / column), 4096.0))
                          : 1;
    // The straight line to the exit is enough if the series gives no values inside, or if one step
    // spans the segment and there are no turns to ask for.
    if (!series.Inside || (steps == 1 && !series.TurnsInside)) {
        points.push_back(*to);
        return true;
    }
    // The loop below relies on the turns being in ascending order, as fractions of the unit below
    // 1.
    const UnitTurns turns = series.TurnsInside ? series.TurnsInside(i) : UnitTurns{};
    int turn = 0;  // the next turn to take
    // Takes the point at the fraction t of the unit. Only a missing value stops the following of
    // the curve; a point that cannot be mapped is left out and the next is tried.
    const auto add = [&](double t) {
        const auto value = series.Inside(i, t);
        if (!value) return false;  // the series does not follow this unit inside: its curve runs straight
        if (const auto p = frame.Map(s0 + t * (s1 - s0), *value)) points.push_back(*p);
        return true;
    };
    bool followed = true;
    // Merges two ascending lists, the even steps and the turns, so that the points stay in order
    // along the unit. Three steps and a turn at 0.5 give points at 1/3, 0.5 and 2/3. Once the
    // steps are used up, t = 1 lets the remaining turns through.
    for (int j = 1; followed && (j < steps || turn < turns.Count); ++j) {
        const double t = j < steps ? double(j) / steps : 1;
        while (followed && turn < turns.Count && turns.At[turn] < t) followed = add(turns.At[turn++]);
        if (followed && j < steps) followed = add(t);
    }
    // The exit is added last, whether or not the inside was followed, because the next segment of
    // the run continues from this very point.
    points.push_back(*to);
    return true;
}

}  // namespace

// The entry is included, so each result stands alone as a line; it is empty if either end of the
// segment cannot be mapped.
std::vector<Point> SegmentPoints(const DistanceAxis& axis, const Series& series, int i, const PlotFrame& frame,
                                 double column)
{
    std::vector<Point> points;
    AppendSegmentPoints(axis, series, i, frame, column, points, true);
    return points;
}

// Cuts a long run to at most two points for each stretch in a column, plus its two ends, while the
// strokes still cover the same heights. With a column of 1, points at X 0, 0.2, 0.5, 0.9, 1.3 and
// Y 5, 7, 3, 6, 4 leave Y 5, 7, 3, 4: the 6 lies between the extremes of its column.
std::vector<Point> ThinToColumns(std::span<const Point> run, double column)
{
    // Two points cannot be thinned, and a column that is zero, negative or NaN means that the run
    // is copied whole.
    if (run.size() <= 2 || !(column > 0)) return {run.begin(), run.end()};
    std::vector<Point> kept;
    // The bound limits only the first allocation; the vector grows beyond it if more points are
    // kept.
    kept.reserve(std::min(run.size(), std::size_t(1024)));
    kept.push_back(run.front());
    // The points between the first and the last, column by column: each stretch of points in one column leaves its
    // lowest and highest.
    const std::size_t last = run.size() - 1;
    std::size_t low = 1, high = 1;
    double c = std::floor(run[1].X / column);
    // The two extremes are written in their order along the run, not low before high, so the line
    // does not double back. A stretch with one point, or with all its points at one height, leaves
    // a single point.
    const auto keep = [&] {
        kept.push_back(run[std::min(low, high)]);
        if (high != low) kept.push_back(run[std::max(low, high)]);
    };
    for (std::size_t j = 2; j < last; ++j) {
        const double cj = std::floor(run[j].X / column);
        if (cj != c) {
            keep();
            c = cj;
            low = high = j;
            continue;
        }
        if (run[j].Y < run[low].Y) low = j;
        if (run[j].Y > run[high].Y) high = j;
    }
    keep();
    kept.push_back(run.back());
    return kept;
}

// Gathers neighbouring segments into one run so that their joints are stroked as joints, not as
// separate line ends. The run buffer is reused from one line to the next, and each result is a
// thinned copy.
CurveLines CurveRuns(const DistanceAxis& axis, const Series& series, const Clip& clip, const PlotFrame& frame,
                     double column)
{
    CurveLines runs;
    std::vector<Point> run;
    run.reserve(std::max(0, axis.Last - axis.First + 2));
    const auto end = [&] {
        if (run.size() >= 2) runs.push_back(ThinToColumns(run, column));
        run.clear();
    };
    // A segment outside the clip is skipped before any of its points are computed. It ends the
    // run, as does one that cannot be mapped, and the next drawn segment then finds the run empty
    // and brings its own entry.
    for (int i = axis.First; i <= axis.Last; ++i) {
        // Joined to the run, where the exit of the last segment is this one's entry.
        if (!clip.Holds(i) || !AppendSegmentPoints(axis, series, i, frame, column, run, run.empty())) end();
    }
    end();
    return runs;
}

namespace {

/// Strokes a line of points dashed: dash, gap, then shorter dashes and longer gaps, measured along the line from its
/// start, in device units.
void DashPolyline(Canvas& canvas, std::span<const Point> points, int dashUnit)
{
    // A unit of 10 gives a dash of 4 and a gap of 6, then dashes of 5 and gaps of 8: drawn from 0
    // to 4, 10 to 15, 23 to 28. The unit has to be positive, since with 0 the pattern would have
    // no length and the loop below would not move on.
    const double firstDash = Round(0.4 * dashUnit), firstGap = Round(0.6 * dashUnit);
    const double dash = Round(0.5 * dashUnit), gap = Round(0.8 * dashUnit);
    double on = 0, off = firstDash, next = firstDash + firstGap;  // the present dash runs from `on` to `off`
    // The length of the line before the present segment. `on`, `off` and `next` are measured on
    // the same scale, which carries the pattern round corners.
    double walked = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const Point a = points[k], b = points[k + 1];
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        // Repeated points have no direction, and the division by the length in `at` would fail.
        if (length == 0) continue;
        const auto at = [&](double d) {
            const double t = std::clamp((d - walked) / length, 0.0, 1.0);
            return Point{a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
        };
        const double stop = walked + length;
        // A dash that goes past the end of a segment is drawn up to there and kept, and the next
        // segment draws the rest. With a unit of 10 and a corner at 12, the dash from 10 to 15
        // becomes the pieces 10 to 12 and 12 to 15.
        while (on < stop) {
            // A first dash that rounds to no length, as with a unit of 1, draws nothing.
            if (off > walked) canvas.Line(at(std::max(on, walked)), at(std::min(off, stop)));
            if (off > stop) break;
            on = next;
            off = on + dash;
            next = off + gap;
        }
        walked = stop;
    }
}

}  // namespace

// A solid curve is stroked in joined runs. A dashed one is drawn unit by unit, and a unit that
// cannot be mapped gives no points and so no dashes.
void DrawDistanceCurve(Canvas& canvas, const DistanceAxis& axis, const Series& series, const Clip& clip,
                       const PlotFrame& frame, int dashUnit)
{
    if (dashUnit <= 0) {
        for (const std::vector<Point>& run : CurveRuns(axis, series, clip, frame)) canvas.Polyline(run);
        return;
    }
    // The pattern starts afresh at each unit's entry.
    for (int i = axis.First; i <= axis.Last; ++i) {
        if (clip.Holds(i)) DashPolyline(canvas, SegmentPoints(axis, series, i, frame), dashUnit);
    }
}

void DrawClearedText(Canvas& canvas, const Rect& box, std::string_view text, platform::Align align,
                     const platform::Brush& background)
{
    using platform::Align;
    const int width = std::min(box.Width() - 2, static_cast<int>(std::ceil(canvas.TextWidth(text))) + 4);
    const int from = align == Align::Right  ? box.Right - width - 1
                     : align == Align::Left ? box.Left + 1
                                            : (box.Left + box.Right - width) / 2;
    canvas.Fill(Rect{from, box.Top, from + width, box.Bottom}, background);
    canvas.Text(box, text, align);
}

// Symbols are given in the unit's own coordinates: X runs from 0 at the entry to 1 at the exit, Y
// from -1 to 1 in symbol heights, upwards from the axis. An empty result means that the unit is
// not drawn. `shown` can hide the correctors, monitors and other optional kinds, while
// quadrupoles, bends and scatterers are returned whatever it says.
std::vector<SymbolPart> UnitSymbol(const Lattice& lattice, int unit, const ShownUnitKinds& shown)
{
    using K = PartKind;
    // The order of the corners matters: FillsAsOneBox recognises a box by it, and DrawLatticeBar
    // takes the edges from the first three.
    const auto box = [](double bottom, double top, K kind = K::Filled) {
        return SymbolPart{kind, {{0, bottom}, {1, bottom}, {1, top}, {0, top}}};
    };
    const auto line = [](double x1, double y1, double x2, double y2) {
        return SymbolPart{K::Line, {{x1, y1}, {x2, y2}}};
    };
    // Made only for the units that show them: a long lattice asks for thousands of symbols.
    const auto monitor = [&](bool shownHere) {
        if (!shownHere) return std::vector<SymbolPart>{};
        return std::vector{line(0, 0.5, 1, 0.5), line(0, -0.5, 1, -0.5), line(0.5, 0.5, 0.5, 1),
                           line(0.5, -0.5, 0.5, -1)};
    };
    const auto corrector = [&](bool shownHere) {
        return shownHere ? std::vector{box(-0.5, 0.5)} : std::vector<SymbolPart>{};
    };
    switch (lattice.Kind(unit)) {
        // The sign of the gradient chooses the side: above zero the box hangs below the axis,
        // otherwise, zero included, it stands above.
        case UnitKind::Quadrupole: return {lattice.QuadGradient[unit] > 0 ? box(-1, 0) : box(0, 1)};
        case UnitKind::SectorBend:
        case UnitKind::RectangularBend: return {box(-1, 1)};
        case UnitKind::ThinQuadrupole:
            // Both points have X = 0, so the line stands at the unit's entry however long the unit
            // is.
            return {lattice.ThinQuadStrength[unit] > 0 ? line(0, 0, 0, -1) : line(0, 0, 0, 1)};
        case UnitKind::SkewQuadrupole: {
            const double sign = lattice.SkewQuadStrength[unit] > 0 ? -1 : 1;
            // A box with a notch: its outer edge comes back to half height in the middle of the
            // unit.
            return {{K::Filled, {{0, 0}, {0, sign}, {0.5, sign / 2}, {1, sign}, {1, 0}}}};
        }
        case UnitKind::Sextupole:
            if (!shown.Sextupoles) return {};
            return {{K::Filled, {{0, 0}, {0.5, -1}, {1, 0}, {0.5, 1}}}};
        case UnitKind::Multipole:
            if (!shown.Multipoles) return {};
            return {line(0, 1, 0, -1)};
        case UnitKind::Solenoid:
            if (!shown.Solenoids) return {};
            return {box(0.5, 1), box(-1, -0.5)};
        case UnitKind::HPickup: return monitor(shown.HMonitors);
        case UnitKind::VPickup: return monitor(shown.VMonitors);
        // A unit that serves both planes appears as soon as either plane is asked for.
        case UnitKind::HVPickup: return monitor(shown.HMonitors || shown.VMonitors);
        case UnitKind::HCorrector: return corrector(shown.HCorrectors);
        case UnitKind::VCorrector: return corrector(shown.VCorrectors);
        case UnitKind::HVCorrector: return corrector(shown.HCorrectors || shown.VCorrectors);
        case UnitKind::Scatterer: return {box(-1, 1, K::Patterned)};
        case UnitKind::Unknown:
            // No calculation knows cavities, yet the sketch shows them: two brackets open towards the axis.
            if (lattice.UnitType[unit].View() == "CAVRF" && shown.Cavities) {
                return {{K::Line, {{0, 0.5}, {0, 1}, {1, 1}, {1, 0.5}}},
                        {K::Line, {{0, -0.5}, {0, -1}, {1, -1}, {1, -0.5}}}};
            }
            return {};
        default: return {};
    }
}

namespace {

/// Whether the part is an upright box drawn with a solid pen of the colour of a solid brush.
bool FillsAsOneBox(const Canvas& canvas, std::span<const Point> p)
{
    const platform::Pen pen = canvas.SelectedPen();
    const platform::Brush brush = canvas.SelectedBrush();
    if (pen.Style != platform::LineStyle::Solid || brush.Style != platform::BrushStyle::Solid) return false;
    // With a pen of another colour the outline would show against the inside, so such a part has
    // to be stroked and filled as a polygon.
    if (pen.Colour != brush.Colour || p.size() != 4) return false;
    // Exact comparison is enough, because corners with the same unit coordinate go through the
    // same arithmetic in DrawLatticeBar and come out equal.
    return p[0].Y == p[1].Y && p[1].X == p[2].X && p[2].Y == p[3].Y && p[3].X == p[0].X;
}

}  // namespace

// A filled part takes one of three ways: narrower than a pixel, it is merged into a column's box;
// an upright box in one colour is gathered; anything else is drawn at once. Before a direct draw
// the merged column is flushed, and the gathered boxes are drawn as well if the order could show.
// At the end the pen and brush of the last drawn turn stay selected.
void DrawLatticeBar(Canvas& canvas, const Lattice& lattice, const DistanceAxis& axis, const PlotFrame& frame, double y,
                    double symbolHeight, const ShownUnitKinds& shown, const BarStyle& style)
{
    std::vector<Point> points;
    // At -1 no style is selected yet, so the first symbol selects one whatever its turn.
    int styled = -1;  // the parity of the turn whose pen and brush are selected
    // Upright boxes gather per brush, and the canvas fills them at once: a long lattice is thousands of boxes, and
    // each drawn alone costs far more than its pixels. One brush covers them all, so their order does not show: a box
    // that overlaps one of the last few at its height joins it, and one inside another is left out.
    std::vector<platform::Box> boxes;
    platform::Brush boxBrush;
    // The selected pen and brush are put back afterwards, because flush, mixes and FillsAsOneBox
    // read them from the canvas.
    const auto drawBoxes = [&] {
        if (boxes.empty()) return;
        const platform::Pen pen = canvas.SelectedPen();
        const platform::Brush brush = canvas.SelectedBrush();
        canvas.Select(boxBrush);
        canvas.Boxes(boxes);
        canvas.Select(pen);
        canvas.Select(brush);
        boxes.clear();
    };
    // Boxes waiting with another brush are drawn first, which keeps the order between colours.
    // Looking back over at most eight boxes bounds the work for each new one.
    const auto addBox = [&](const platform::Box& box, const platform::Brush& brush) {
        if (!boxes.empty() && brush != boxBrush) drawBoxes();
        boxBrush = brush;
        constexpr std::ptrdiff_t LookBack = 8;
        for (auto b = boxes.rbegin(); b != boxes.rend() && b - boxes.rbegin() < LookBack; ++b) {
            // Touching edges count as overlap: boxes from 10 to 20 and from 20 to 30 with the same
            // top and bottom become one from 10 to 30.
            const bool across = box.Left <= b->Right && box.Right >= b->Left;
            if (across && box.Top == b->Top && box.Bottom == b->Bottom) {
                b->Left = std::min(b->Left, box.Left);
                b->Right = std::max(b->Right, box.Right);
                return;
            }
            if (box.Left >= b->Left && box.Right <= b->Right && box.Top >= b->Top && box.Bottom <= b->Bottom) return;
        }
        boxes.push_back(box);
    };
    // Filled symbols narrower than a pixel merge, column by column, into the box that holds them all: it covers
    // what they would.
    struct Merged {
        // NaN stands for no merged column. It is unequal to every number, so the first narrow
        // symbol starts a new column without a special case.
        double Column = NAN, Left = 0, Right = 0, Top = 0, Bottom = 0;
    } merged;
    // Has to run while the pen and brush of the merged symbols are still selected, since the
    // colour and the outline's width are read from the canvas here.
    const auto flush = [&] {
        if (std::isnan(merged.Column)) return;
        // The outline and the inside as one filled box, which is far quicker than a stroke of a wide pen; a box
        // this narrow shows only its outline's colour.
        const platform::Pen pen = canvas.SelectedPen();
        const double half = canvas.SelectedPenWidth() / 2;
        addBox({merged.Left - half, merged.Top - half, merged.Right + half, merged.Bottom + half},
               pen.Style == platform::LineStyle::None ? canvas.SelectedBrush() : platform::Brush{pen.Colour});
        merged.Column = NAN;
    };
    // Whether a part may be drawn before the boxes gathered so far: the boxes and the part are of one solid colour,
    // and where they overlap either order shows the same.
    const auto mixes = [&](PartKind kind) {
        const platform::Pen pen = canvas.SelectedPen();
        const bool sameInk = boxBrush.Style == platform::BrushStyle::Solid &&
                             (pen.Style == platform::LineStyle::None || pen.Colour == boxBrush.Colour);
        return sameInk && (kind == PartKind::Line || (kind == PartKind::Filled && canvas.SelectedBrush() == boxBrush));
    };
    for (int i = axis.First; i <= axis.Last; ++i) {
        const std::vector<SymbolPart> parts = UnitSymbol(lattice, axis.UnitOf(i), shown);
        if (parts.empty()) continue;
        // Without a style for odd turns the parity stays 0, and the pen and brush are selected
        // only once.
        const int odd = style.OddTurns ? axis.TurnOf(i) % 2 : 0;
        if (odd != styled) {
            // The flush comes first because it may add one more box to those that drawBoxes then
            // draws, both still in the old style.
            flush();
            drawBoxes();
            canvas.Select(odd == 1 ? style.OddTurns->first : style.Pen);
            canvas.Select(odd == 1 ? style.OddTurns->second : style.Brush);
            styled = odd;
        }
        // Only the X of these points is used, as the bar stands at `y`. The frame's Scale still
        // must not be zero, or Map would return no point and the symbol would be left out.
        const auto left = frame.Map(axis.At(i), 0), right = frame.Map(axis.At(i + 1), 0);
        if (!left || !right) continue;
        for (const SymbolPart& part : parts) {
            points.clear();
            for (const Point& p : part.Points) {
                points.push_back({left->X + p.X * (right->X - left->X), y - p.Y * symbolHeight});
            }
            // Lines and patterned parts are not merged, however narrow they are.
            if (part.Kind == PartKind::Filled && std::abs(right->X - left->X) < 1 && !points.empty()) {
                const auto [low, high] =
                    std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.Y < b.Y; });
                // The column is that of the symbol's left edge, though the box may reach past it:
                // symbols from 7.2 to 7.6 and from 7.7 to 8.1 both belong to column 7 and give a
                // box from 7.2 to 8.1.
                const double column = std::floor(std::min(left->X, right->X));
                if (column != merged.Column) {
                    flush();
                    merged = {column, std::min(left->X, right->X), std::max(left->X, right->X), low->Y, high->Y};
                } else {
                    merged.Left = std::min({merged.Left, left->X, right->X});
                    merged.Right = std::max({merged.Right, left->X, right->X});
                    merged.Top = std::min(merged.Top, low->Y);
                    merged.Bottom = std::max(merged.Bottom, high->Y);
                }
                continue;
            }
            flush();
            if (part.Kind == PartKind::Filled && FillsAsOneBox(canvas, points)) {
                // A box whose outline has its inside's colour covers the box widened by half the pen, as the mitred
                // stroke does, and filling that is far quicker than stroking.
                const double half = canvas.SelectedPenWidth() / 2;
                // Sorting is needed because Y grows downwards, so the symbol's bottom has the
                // larger value. With a pen 3 wide, edges at 10 and 20 give a box from 8.5 to 21.5.
                const auto [left, right] = std::minmax(points[0].X, points[1].X);
                const auto [top, bottom] = std::minmax(points[1].Y, points[2].Y);
                addBox({left - half, top - half, right + half, bottom + half}, canvas.SelectedBrush());
                continue;
            }
            if (!mixes(part.Kind)) drawBoxes();
            if (part.Kind == PartKind::Line) {
                canvas.Polyline(points);
            } else if (part.Kind == PartKind::Filled) {
                canvas.Polygon(points);
            } else {
                // The turn's brush is put back after the pattern, as the style is not selected
                // again until the parity changes.
                const platform::Brush brush = canvas.SelectedBrush();
                canvas.Select(PatternBrush);
                canvas.Polygon(points);
                canvas.Select(brush);
            }
        }
    }
    // In this order, since the last merged column is still to be added to the boxes.
    flush();
    drawBoxes();
}

// The caption of a pressed button is centred in a rectangle whose left and top edges are moved in
// by LayoutStep4, which shifts the text right and down by half of that.
void DrawButtonFace(Canvas& canvas, bool released, std::string_view caption, int height)
{
    const Rect face{0, 0, LayoutStep50, height};
    canvas.Fill(face, SilverBrush);
    DrawBevel(canvas, 0, 0, LayoutStep50, height, released);
    canvas.SetTextColor(Rgb(0x000000));
    canvas.SetTransparentText();
    canvas.Select(ScreenFont4);
    canvas.Text(released ? face : Rect{LayoutStep4, LayoutStep4, LayoutStep50, height}, caption,
                platform::Align::Centre);
}

// Kind 1 puts the box to the left of and below the point (x, y), kind 2 puts it above the point
// and centred on it. Any other kind draws nothing, though the font and text colour have been
// selected by then. The number of lines is not held to the height of the box.
void DrawCaptionBox(Canvas& canvas, std::span<const std::string_view> lines, int x, int y, int kind)
{
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.SetTransparentText();
    Rect box;
    if (kind == 1) {
        box = {x - LayoutStep100, y + LayoutStep60, x - LayoutStep10, y + 2 * LayoutStep60};
    } else if (kind == 2) {
        box = {x - LayoutStep100, y - LayoutStep40, x + LayoutStep100, y};
    } else {
        return;
    }
    canvas.Fill(box, GreyBrush);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int top = box.Top + static_cast<int>(k) * LayoutStep20;
        canvas.Text(Rect{box.Left, top, box.Right, top + LayoutStep20}, lines[k], platform::Align::Centre);
    }
}

// Graphs count from 1, and numbers outside 1 to 8 take the nearest pen, so the ninth and later
// share the last. The array is built on the first call and lives on, which keeps the returned
// reference valid.
const platform::Pen& SingleCurvePen(int graph)
{
    static const std::array<platform::Pen, 8> pens{ThinPens.Yellow, ThinPens.Cyan, ThinPens.Magenta, ThinPens.White,
                                                   ThinPens.Green,  ThinPens.Red,  ThinPens.Silver,  ThinPens.Lavender};
    return pens[std::clamp(graph, 1, 8) - 1];
}

// Graph n has the pen of single curve 2n - 1 here and that of 2n in VerticalCurvePen, so the two
// planes share no colour.
const platform::Pen& HorizontalCurvePen(int graph)
{
    static const std::array<platform::Pen, 4> pens{ThinPens.Yellow, ThinPens.Magenta, ThinPens.Green, ThinPens.Silver};
    return pens[std::clamp(graph, 1, 4) - 1];
}

const platform::Pen& VerticalCurvePen(int graph)
{
    static const std::array<platform::Pen, 4> pens{ThinPens.Cyan, ThinPens.White, ThinPens.Red, ThinPens.Lavender};
    return pens[std::clamp(graph, 1, 4) - 1];
}

// Draws the key to the curve pens, taking its colours from the same functions that supply them.
// Each number is labelled even if only the current graph's box is framed. Style 1 has eight single
// boxes; any other has four pairs, horizontal then vertical, with the label after the second.
void DrawSelectorBoxes(Canvas& canvas, const SelectorStrip& strip)
{
    const int top = strip.Y + LayoutStep50 - LayoutStep4;
    const Rect row{0, top, 0, top + LayoutStep20};
    const auto x = [](double fraction) { return Round(ScreenWidth * fraction); };
    const auto frame = [&](const platform::Pen& pen, int x1, int x2, bool inner, int innerBottom) {
        canvas.Select(pen);
        canvas.Rectangle({x1, top, x2, top + LayoutStep20});
        if (inner) canvas.Rectangle({x1 + LayoutStep2, top + LayoutStep2, x2 - LayoutStep2, innerBottom});
    };
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.SetTransparentText();
    // With a hollow brush the rectangles are outlines only, and the inner one does not cover
    // anything.
    canvas.Select(platform::HollowBrush);
    int labelEnd = 0;
    const auto label = [&](int i, int from, int width) {
        const std::string text = std::string(strip.Label) + Fixed(i, 2, 0);
        canvas.Text(Rect{from, row.Top, from + width, row.Bottom}, text);
        labelEnd = from + width;
    };
    if (strip.Style == 1) {
        for (int i = 1; i <= 8; ++i) {
            // Positions are fractions of the screen width: box 8 runs from 0.67 to 0.68. In the
            // paired layout the fourth pair lies at 0.63 to 0.64 and 0.65 to 0.66.
            const int x1 = x(0.08 * i + 0.03), x2 = x(0.08 * i + 0.04);
            if (strip.All || i == strip.Current)
                frame(SingleCurvePen(i), x1, x2, true, top + LayoutStep20 - LayoutStep4);
            label(i, x2 + LayoutStep2, LayoutStep60 + LayoutStep4);
        }
    } else {
        for (int i = 1; i <= 4; ++i) {
            const int x1 = x(0.15 * i + 0.03), x2 = x(0.15 * i + 0.04);
            if (strip.All || i == strip.Current) {
                frame(HorizontalCurvePen(i), x1, x2, true, top + LayoutStep20 - LayoutStep4);
            }
        }
        for (int i = 1; i <= 4; ++i) {
            const int x1 = x(0.15 * i + 0.05), x2 = x(0.15 * i + 0.06);
            if (strip.All || i == strip.Current)
                frame(VerticalCurvePen(i), x1, x2, true, top + LayoutStep20 - LayoutStep4);
            label(i, x2 + LayoutStep2, LayoutStep60 + LayoutStep10 + LayoutStep2);
        }
    }
    // The loops leave the right edge of the last label in `labelEnd`, so this text follows it in
    // either style.
    const int above = labelEnd + LayoutStep4;
    canvas.Text(Rect{above, row.Top, above + LayoutStep100 - LayoutStep10, row.Bottom}, "and above.");
    // An unsaved graph is not counted as stored; the lower bound in the text below keeps a count
    // of 0 from showing as -1.
    const int stored = strip.Saved ? strip.Count : strip.Count - 1;
    const int from = std::max(strip.X + LayoutStep20 + LayoutStep10, above + LayoutStep100);
    canvas.Text(Rect{from, row.Top, ScreenWidth - LayoutStep10, row.Bottom},
                "No. of graphs stored =" + Fixed(std::max(stored, 0), 3, 0));
}

// Each plane's band runs from its unit to the unit of the next plane, the last one to the end of
// the range. The table counts from 1 and has to be in order along the lattice, as the loop stops
// at the first band beyond the range. For planes at 10, 30 and 60 and a range of 20 to 50, the
// bands are 20 to 30 and 30 to 50.
void DrawRotationPlaneBands(Canvas& canvas, const Model& model, int first, int last, int x0, int y, int width,
                            double rangeLow, double rangeHigh)
{
    const auto& table = model.Tables.RotationPlaneTable;
    const int planes = CountEntries(table);
    if (planes == 0 || !(rangeHigh > rangeLow)) return;
    const Lattice& lattice = model.Lattice;
    const double sFirst = PathLengthBetweenUnits(lattice, 1, first);
    const double sLast = PathLengthBetweenUnits(lattice, 1, last);
    const auto px = [&](double s) { return x0 + Round(width * (s - rangeLow) / (rangeHigh - rangeLow)); };
    for (int i = 1; i <= planes; ++i) {
        double a = PathLengthBetweenUnits(lattice, 1, table[i].UnitIndex);
        double b = i == planes ? rangeHigh : PathLengthBetweenUnits(lattice, 1, table[i + 1].UnitIndex);
        if (b < sFirst) continue;  // ends before the range
        if (a > sLast) break;      // begins beyond it: no band backwards outside the frame
        // A band that begins before the first unit, or ends after the last, is drawn to the edge
        // of the plotted range.
        if (a < sFirst) a = rangeLow;
        if (b > sLast) b = rangeHigh;
        // The colour follows the number in the table, so a plane keeps it when another stretch of
        // the lattice is shown.
        canvas.Fill(Rect{px(a), y - LayoutStep10, px(b), y + LayoutStep10}, i % 2 == 1 ? GreenBrush : SilverBrush);
        if (b >= rangeHigh) break;
    }
}

// The outline is built about the middle between the walls, which need not be the beam axis: walls
// at -20 and 40 give a centre of 10 and a half width of 30. It is closed and in the units of the
// walls. An unknown shape gives no points.
std::vector<Point> ChamberCrossSection(const Walls& horizontal, const Walls& vertical, char shape)
{
    const double x0 = 0.5 * (horizontal.Low + horizontal.High), a = 0.5 * (horizontal.High - horizontal.Low);
    const double z0 = 0.5 * (vertical.Low + vertical.High), b = 0.5 * (vertical.High - vertical.Low);
    std::vector<Point> outline;
    // Walls that are crossed, coincide, or are infinite or NaN enclose nothing to draw.
    if (!(a > 0) || !(b > 0) || !std::isfinite(a + b + x0 + z0)) return outline;
    // Enough pieces that the outline looks round at the size of the largest plot.
    constexpr int Pieces = 96;
    const auto around = [&](auto radius) {
        for (int k = 0; k < Pieces; ++k) {
            const double theta = 2 * std::numbers::pi * k / Pieces;
            const Point r = radius(theta);
            outline.push_back({x0 + r.X, z0 + r.Y});
        }
        // Repeating the first point, instead of computing a full turn, closes the line without a
        // rounding gap.
        outline.push_back(outline.front());
    };
    // The cast is needed because std::toupper is undefined for a negative char other than EOF.
    switch (std::toupper(static_cast<unsigned char>(shape))) {
        case 'E': around([&](double t) { return Point{a * std::cos(t), b * std::sin(t)}; }); break;
        case 'S':
            around([&](double t) {
                const double c = std::cos(t);
                // This is the curve |x/a|³ + |y/b|³ = 1, squarer than an ellipse. At 45° it gives
                // x = 0.707a and y = 0.865b, where the ellipse has 0.707b. The cube root gives the
                // height only, and the sine supplies the side.
                return Point{a * c, b * std::copysign(std::cbrt(1 - std::abs(c * c * c)), std::sin(t))};
            });
            break;
        case 'R': {
            // The corners are quarters of an ellipse a tenth of the chamber's width wide and a tenth of its height
            // high.
            const double rx = 0.1 * a, rz = 0.1 * b;
            constexpr int Quarter = 8;
            // The centres of the four corner arcs, counter-clockwise from the upper right, so that
            // corner c starts at the angle c · 90°. With a = 30 they lie at ±27 and the arcs are 3
            // wide.
            const Point corners[] = {
                {a - rx, b - rz}, {-(a - rx), b - rz}, {-(a - rx), -(b - rz)}, {a - rx, -(b - rz)}};
            for (int c = 0; c < 4; ++c) {
                // Both ends of each quarter are included; the straight sides are the lines between
                // the end of one arc and the start of the next.
                for (int k = 0; k <= Quarter; ++k) {
                    const double t = std::numbers::pi / 2 * (c + double(k) / Quarter);
                    outline.push_back({x0 + corners[c].X + rx * std::cos(t), z0 + corners[c].Y + rz * std::sin(t)});
                }
            }
            outline.push_back(outline.front());
            break;
        }
        default: break;
    }
    return outline;
}

// For plots with their origin in the middle: Left and Base are the centre, and the box reaches
// Width and Height to both sides. Left 300 and Width 100 give 200 to 400. A negative Height gives
// the same box, but the Width has to be positive.
ClipBox SquareBox(const PlotFrame& frame)
{
    return {frame.Left - frame.Width, frame.Base - std::abs(frame.Height), frame.Left + frame.Width,
            frame.Base + std::abs(frame.Height)};
}

// A line that leaves the box and returns comes back as several runs, so that no false line joins
// the exit to the next entry.
std::vector<std::vector<Point>> ClipPolyline(std::span<const Point> points, const ClipBox& box)
{
    std::vector<std::vector<Point>> runs;
    std::vector<Point> run;
    const auto flush = [&] {
        // A moved-from vector has an unspecified content, so the clear below is needed before the
        // run is used again.
        if (run.size() >= 2) runs.push_back(std::move(run));
        run.clear();
    };
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        // Liang and Barsky: the part t0 .. t1 of the segment p + t·d that lies within all four edges.
        const Point p = points[k], q = points[k + 1];
        const double dx = q.X - p.X, dy = q.Y - p.Y;
        double t0 = 0, t1 = 1;
        bool inside = true;
        // `room` is the distance of p inside an edge, negative if it is outside, and `towards` how
        // fast the segment uses it up. For a left edge at 0 and a segment from x = -2 to 6, they
        // are -2 and -8, so the segment enters at t = 0.25.
        for (const auto& [towards, room] : {std::pair{-dx, p.X - box.Left}, std::pair{dx, box.Right - p.X},
                                            std::pair{-dy, p.Y - box.Top}, std::pair{dy, box.Bottom - p.Y}}) {
            // A segment parallel to an edge does not cross it: it is wholly on the right side of
            // it or wholly out.
            if (towards == 0) {
                inside = inside && room >= 0;
            } else if (towards < 0) {
                t0 = std::max(t0, room / towards);
            } else {
                t1 = std::min(t1, room / towards);
            }
        }
        if (!inside || !(t0 <= t1)) {
            flush();
            continue;
        }
        // Only a new run needs its starting point; a segment that continues one starts at the
        // point already stored.
        if (run.empty() || t0 > 0) {
            flush();
            run.push_back({p.X + t0 * dx, p.Y + t0 * dy});
        }
        // An end inside the box is taken as it is, not computed, so the next segment joins it
        // exactly.
        run.push_back(t1 < 1 ? Point{p.X + t1 * dx, p.Y + t1 * dy} : q);
        if (t1 < 1) flush();
    }
    flush();
    return runs;
}

// The points are a closed polygon whose last corner joins the first without being repeated. Each
// pass clips the result of the one before, and a polygon wholly outside comes back empty. A
// concave one may come back as one outline with edges that run along the box.
std::vector<Point> ClipPolygon(std::span<const Point> points, const ClipBox& box)
{
    // Against each edge of the box in turn, keeping the side of the box (Sutherland and Hodgman).
    std::vector<Point> polygon(points.begin(), points.end()), next;
    const auto clipEdge = [&](auto inside, auto cross) {
        next.clear();
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const Point a = polygon[k], b = polygon[(k + 1) % polygon.size()];
            if (inside(a)) next.push_back(a);
            // The crossing is asked for only if a and b lie on different sides of the edge, so the
            // divisor in atX and atY is not zero.
            if (inside(a) != inside(b)) next.push_back(cross(a, b));
        }
        polygon.swap(next);
    };
    const auto atX = [](Point a, Point b, double x) { return Point{x, a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X)}; };
    const auto atY = [](Point a, Point b, double y) { return Point{a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y), y}; };
    clipEdge([&](Point p) { return p.X >= box.Left; }, [&](Point a, Point b) { return atX(a, b, box.Left); });
    clipEdge([&](Point p) { return p.X <= box.Right; }, [&](Point a, Point b) { return atX(a, b, box.Right); });
    clipEdge([&](Point p) { return p.Y >= box.Top; }, [&](Point a, Point b) { return atY(a, b, box.Top); });
    clipEdge([&](Point p) { return p.Y <= box.Bottom; }, [&](Point a, Point b) { return atY(a, b, box.Bottom); });
    return polygon;
}

void DrawClippedPolyline(Canvas& canvas, std::span<const Point> points, const ClipBox& box)
{
    for (const std::vector<Point>& run : ClipPolyline(points, box)) canvas.Polyline(run);
}

// Points that cannot be mapped are left out and their neighbours joined. Without `clip` the
// outline may run beyond the plot.
void DrawApertureCrossSection(Canvas& canvas, const Lattice& lattice, int unit, const PlotFrame& frame,
                              const ClipBox* clip)
{
    std::vector<Point> points;
    for (const Point& p :
         ChamberCrossSection(lattice.ChamberWallsH[unit], lattice.ChamberWallsV[unit], lattice.ApertureShape[unit])) {
        if (const auto at = frame.Map(p.X, p.Y)) points.push_back(*at);
    }
    if (points.size() < 2) return;
    if (clip != nullptr) return DrawClippedPolyline(canvas, points, *clip);
    canvas.Polyline(points);
}

// A wall limits the position only, so it appears as an upright line over the full height of the
// plot. In normalised coordinates the position is divided by √β: with β = 4 a wall at 30 stands at
// 15. Either frame may be null, and that plane is then left out.
void DrawPhaseAperture(Canvas& canvas, const Model& model, int unit, bool normalised, const PlotFrame* left,
                       const PlotFrame* right)
{
    const Lattice& lattice = model.Lattice;
    const auto walls = [&](Plane plane, const PlotFrame& frame) {
        const Walls& w = InPlane(plane, lattice.ChamberWallsH, lattice.ChamberWallsV)[unit];
        const double root = normalised ? std::sqrt(InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ)[unit]) : 1;
        for (const double wall : {w.High / root, w.Low / root}) {
            // Compares the distance from the origin with the upper end alone, so the range is
            // taken to be symmetrical. The negation also drops a NaN wall.
            if (!(std::abs(wall) <= frame.RangeHigh)) continue;
            const auto at = frame.Map(wall, 0);
            if (at) canvas.Line({at->X, frame.Base - frame.Height}, {at->X, frame.Base + frame.Height});
        }
    };
    if (left != nullptr) walls(Plane::Horizontal, *left);
    if (right != nullptr) walls(Plane::Vertical, *right);
}

// Draws a frame of three sides, open to the right, where the bevelled field adjoins it. The texts
// `first` and `second` label the top two of five rows.
void DrawTrackingInfoPanel(Canvas& canvas, int x, int y, std::string_view first, std::string_view second)
{
    const int right = x + LayoutStep100 + LayoutStep40;
    canvas.Select(ThinPens.Silver);
    canvas.MoveTo({double(right), double(y)});
    canvas.LineTo({double(x - LayoutStep4), double(y)});
    canvas.LineTo({double(x - LayoutStep4), double(y + LayoutStep100)});
    canvas.LineTo({double(right), double(y + LayoutStep100)});
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0xffff00));
    canvas.SetTransparentText();
    const std::string_view labels[] = {first, second, "Lattice position", "Unit Name / Type", "Full turns/transits"};
    // The count has to match the number of labels above.
    for (int k = 0; k < 5; ++k) {
        const int top = y + k * LayoutStep20;
        canvas.Text(Rect{x, top, x + LayoutStep100 + LayoutStep40 - LayoutStep4, top + LayoutStep20}, labels[k]);
    }
    DrawBevel(canvas, right - LayoutStep2, y - LayoutStep2, LayoutStep100 + LayoutStep40 + LayoutStep4,
              LayoutStep100 + LayoutStep4, false);
}

// A value that is infinite or NaN becomes blanks of the full width, so the text keeps its place on
// the axis.
std::string AxisNumber(double value, int width, int decimals)
{
    if (!std::isfinite(value)) return std::string(width, ' ');
    return FittedNumber(value, width, decimals);
}

// The numbers are fitted together, not one by one, and only then are the texts of values that are
// not finite replaced by blanks.
std::vector<std::string> AxisNumbers(std::span<const double> values, int width, int decimals, std::span<const int> axes)
{
    std::vector<std::string> texts = FittedNumbersApart(values, width, decimals, axes);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(values[i])) texts[i] = AxisNumber(values[i], width, decimals);
    }
    return texts;
}

}  // namespace kesta::ui
