#include "ui/graphs/square_graphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/dialog.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/input.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Point;
using platform::Rect;

PlotFrame SquareLayout::LeftFrame(const PlotRecord& r) const
{
    return {double(LeftX), double(Half), double(CentreY), double(Half), 0, r.RangeHigh, r.Scale};
}

PlotFrame SquareLayout::RightFrame(const PlotRecord& r) const
{
    return {double(RightX), double(Half), double(CentreY), double(Half), 0, r.RangeHigh, r.Scale};
}

SquareLayout ScreenSquareLayout()
{
    SquareLayout l;
    l.LeftX = Layout.LeftSquareX;
    l.RightX = Layout.RightSquareX;
    l.CentreY = Layout.UpperBaseY;
    l.Half = Layout.SquareHalfSize;
    l.TextWidth = LayoutStep100;
    l.Step = LayoutStep10;
    l.LabelFont = ScreenFont2;
    l.TitleFont = ScreenFont5;
    l.GridPen = ThinPens.Silver;
    l.AxisPen = WidePens.White;
    l.TextColour = Rgb(0xffffff);
    return l;
}

SquareLayout PrintedSquareLayout(const PrinterMetrics& m, bool monochrome)
{
    SquareLayout l;
    l.Printed = true;
    l.Monochrome = monochrome;
    l.LeftX = m.PlotMetrics[5];
    l.RightX = m.PlotMetrics[7];
    l.CentreY = m.PlotMetrics[2];
    l.Half = m.PlotMetrics[9];
    l.TextWidth = 2 * m.Step10;
    l.Step = m.Step100;
    l.LabelFont = m.TableFont;
    l.TitleFont = m.LargeFont;
    l.GridPen = ThinPens.Black;
    l.AxisPen = m.GraphPens[0];
    l.TextColour = Rgb(0x000000);
    l.PrinterPens = m.GraphPens;
    return l;
}

platform::Pen GraphCurvePen(const SquareLayout& layout, int number)
{
    if (!layout.Printed) return SingleCurvePen(number);
    if (layout.Monochrome) return layout.PrinterPens[0];
    static constexpr int printed[] = {1, 4, 7, 5, 2, 8, 3, 0};
    return layout.PrinterPens[printed[std::clamp(number, 1, 8) - 1]];
}

namespace {

/// The distance of p from the chord from a to b.
double FromChord(Point p, Point a, Point b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy);
}

/// The points inside a unit between two of its points, each with its fraction, mapped point and turn.
struct InsideSampler {
    const XYSeries& Series;
    int I;
    const PlotFrame& Frame;
    double Tolerance;
    double Stretch;  ///< the frame's units per unit of value, the larger of its two axes
    std::vector<Point>& Points;

    struct Sample {
        double T;
        Point At;
        XYInside Inside;
    };

    std::optional<Sample> At(double t) const
    {
        const auto inside = Series.Inside(I, t);
        if (!inside) return std::nullopt;
        const auto p = Frame.Map(inside->Value.X, inside->Value.Y);
        if (!p) return std::nullopt;
        return Sample{t, *p, *inside};
    }

    /// Whether the piece from a to b, whose middle is m, may be drawn as a chord. A curve that turns by Δ about a
    /// centre at the distance r leaves its chord by r(1 − cos(Δ/2)), which the motion about the origin of normalised
    /// coordinates bounds; a piece that turns by no more than π/8 bulges once, where its middle shows how far. The
    /// middle alone could miss a turn that runs within a small part of the piece, as near a narrow waist.
    bool Straight(const Sample& a, const Sample& m, const Sample& b) const
    {
        const double turn = std::abs(b.Inside.Turn - a.Inside.Turn);
        if (!(turn <= std::numbers::pi / 8)) return false;
        const double radius = Stretch * std::max(std::hypot(a.Inside.Value.X, a.Inside.Value.Y),
                                                 std::hypot(b.Inside.Value.X, b.Inside.Value.Y));
        if (radius * (1 - std::cos(turn / 2)) > Tolerance) return false;
        return FromChord(m.At, a.At, b.At) <= Tolerance;
    }

