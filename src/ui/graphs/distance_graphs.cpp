/*
 * Draws a pair of plots along the distance, one for each plane, with the lattice sketched along
 * their base lines, on the screen and on paper. A DistanceFigure says what to show and a
 * DistanceLayout says where and with which pens, so that one routine, DrawFigure, serves both
 * outputs. TDistanceGraphWindow gets the figure from Describe, builds a layout and passes its
 * DrawCurves as a callback, which DrawFigure runs once for each shown graph, after the background
 * and before the distance labels. Ranges, scales and plot flags stay in the window and are read
 * from there.
 */
#include "ui/graphs/distance_graphs.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/graphs/graph_series.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Rect;

namespace {

void TextIn(Canvas& canvas, int left, int top, int right, int bottom, std::string_view text, Align align)
{
    canvas.Text(Rect{left, top, right, bottom}, text, align);
}

/// A text inside a plot, over the curves, on a cleared background.
void ClearedTextIn(Canvas& canvas, const platform::Brush& background, int left, int top, int right, int bottom,
                   std::string_view text, Align align)
{
    DrawClearedText(canvas, Rect{left, top, right, bottom}, text, align, background);
}

}  // namespace

TwissCurves MakeTwissCurves(const StoredGraph& graph)
{
    // The values are positional, so their order must stay in step with TwissCurves: Beta in both
    // planes, then D in both, horizontal first.
    return {TwissSeries(graph, Plane::Horizontal, &PlaneFunctions::Beta),
            TwissSeries(graph, Plane::Vertical, &PlaneFunctions::Beta),
            TwissSeries(graph, Plane::Horizontal, &PlaneFunctions::D),
            TwissSeries(graph, Plane::Vertical, &PlaneFunctions::D)};
}

// Works on its own copy and clears only the monitors and correctors of the other plane; the
// remaining kinds pass through to both sketches.
ShownUnitKinds PlaneSketchKinds(ShownUnitKinds shown, Plane plane)
{
    if (plane == Plane::Horizontal) {
        shown.VMonitors = shown.VCorrectors = false;
    } else {
        shown.HMonitors = shown.HCorrectors = false;
    }
    return shown;
}

void DistanceFigure::SketchOwnPlane(const ShownUnitKinds& shown)
{
    UpperKinds = PlaneSketchKinds(shown, Plane::Horizontal);
    LowerKinds = PlaneSketchKinds(shown, Plane::Vertical);
}

PlotFrame DistanceLayout::UpperFrame(const PlotRecord& record) const
{
    // WidenRange gets copies, so the window's record keeps the range as it was set, and the
    // distance labels print the ends of that record.
    double low = record.RangeLow, high = record.RangeHigh;
    WidenRange(low, high);
    return {double(Left), double(Width), double(UpperBase), double(UpperHeight), low, high, record.Scale};
}

PlotFrame DistanceLayout::LowerFrame(const PlotRecord& record) const
{
    double low = record.RangeLow, high = record.RangeHigh;
    WidenRange(low, high);
    return {double(Left), double(Width), double(LowerBase), double(LowerHeight), low, high, record.Scale};
}

DistanceLayout ScreenDistanceLayout(bool twissLayout, int width)
{
    DistanceLayout l;
    l.Left = Layout.PlotLeftX;
    // Only a window wider than ScreenWidth stretches the plots: 80 pixels more give 80 pixels more
    // plot, while a narrower window keeps PlotWidth.
    l.Width = Layout.PlotWidth + std::max(0, width - ScreenWidth);
    l.UpperFromZero = twissLayout;
    // The base is the zero line and the height is the reach from it. With twissLayout the zero
    // line lies at the foot and the height covers the whole plot; otherwise it lies in the middle.
    // A half height of 80 gives 160 above the base in the first case, and 80 on either side of it
    // in the second.
    l.UpperBase = twissLayout ? Layout.UpperBaseY : Layout.UpperCentreY;
    l.UpperHeight = twissLayout ? 2 * Layout.PlotHalfHeight : Layout.PlotHalfHeight;
    l.LowerBase = Layout.LowerCentreY;
    l.LowerHeight = Layout.PlotHalfHeight;
    l.TextWidth = LayoutStep100;
    l.Step = LayoutStep10;
    l.SymbolHeight = LayoutStep20;
    l.LabelFont = ScreenFont2;
    l.TitleFont = ScreenFont5;
    l.GridPen = ThinPens.Silver;
    l.AxisPen = WidePens.White;
    l.BarPen = WidePens.White;
    l.BarBrush = WhiteBrush;
    l.TextColour = Rgb(0xffffff);
    return l;
}

