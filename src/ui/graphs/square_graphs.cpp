#include "ui/graphs/square_graphs.h"

#include <algorithm>

#include "platform/dialog.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/input.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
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

void DrawXYCurve(Canvas& canvas, const XYSeries& series, int first, int last, const Clip& clip, const PlotFrame& frame)
{
    JoinedRuns runs{canvas};
    ForEachXYSegment(series, first, last, clip, frame,
                     [&](int i, platform::Point from, platform::Point to) { runs.Add(i, from, to); });
    runs.Stroke();
}

bool AskParticleViewScales(platform::Window& owner, bool realSpace, PlotRecord& upper, PlotRecord& lower)
{
    using platform::AsFixed;
    using platform::Dialog;
    using platform::Edit;
    if (realSpace) {
        Dialog dialog{"Dialog_43",
                      "SCALING  FOR  APERTURE  PLOT",
                      {Edit{101, "Maximum value on x-axis (horiz.)", AsFixed(upper.RangeHigh, 4), 12, 12},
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
    Dialog dialog{"Dialog_37",
                  "AXES  FOR  GRAPHS",
                  {Edit{101, "Max. value on horiz-axis (left)", AsFixed(upper.RangeHigh, 4), 12, 12},
                   Edit{102, "Max. value on vert-axis (left)", AsFixed(upper.Scale, 4), 12, 12},
                   Edit{103, "Max. value on horiz-axis (right)", AsFixed(lower.RangeHigh, 4), 12, 12},
                   Edit{104, "Max. value on vert-axis (right)", AsFixed(lower.Scale, 4), 12, 12}}};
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
    const auto number = [decimals](double v) { return AxisNumber(v, 8, decimals); };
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
    text(Rect{right - tw, cy + 2 * r, right - r, cy + 4 * r}, number(record.RangeHigh), Align::Right);
    text(Rect{left + r, cy + 2 * r, left + tw, cy + 4 * r}, number(-record.RangeHigh), Align::Left);
    // Up: the scale at the top and bottom, and the name below the top, left of the vertical axis.
    const int top = cy - h;
    text(Rect{cx - tw - r, top, cx - r, top + 2 * r}, number(record.Scale), Align::Right);
    text(Rect{cx - tw - r, top + 2 * r, cx - r, top + 4 * r}, names[1], Align::Right);
    text(Rect{cx - tw - r, cy + h - 2 * r, cx - r, cy + h}, number(-record.Scale), Align::Right);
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

void DrawPlaneCurves(platform::Canvas& canvas, const SquareLayout& layout, const TGraphWindow& window,
                     const ShownGraph& graph, PlaneSeries series)
{
    const Clip clip{graph.Graph->ClipFirst, graph.Graph->ClipLast};
    canvas.Select(GraphCurvePen(layout, graph.Number));
    if (window.PlotFlag(1) && window.PlotFlag(6)) {
        DrawXYCurve(canvas, series(*graph.Graph, Plane::Horizontal), window.FirstUnit, window.LastUnit, clip,
                    layout.LeftFrame(window.Upper));
    }
    if (window.PlotFlag(2) && window.PlotFlag(7)) {
        DrawXYCurve(canvas, series(*graph.Graph, Plane::Vertical), window.FirstUnit, window.LastUnit, clip,
                    layout.RightFrame(window.Lower));
    }
}

}  // namespace kesta::ui