    /// The points after a up to b, b included.
    void Refine(const Sample& a, const Sample& b, int depth)
    {
        // 2¹² pieces at most: a unit that turns round many times is still drawn with a bounded number.
        const auto m = depth < 12 ? At((a.T + b.T) / 2) : std::nullopt;
        if (m && !Straight(a, *m, b)) {
            Refine(a, *m, depth + 1);
            Refine(*m, b, depth + 1);
            return;
        }
        Points.push_back(b.At);
    }
};

}  // namespace

std::vector<Point> XYSegmentPoints(const XYSeries& series, int i, const PlotFrame& frame, double tolerance)
{
    const auto a = series.At(i), b = series.At(i + 1);
    if (!a || !b) return {};
    const auto from = frame.Map(a->X, a->Y), to = frame.Map(b->X, b->Y);
    if (!from || !to) return {};
    std::vector<Point> points{*from};
    const double stretch =
        std::max(std::abs(frame.Width / (frame.RangeHigh - frame.RangeLow)), std::abs(frame.Height / frame.Scale));
    const InsideCourse course = series.Course ? series.Course(i) : InsideCourse::Unknown;
    bool straight = course == InsideCourse::Straight;
    if (course == InsideCourse::ArcAboutOrigin) {
        // An arc of radius r over a chord c leaves it by r − √(r² − c²/4), which the frame stretches no more than
        // its larger scale does.
        const double r = std::max(std::hypot(a->X, a->Y), std::hypot(b->X, b->Y)),
                     c = std::hypot(b->X - a->X, b->Y - a->Y);
        const double bulge = c >= 2 * r ? r : r - std::sqrt(r * r - c * c / 4);
        straight = stretch * bulge <= tolerance;
    }
    if (series.Inside && !straight) {
        InsideSampler sampler{series, i, frame, tolerance, std::isfinite(stretch) ? stretch : 0, points};
        const auto entry = sampler.At(0), exit = sampler.At(1);
        if (entry && exit) {
            // Behind the entry face's lens and before the exit face's, which move the angle at once.
            if (entry->At != *from) points.push_back(entry->At);
            sampler.Refine(*entry, *exit, 0);
        }
    }
    if (points.back() != *to || points.size() == 1) points.push_back(*to);
    return points;
}

CurveLines XYCurveLines(const XYSeries& series, int first, int last, const Clip& clip, const PlotFrame& frame,
                        double tolerance)
{
    CurveLines lines;
    std::vector<Point> run;
    int next = -1;
    for (int i = first; i <= last; ++i) {
        if (!clip.Holds(i)) continue;
        const std::vector<Point> points = XYSegmentPoints(series, i, frame, tolerance);
        if (points.empty()) continue;
        if (i != next) {
            if (run.size() >= 2) lines.push_back(std::move(run));
            run.clear();
            run.push_back(points.front());
        }
        run.insert(run.end(), points.begin() + 1, points.end());
        next = i + 1;
    }
    if (run.size() >= 2) lines.push_back(std::move(run));
    return lines;
}

void DrawXYCurve(Canvas& canvas, const XYSeries& series, int first, int last, const Clip& clip, const PlotFrame& frame,
                 double tolerance)
{
    for (const auto& line : XYCurveLines(series, first, last, clip, frame, tolerance)) canvas.Polyline(line);
}

bool AskParticleViewScales(platform::Window& owner, bool realSpace, PlotRecord& upper, PlotRecord& lower)
{
    using platform::Dialog;
    using platform::Edit;
    if (realSpace) {
        Dialog dialog{"SCALING  FOR  APERTURE  PLOT",
                      {Edit{101, "Maximum value on x-axis (horiz.)", platform::AsFixed(upper.RangeHigh, 4), 12, 12},
                       platform::Note{"[vertical-scale is automatically adjusted.]"}}};
        const auto scale = AskUntilValid(owner, dialog, [](Input& in) {
            const double x = in.Real("scale", 101);
            in.RequirePositive("Scale", x);
            return x;
        });
        if (!scale) return false;
        upper.RangeHigh = lower.RangeHigh = *scale;
        return true;
    }
    Dialog dialog{"AXES  FOR  GRAPHS",
                  {Edit{101, "Max. value on horiz-axis (left)", platform::AsFixed(upper.RangeHigh, 4), 12, 12},
                   Edit{102, "Max. value on vert-axis (left)", platform::AsFixed(upper.Scale, 4), 12, 12},
                   Edit{103, "Max. value on horiz-axis (right)", platform::AsFixed(lower.RangeHigh, 4), 12, 12},
                   Edit{104, "Max. value on vert-axis (right)", platform::AsFixed(lower.Scale, 4), 12, 12}}};
    const auto scales = AskUntilValid(owner, dialog, [](Input& in) {
        const auto values = in.Reals("scale", 101, 102, 103, 104);
        in.RequirePositive("Scale", values[0], values[1], values[2], values[3]);
        return values;
    });
    if (!scales) return false;
    upper = PlotRecord{0, (*scales)[0], (*scales)[1]};
    lower = PlotRecord{0, (*scales)[2], (*scales)[3]};
    return true;
}