DistanceLayout PrintedDistanceLayout(const PrinterMetrics& m, bool twissLayout, bool monochrome)
{
    DistanceLayout l;
    l.Printed = true;
    l.Monochrome = monochrome;
    // Bases and heights must mean the same as in ScreenDistanceLayout, because DrawFigure uses
    // both layouts with the same arithmetic.
    const int p = m.Step100, h = m.PlotMetrics[10];
    l.Left = m.PlotMetrics[4];
    l.Width = m.PlotMetrics[8];
    l.UpperFromZero = twissLayout;
    l.UpperBase = twissLayout ? m.PlotMetrics[2] : m.PlotMetrics[1];
    l.UpperHeight = twissLayout ? 2 * h : h;
    l.LowerBase = m.PlotMetrics[3];
    l.LowerHeight = h;
    l.TextWidth = m.Step10;
    l.Step = p;
    l.SymbolHeight = p;
    l.DashUnit = p;
    l.PageStep10 = m.Step10;
    l.LabelFont = m.TableFont;
    l.TitleFont = m.LargeFont;
    l.GridPen = ThinPens.Black;
    l.AxisPen = m.GraphPens[0];
    l.BarPen = m.GraphPens[0];
    l.BarBrush = BlackBrush;
    l.TextColour = Rgb(0x000000);
    // The screen layout does not set these pens, so code that reads them has to test Printed
    // first, as GraphCurvePen does.
    l.PrinterPens = m.GraphPens;
    return l;
}

platform::Pen GraphCurvePen(const DistanceLayout& layout, int number)
{
    if (!layout.Printed) return SingleCurvePen(number);
    if (layout.Monochrome) return layout.PrinterPens[0];
    // Blue, red, green, magenta, orange, cyan, grey, then black, as the EPS files have them.
    static constexpr int printed[] = {1, 4, 7, 5, 2, 8, 3, 0};
    // Numbers are clamped to 1 to 8 before the lookup: graph 3 reads entry 2 and gets pen 7, and
    // graph 12 counts as 8 and gets pen 0.
    return layout.PrinterPens[printed[std::clamp(number, 1, 8) - 1]];
}

void DrawDistancePlaneCurves(platform::Canvas& canvas, const DistanceLayout& layout, const TGraphWindow& window,
                             const DistanceAxis& axis, const ShownGraph& graph, DistancePlaneSeries series)
{
    const Clip clip{graph.Graph->ClipFirst, graph.Graph->ClipLast};
    // One pen serves both planes of a graph; the plot a curve stands in tells its plane.
    canvas.Select(GraphCurvePen(layout, graph.Number));
    // A window should derive UpperShown and LowerShown from the same flags, or curves and grids
    // would disagree about which plots are there.
    if (window.PlotFlag(1) && window.PlotFlag(4)) {
        DrawDistanceCurve(canvas, axis, series(*graph.Graph, Plane::Horizontal), clip, layout.UpperFrame(window.Upper));
    }
    if (window.PlotFlag(2) && window.PlotFlag(5)) {
        DrawDistanceCurve(canvas, axis, series(*graph.Graph, Plane::Vertical), clip, layout.LowerFrame(window.Lower));
    }
}

