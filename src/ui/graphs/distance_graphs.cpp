#include "ui/graphs/distance_graphs.h"

#include <cmath>

#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Rect;

namespace {

Series Column(const StoredGraph& graph, double TwissPoint::*value)
{
    Series series;
    series.Values.reserve(graph.Twiss.size());
    for (const TwissPoint& point : graph.Twiss) series.Values.push_back(point.*value);
    return series;
}

void TextIn(Canvas& canvas, int left, int top, int right, int bottom, std::string_view text, Align align)
{
    canvas.Text(Rect{left, top, right, bottom}, text, align);
}

}  // namespace

TwissCurves MakeTwissCurves(const StoredGraph& graph)
{
    return {Column(graph, &TwissPoint::BetaX), Column(graph, &TwissPoint::BetaZ), Column(graph, &TwissPoint::Dx),
            Column(graph, &TwissPoint::Dz)};
}

PlotFrame DistanceLayout::UpperFrame(const PlotRecord& record) const
{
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

DistanceLayout ScreenDistanceLayout(bool twissLayout)
{
    DistanceLayout l;
    l.Left = Layout.PlotLeftX;
    l.Width = Layout.PlotWidth;
    l.UpperFromZero = twissLayout;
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
    const int p = m.Step100, h = m.PlotMetrics[10];
    l.Left = m.PlotMetrics[4];
    l.Width = m.PlotMetrics[8];
    l.UpperFromZero = twissLayout;
    l.UpperBase = twissLayout ? m.PlotMetrics[2] : m.PlotMetrics[1];
    l.UpperHeight = twissLayout ? 2 * h : h;
    l.LowerBase = twissLayout ? m.PlotMetrics[3] : m.PlotMetrics[2] + 2 * h - h / 2;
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
    l.PrinterPens = m.GraphPens;
    return l;
}

void TDistanceGraphWindow::Paint(Canvas& canvas)
{
    canvas.Fill(canvas.Bounds(), NavyBrush);
    DrawFigure(canvas, ScreenDistanceLayout(Describe().TwissLayout), Describe());
}

void TDistanceGraphWindow::DrawGraph(Canvas& page, const PrinterMetrics& metrics)
{
    const DistanceFigure figure = Describe();
    DistanceLayout layout = PrintedDistanceLayout(metrics, figure.TwissLayout, model_.Settings.GraphMonochrome);
    const int p = metrics.Step100;
    page.Select(layout.TitleFont);
    page.SetTextColor(layout.TextColour);
    page.SetTransparentText();
    // The titles, centred over their plots.
    const int centre = metrics.PlotMetrics[6], half = metrics.PlotMetrics[9];
    const auto title = [&](std::string_view text, int top) {
        TextIn(page, centre - half - LayoutStep20, top, centre + half + LayoutStep20, top + 3 * p, text, Align::Centre);
    };
    const int upperTop = layout.UpperBase - layout.UpperHeight;
    if (figure.UpperShown) title(figure.UpperTitle, upperTop - 4 * p);
    if (figure.LowerShown) title(figure.LowerTitle, layout.LowerBase - layout.LowerHeight - 4 * p);
    layout.TitleFont = layout.LabelFont;
    DrawFigure(page, layout, figure);
}

void TDistanceGraphWindow::DrawFigure(Canvas& canvas, const DistanceLayout& l, const DistanceFigure& figure)
{
    const int upperBelow = l.UpperFromZero ? 0 : l.UpperHeight;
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
    // The distance at both ends of each plot, and the name of the axis above its right end.
    const auto distances = [&](int y0, const PlotRecord& record) {
        TextIn(canvas, right - tw, y0 - 5 * r, right, y0 - 2 * r, "Dist. [m]", Align::Right);
        TextIn(canvas, right - tw, y0 + 2 * r, right, y0 + 4 * r, AxisNumber(record.RangeHigh), Align::Right);
        TextIn(canvas, l.Left, y0 + 2 * r, l.Left + tw, y0 + 4 * r, AxisNumber(record.RangeLow), Align::Left);
    };
    const int labelLeft = l.Left - tw - r, labelRight = l.Left - r;
    const auto scaleText = [&](int top, int bottom, std::string_view text) {
        TextIn(canvas, labelLeft, top, labelRight, bottom, text, Align::Right);
    };
    if (figure.UpperShown) {
        distances(l.UpperBase, Upper);
        const int top = l.UpperBase - l.UpperHeight;
        scaleText(top + 2 * r, top + 4 * r, figure.UpperTexts[0]);
        scaleText(top, top + 2 * r, figure.UpperTexts[1]);
        if (l.UpperFromZero) {
            scaleText(l.UpperBase - l.UpperHeight / 2 - r, l.UpperBase - l.UpperHeight / 2 + r, figure.UpperTexts[2]);
        } else {
            scaleText(l.UpperBase + l.UpperHeight - 2 * r, l.UpperBase + l.UpperHeight, figure.UpperTexts[2]);
        }
        scaleText(l.UpperBase, l.UpperBase + 2 * r, "0");
    }
    if (figure.LowerShown) {
        distances(l.LowerBase, Lower);
        const int top = l.LowerBase - l.LowerHeight;
        scaleText(top + 2 * r, top + 5 * r, figure.LowerTexts[0]);
        scaleText(top, top + 2 * r, figure.LowerTexts[1]);
        scaleText(l.LowerBase + l.LowerHeight - 2 * r, l.LowerBase + l.LowerHeight, figure.LowerTexts[2]);
        scaleText(l.LowerBase, l.LowerBase + 2 * r, "0");
    }

    if (!l.Printed) {
        DrawSelectorBoxes(canvas, {.All = AllGraphs(),
                                   .Saved = GraphSaved,
                                   .Label = figure.SelectorLabel,
                                   .Style = figure.SelectorStyle,
                                   .Y = GraphButtonBarTop(),
                                   .Current = CurrentGraph(),
                                   .Count = GraphCount(),
                                   .X = Layout.RightSquareX});
        for (const DistanceFigure::Legend& legend : figure.Legends) {
            DrawCaptionBox(canvas, legend.Lines, Layout.PlotLeftX, legend.Y, 1);
        }
    }

    const DistanceAxis axis = MakeDistanceAxis(model_.Lattice, FirstUnit, LastUnit, Upper.RangeLow);
    canvas.Select(l.BarPen);
    canvas.Select(l.BarBrush);
    if (figure.UpperShown) {
        DrawLatticeBar(canvas, model_.Lattice, axis, l.UpperFrame(Upper), l.UpperBase, l.SymbolHeight,
                       figure.UpperKinds);
    }
    if (figure.LowerShown) {
        DrawLatticeBar(canvas, model_.Lattice, axis, l.LowerFrame(Lower), l.LowerBase, l.SymbolHeight,
                       figure.LowerKinds);
    }

    const auto graphs = ShownGraphs();
    if (l.Printed && figure.PrintedPlaneLegend) {
        // "Horizontal" and "Vertical" with a sample of each line, below the lowest plot.
        // Across the page as a whole, which holds the plots with their margins.
        const int p = l.Step, p10 = l.PageStep10, x = 0;
        const int y = figure.LowerShown ? l.LowerBase + l.LowerHeight : l.UpperBase + 4 * p;
        TextIn(canvas, x + 3 * p10, y, x + 5 * p10, y + 3 * p, "Horizontal", Align::Centre);
        TextIn(canvas, x + 7 * p10, y, x + 9 * p10, y + 3 * p, "Vertical", Align::Centre);
        const auto sample = [&](const platform::Pen& pen, int x1, int x2, int yy) {
            canvas.Select(pen);
            canvas.Line({double(x1), double(yy)}, {double(x2), double(yy)});
        };
        if (l.Monochrome) {
            sample(l.PrinterPens[0], x + 5 * p10, x + 6 * p10, y + p);
            for (int k = 1; k <= 5; ++k)
                sample(l.PrinterPens[0], x + 9 * p10 + (2 * k - 1) * p, x + 9 * p10 + 2 * k * p, y + p);
        } else {
            static constexpr int horizontal[] = {1, 8, 2, 3}, vertical[] = {4, 5, 7, 0};
            for (const ShownGraph& g : graphs) {
                if (g.Number > 4) break;
                sample(l.PrinterPens[horizontal[g.Number - 1]], x + 5 * p10, x + 6 * p10, y + g.Number * p);
                sample(l.PrinterPens[vertical[g.Number - 1]], x + 9 * p10, x + 10 * p10, y + g.Number * p);
            }
        }
    }
    for (const ShownGraph& graph : graphs) DrawCurves(canvas, l, axis, graph);
}

}  // namespace kesta::ui