void DrawSquareAxisTexts(Canvas& canvas, const SquareLayout& l, int cx, int cy, int h, const PlotRecord& record,
                         const std::array<std::string_view, 2>& names, int decimals)
{
    const int r = l.Step, tw = l.TextWidth;
    // The four numbers of a plot with the same decimals, as many as all of them fit in 8 characters.
    const std::vector<std::string> numbers = AxisNumbers(
        std::array{record.RangeHigh, -record.RangeHigh, record.Scale, -record.Scale}, 8, decimals, AcrossThenUp);
    canvas.Select(l.LabelFont);
    canvas.SetTextColor(l.TextColour);
    canvas.SetTransparentText();
    const int left = cx - h, right = cx + h;
    // Each on a cleared background, so that neither grid nor curve runs through it.
    const platform::Brush background = l.Printed ? WhiteBrush : NavyBrush;
    const auto text = [&](const Rect& box, std::string_view t, Align align) {
        DrawClearedText(canvas, box, t, align, background);
    };
    // Across: the name above the right end of the axis, the range's ends below it.
    text(Rect{right - tw, cy - 5 * r, right - r, cy - 2 * r}, names[0], Align::Right);
    text(Rect{right - tw, cy + 2 * r, right - r, cy + 4 * r}, numbers[0], Align::Right);
    text(Rect{left + r, cy + 2 * r, left + tw, cy + 4 * r}, numbers[1], Align::Left);
    // Up: the scale at the top and bottom, and the name below the top, left of the vertical axis.
    const int top = cy - h;
    text(Rect{cx - tw - r, top, cx - r, top + 2 * r}, numbers[2], Align::Right);
    text(Rect{cx - tw - r, top + 2 * r, cx - r, top + 4 * r}, names[1], Align::Right);
    text(Rect{cx - tw - r, cy + h - 2 * r, cx - r, cy + h}, numbers[3], Align::Right);
}

namespace {

void DrawFigure(Canvas& canvas, const SquareLayout& l, const SquareFigure& figure, TGraphWindow& window,
                const SquareCurves& curves, const std::function<void()>& over)
{
    const int h = l.Half;
    const int decimals = l.Printed ? 4 : figure.ScreenDecimals;
    const auto grid = [&](int cx) {
        DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {cx, l.CentreY, h, h, h, h, 10, 10});
    };
    if (figure.LeftShown) grid(l.LeftX);
    if (figure.RightShown) grid(l.RightX);
    if (!l.Printed && figure.SelectorShown) {
        DrawSelectorBoxes(canvas, {.All = window.AllGraphs(),
                                   .Saved = window.GraphSaved,
                                   .Label = figure.SelectorLabel,
                                   .Style = 1,
                                   .Y = GraphButtonBarTop(),
                                   .Current = window.CurrentGraph(),
                                   .Count = window.GraphCount(),
                                   .X = Layout.RightSquareX});
    }
    if (!l.Printed) {
        const int above = l.CentreY - h - LayoutStep20;
        if (figure.LeftShown && !figure.LeftLegend.empty()) {
            DrawCaptionBox(canvas, figure.LeftLegend, l.LeftX, above, 2);
        }
        if (figure.RightShown && !figure.RightLegend.empty()) {
            DrawCaptionBox(canvas, figure.RightLegend, l.RightX, above, 2);
        }
    }
    for (const ShownGraph& graph : window.ShownGraphs()) curves(graph);
    if (over) over();
    // The texts of the axes over the curves.
    if (figure.LeftShown)
        DrawSquareAxisTexts(canvas, l, l.LeftX, l.CentreY, h, window.Upper, figure.LeftNames, decimals);
    if (figure.RightShown) {
        DrawSquareAxisTexts(canvas, l, l.RightX, l.CentreY, h, window.Lower, figure.RightNames, decimals);
    }
    if (!figure.Note.empty()) {
        // Under the right plot, ending with it: grey on the screen, as the distance plots' note.
        const int r = l.Step, top = l.CentreY + h + r;
        canvas.Select(l.LabelFont);
        canvas.SetTextColor(l.Printed ? l.TextColour : platform::Rgb(0xc0c0c0));
        canvas.SetTransparentText();
        canvas.Text(Rect{l.RightX + h - 5 * l.TextWidth, top, l.RightX + h, top + 2 * r}, figure.Note, Align::Right);
    }
}

}  // namespace