namespace {

void DrawFigure(Canvas& canvas, const DistanceLayout& l, const DistanceFigure& figure, TGraphWindow& window,
                const Model& model, const DistanceCurves& curves)
{
    // A plot that starts from zero has nothing below its base, so its grid gets no rows there.
    const int upperBelow = l.UpperFromZero ? 0 : l.UpperHeight;
    if (figure.RotationBands && !l.Printed) {
        for (const auto& [shown, y] :
             {std::pair{figure.UpperShown, l.UpperBase}, std::pair{figure.LowerShown, l.LowerBase}}) {
            if (!shown) continue;
            // The bands go on first so that grid and curves lie over them. Both plots take the
            // upper record's range, as they share one distance axis.
            DrawRotationPlaneBands(canvas, model, window.FirstUnit, window.LastUnit, l.Left, y, l.Width,
                                   window.Upper.RangeLow, window.Upper.RangeHigh);
        }
    }
    if (figure.UpperShown) {
        DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false,
                      {l.Left, l.UpperBase, 0, l.Width, upperBelow, l.UpperHeight, 10, 4});
    }
    if (figure.LowerShown) {
        DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false,
                      {l.Left, l.LowerBase, 0, l.Width, l.LowerHeight, l.LowerHeight, 10, 4});
    }

    canvas.Select(l.LabelFont);
    canvas.SetTextColor(l.TextColour);
    canvas.SetTransparentText();
    const int r = l.Step, tw = l.TextWidth, right = l.Left + l.Width;
    // The distance at both ends of each plot, and the name of the axis above its right end. Those inside a plot
    // are written after the curves, on a cleared background, so that no curve runs through them.
    const platform::Brush background = l.Printed ? WhiteBrush : NavyBrush;
    // Here titleBottom is the lower edge of the axis name, three steps high, and valuesTop the
    // upper edge of the end values, two steps high, so the callers place the two separately.
    const auto distances = [&](int titleBottom, int valuesTop, const PlotRecord& record) {
        ClearedTextIn(canvas, background, right - tw, titleBottom - 3 * r, right, titleBottom, "Dist. [m]",
                      Align::Right);
        const auto within = [&](int base, int below, int above) {
            // The strip of values counts as inside once it overlaps the height of a plot; touching
            // its edge is not enough. With base 300, a reach of 100 both ways and r = 10, values
            // at 390 are inside and values at 400 are not.
            return valuesTop < base + below && valuesTop + 2 * r > base - above;
        };
        // Both plots are tested, because values written under the upper plot can fall on the top
        // of the lower one.
        const bool inside = within(l.UpperBase, l.UpperFromZero ? 0 : l.UpperHeight, l.UpperHeight) ||
                            within(l.LowerBase, l.LowerHeight, l.LowerHeight);
        const auto text = [&](int a, int b, std::string_view t, Align align) {
            if (inside) return ClearedTextIn(canvas, background, a, valuesTop, b, valuesTop + 2 * r, t, align);
            TextIn(canvas, a, valuesTop, b, valuesTop + 2 * r, t, align);
        };
        const std::vector<std::string> ends = AxisNumbers(std::array{record.RangeLow, record.RangeHigh});
        text(right - tw, right, ends[1], Align::Right);
        text(l.Left, l.Left + tw, ends[0], Align::Left);
    };
    // The scale labels end one step left of the plot and are right-aligned, so their width does
    // not matter up to tw.
    const int labelLeft = l.Left - tw - r, labelRight = l.Left - r;
    const auto scaleText = [&](int top, int bottom, std::string_view text) {
        TextIn(canvas, labelLeft, top, labelRight, bottom, text, Align::Right);
    };
    if (figure.UpperShown) {
        // A signed upper plot has its distances along its foot, clear of the curves and the sketch.
        const int top = l.UpperBase - l.UpperHeight;
        scaleText(top + 2 * r, top + 4 * r, figure.UpperTexts[0]);
        scaleText(top, top + 2 * r, figure.UpperTexts[1]);
        // The third text changes its place with the layout, so the figure has to supply the value
        // that belongs there: the one half way up for a plot from zero, the one at the foot for a
        // signed plot. With base 300, height 160 and r = 10, the first is centred on 220.
        if (l.UpperFromZero) {
            scaleText(l.UpperBase - l.UpperHeight / 2 - r, l.UpperBase - l.UpperHeight / 2 + r, figure.UpperTexts[2]);
        } else {
            scaleText(l.UpperBase + l.UpperHeight - 2 * r, l.UpperBase + l.UpperHeight, figure.UpperTexts[2]);
        }
        scaleText(l.UpperBase, l.UpperBase + 2 * r, "0");
    }
    if (figure.LowerShown) {
        const int top = l.LowerBase - l.LowerHeight;
        scaleText(top + 2 * r, top + 5 * r, figure.LowerTexts[0]);
        scaleText(top, top + 2 * r, figure.LowerTexts[1]);
        scaleText(l.LowerBase + l.LowerHeight - 2 * r, l.LowerBase + l.LowerHeight, figure.LowerTexts[2]);
        scaleText(l.LowerBase, l.LowerBase + 2 * r, "0");
    }

    // Selectors and legends belong to the screen; on paper PrintDistanceFigure writes titles
    // instead.
    if (!l.Printed) {
        DrawSelectorBoxes(canvas, {.All = window.AllGraphs(),
                                   .Saved = window.GraphSaved,
                                   .Label = figure.SelectorLabel,
                                   .Style = figure.SelectorStyle,
                                   .Y = GraphButtonBarTop(),
                                   .Current = window.CurrentGraph(),
                                   .Count = window.GraphCount(),
                                   .X = Layout.RightSquareX});
        for (const DistanceFigure::Legend& legend : figure.Legends) {
            DrawCaptionBox(canvas, legend.Lines, Layout.PlotLeftX, legend.Y, 1);
        }
    }
    if (!figure.Note.empty()) {
        // Below the lowest plot, right-aligned to its right end.
        canvas.Select(l.LabelFont);
        canvas.SetTextColor(l.Printed ? l.TextColour : Rgb(0xc0c0c0));
        // On paper below the lowest plot; on the screen inside its foot, above the bar of buttons.
        const int bottom = figure.LowerShown ? l.LowerBase + l.LowerHeight : l.UpperBase + l.UpperHeight;
        const int width = l.Printed ? 5 * l.PageStep10 : LayoutStep500;
        // On paper the distance values of a signed upper plot end four steps below its foot, so
        // the note starts there to stay clear of them.
        const int top = l.Printed ? bottom + 4 * r : bottom - LayoutStep20 - LayoutStep4;
        TextIn(canvas, right - width, top, right - (l.Printed ? 0 : LayoutStep10),
               top + (l.Printed ? 2 * r : LayoutStep20), figure.Note, Align::Right);
        canvas.SetTextColor(l.TextColour);
    }

    // The lattice bars, the walls and the curves of both plots use this one axis. It starts at the
    // upper record's RangeLow, so Upper and Lower have to hold the same range.
    const DistanceAxis axis = MakeDistanceAxis(model.Lattice, window.FirstUnit, window.LastUnit, window.Upper.RangeLow);
    BarStyle bar{l.BarPen, l.BarBrush, std::nullopt};
    // OddTurns stays empty unless the figure asks for shading; the grey pen for paper keeps the
    // width of the bar's own pen.
    if (figure.ShadeTurns)
        bar.OddTurns =
            std::pair{l.Printed ? platform::Pen{Rgb(0xc0c0c0), l.BarPen.Width} : WidePens.Silver, SilverBrush};
    if (figure.UpperShown) {
        DrawLatticeBar(canvas, model.Lattice, axis, l.UpperFrame(window.Upper), l.UpperBase, l.SymbolHeight,
                       figure.UpperKinds, bar);
    }
    if (figure.LowerShown) {
        DrawLatticeBar(canvas, model.Lattice, axis, l.LowerFrame(window.Lower), l.LowerBase, l.SymbolHeight,
                       figure.LowerKinds, bar);
    }

    if (figure.Walls) {
        canvas.Select(l.Printed ? l.PrinterPens[0] : WidePens.Cyan);
        // Entries 0 and 1 belong to the horizontal plot, 2 and 3 to the vertical one.
        const auto steps = WallSteps(model.Lattice, axis);
        for (int k = 0; k < 4; ++k) {
            const bool horizontal = k < 2;
            if (!(horizontal ? figure.UpperShown : figure.LowerShown)) continue;
            const PlotFrame frame = horizontal ? l.UpperFrame(window.Upper) : l.LowerFrame(window.Lower);
            std::vector<platform::Point> points;
            for (const platform::Point& corner : steps[k]) {
                // A corner for which Map gives no point is left out, and the polyline then joins
                // its neighbours directly.
                if (const auto p = frame.Map(corner.X, corner.Y)) points.push_back(*p);
            }
            canvas.Polyline(points);
        }
    }

    const auto graphs = window.ShownGraphs();
    if (l.Printed && figure.PrintedPlaneLegend) {
        // "Horizontal" and "Vertical" with a sample of each line, below the lowest plot, across the page.
        const int p = l.Step, p10 = l.PageStep10;
        const int y = figure.LowerShown ? l.LowerBase + l.LowerHeight : l.UpperBase + 4 * p;
        TextIn(canvas, 3 * p10, y, 5 * p10, y + 3 * p, "Horizontal", Align::Centre);
        TextIn(canvas, 7 * p10, y, 9 * p10, y + 3 * p, "Vertical", Align::Centre);
        const auto sample = [&](const platform::Pen& pen, int x1, int x2, int yy) {
            canvas.Select(pen);
            canvas.Line({double(x1), double(yy)}, {double(x2), double(yy)});
        };
        if (l.Monochrome) {
            sample(l.PrinterPens[0], 5 * p10, 6 * p10, y + p);
            // With a single pen the planes differ by line style: solid for horizontal, five dashes
            // for vertical. Each dash and each gap is one step long, so k = 1 covers steps 1 to 2
            // and k = 5 covers steps 9 to 10.
            for (int k = 1; k <= 5; ++k)
                sample(l.PrinterPens[0], 9 * p10 + (2 * k - 1) * p, 9 * p10 + 2 * k * p, y + p);
        } else {
            // In colour each graph has one pen for each plane: graph 2 shows pens 8 and 5, two
            // steps below y. The tables have four entries, so higher numbers must not reach them.
            // The loop stops at the first number above 4, and a smaller one after it would get no
            // sample.
            static constexpr int horizontal[] = {1, 8, 2, 3}, vertical[] = {4, 5, 7, 0};
            for (const ShownGraph& g : graphs) {
                if (g.Number > 4) break;
                sample(l.PrinterPens[horizontal[g.Number - 1]], 5 * p10, 6 * p10, y + g.Number * p);
                sample(l.PrinterPens[vertical[g.Number - 1]], 9 * p10, 10 * p10, y + g.Number * p);
            }
        }
    }
    // The curves get the same axis as the bars, so that they line up with the lattice symbols.
    // They are drawn before the distances, whose cleared background has to cover them.
    for (const ShownGraph& graph : graphs) curves(axis, graph);

    // The callback may have selected other fonts or colours, so the text state is set again before
    // the last labels.
    canvas.Select(l.LabelFont);
    canvas.SetTextColor(l.TextColour);
    canvas.SetTransparentText();
    if (figure.UpperShown) {
        // A signed upper plot has its distances along its foot, clear of the curves and the sketch.
        const int foot = l.UpperFromZero ? l.UpperBase : l.UpperBase + l.UpperHeight;
        // The name stands inside the plot and the values below it. With the foot at 400 and r =
        // 10, the name takes 350 to 380 and the values 420 to 440.
        distances(foot - 2 * r, foot + 2 * r, window.Upper);
    }
    if (figure.LowerShown) {
        // The lower plot is signed and the button bar leaves no room below it: its distances stand inside its foot.
        const int foot = l.LowerBase + l.LowerHeight;
        // Passing the same height twice stacks the name directly on the values. With the foot at
        // 600 and r = 10, the name takes 530 to 560 and the values 560 to 580.
        distances(foot - 4 * r, foot - 4 * r, window.Lower);
    }
}

}  // namespace