void PaintSquareFigure(Canvas& canvas, TGraphWindow& window, const SquareFigure& figure, const SquareCurves& curves,
                       const std::function<void()>& over)
{
    canvas.Fill(canvas.Bounds(), NavyBrush);
    DrawFigure(canvas, ScreenSquareLayout(), figure, window, curves, over);
}

void PrintSquareFigure(Canvas& page, const PrinterMetrics& metrics, TGraphWindow& window, const SquareFigure& figure,
                       const SquareCurves& curves, const std::function<void()>& over)
{
    const SquareLayout l = PrintedSquareLayout(metrics, false);
    const int p = metrics.Step100, w = metrics.PlotMetrics[9];
    page.Select(l.TitleFont);
    page.SetTextColor(l.TextColour);
    page.SetTransparentText();
    const int top = l.CentreY - l.Half - 4 * p;
    if (figure.LeftShown) page.Text(Rect{l.LeftX - w, top, l.LeftX + w, top + 3 * p}, figure.LeftTitle, Align::Centre);
    if (figure.RightShown) {
        page.Text(Rect{l.RightX - w, top, l.RightX + w, top + 3 * p}, figure.RightTitle, Align::Centre);
    }
    DrawFigure(page, l, figure, window, curves, over);
}

std::vector<std::array<CurveLines, 2>> PlaneCurveLines(const SquareLayout& layout, const TGraphWindow& window,
                                                       const std::vector<ShownGraph>& graphs, PlaneSeries series)
{
    // Half a device pixel: the page's pixels are its units, and the screen's window may be drawn up to twice the
    // size of its units.
    const double tolerance = layout.Printed ? 0.5 : 0.25;
    const bool shown[] = {window.PlotFlag(1) && window.PlotFlag(6), window.PlotFlag(2) && window.PlotFlag(7)};
    const PlotFrame frames[] = {layout.LeftFrame(window.Upper), layout.RightFrame(window.Lower)};
    // Each curve on a thread of its own: one graph's two curves stay on the calling thread.
    constexpr int CurvesPerThread = 2;
    return FindGraphCurves<2>(graphs, CurvesPerThread, [&](const StoredGraph& g, int plane) {
        if (!shown[plane]) return CurveLines{};
        return XYCurveLines(series(g, plane == 0 ? Plane::Horizontal : Plane::Vertical), window.FirstUnit,
                            window.LastUnit, Clip{g.ClipFirst, g.ClipLast}, frames[plane], tolerance);
    });
}

void StrokePlaneCurves(platform::Canvas& canvas, const SquareLayout& layout, const ShownGraph& graph,
                       const std::array<CurveLines, 2>& lines)
{
    canvas.Select(GraphCurvePen(layout, graph.Number));
    for (const CurveLines& plane : lines) {
        for (const auto& line : plane) canvas.Polyline(line);
    }
}

void DrawPlaneCurves(platform::Canvas& canvas, const SquareLayout& layout, const TGraphWindow& window,
                     const ShownGraph& graph, PlaneSeries series)
{
    StrokePlaneCurves(canvas, layout, graph, PlaneCurveLines(layout, window, {graph}, series).front());
}

}  // namespace kesta::ui