void PaintDistanceFigure(Canvas& canvas, TGraphWindow& window, const Model& model, const DistanceFigure& figure,
                         const DistanceCurves& curves)
{
    // The window's surface comes filled with its navy background.
    DrawFigure(canvas, ScreenDistanceLayout(figure.TwissLayout, window.Width()), figure, window, model, curves);
}

void PrintDistanceFigure(Canvas& page, const PrinterMetrics& metrics, TGraphWindow& window, const Model& model,
                         const DistanceFigure& figure, const DistanceCurves& curves)
{
    DistanceLayout layout = PrintedDistanceLayout(metrics, figure.TwissLayout, model.Settings.GraphMonochrome);
    const int p = metrics.Step100;
    // The titles have to be written before DrawFigure runs, because it selects the label font in
    // place of this one.
    page.Select(layout.TitleFont);
    page.SetTextColor(layout.TextColour);
    page.SetTransparentText();
    // The titles, centred over their plots.
    const int centre = metrics.PlotMetrics[6], half = metrics.PlotMetrics[9];
    const auto title = [&](std::string_view text, int top) {
        TextIn(page, centre - half - LayoutStep20, top, centre + half + LayoutStep20, top + 3 * p, text, Align::Centre);
    };
    // A title is three steps high and starts four above the plot, which leaves a gap of one step.
    if (figure.UpperShown) title(figure.UpperTitle, layout.UpperBase - layout.UpperHeight - 4 * p);
    if (figure.LowerShown) title(figure.LowerTitle, layout.LowerBase - layout.LowerHeight - 4 * p);
    DrawFigure(page, layout, figure, window, model, curves);
}

void TDistanceGraphWindow::Paint(Canvas& canvas)
{
    const DistanceFigure figure = Describe();
    // PaintDistanceFigure builds its own layout from the same two inputs; this one only reaches
    // DrawCurves. The two have to be made alike, or the curves would not fit the grid.
    const DistanceLayout layout = ScreenDistanceLayout(figure.TwissLayout, Width());
    PaintDistanceFigure(canvas, *this, model_, figure, [&](const DistanceAxis& axis, const ShownGraph& graph) {
        DrawCurves(canvas, layout, axis, graph);
    });
}

void TDistanceGraphWindow::DrawGraph(Canvas& page, const PrinterMetrics& metrics)
{
    const DistanceFigure figure = Describe();
    // The same rule holds on paper, where the monochrome setting has to agree as well, so that the
    // curves use the pens that the printed legend shows.
    const DistanceLayout layout = PrintedDistanceLayout(metrics, figure.TwissLayout, model_.Settings.GraphMonochrome);
    PrintDistanceFigure(page, metrics, *this, model_, figure, [&](const DistanceAxis& axis, const ShownGraph& graph) {
        DrawCurves(page, layout, axis, graph);
    });
}

}  // namespace kesta::ui
