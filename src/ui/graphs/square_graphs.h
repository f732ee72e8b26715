// The driver of the windows that show a pair of square plots side by side, the horizontal plane on the left and
// the vertical one on the right, each about its centre: −H .. +H across and −V .. +V up, H the right end of the
// plot's range and V its scale. A window names its axes and draws its curves; the driver lays out both plots on
// the screen and on the printed page.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/graphs/graph_window.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

struct SquareLayout {
    bool Printed = false;
    bool Monochrome = false;
    int LeftX = 0, RightX = 0, CentreY = 0, Half = 0;
    int TextWidth = 0, Step = 0;
    platform::Font LabelFont, TitleFont;
    platform::Pen GridPen, AxisPen;
    platform::Color TextColour;
    std::array<platform::Pen, 9> PrinterPens;

    PlotFrame LeftFrame(const PlotRecord& record) const;
    PlotFrame RightFrame(const PlotRecord& record) const;
};

SquareLayout ScreenSquareLayout();
SquareLayout PrintedSquareLayout(const PrinterMetrics& metrics, bool monochrome);

/// The texts of a square plot about its centre (cx, cy) with half side h: the name of the horizontal axis above its
/// right end and the ends of the range below it, the scale at the top and bottom of the vertical axis and its name
/// below the top, left of that axis; the numbers with as many decimals.
/// Asks for the scales of the views of particles across the beam: in real space the one range of both axes, which
/// keeps a chamber's true shape, and in phase space the range and scale of each plot. False if cancelled, and then
/// the records are as they were.
bool AskParticleViewScales(platform::Window& owner, bool realSpace, PlotRecord& upper, PlotRecord& lower);

void DrawSquareAxisTexts(platform::Canvas& canvas, const SquareLayout& layout, int cx, int cy, int h,
                         const PlotRecord& record, const std::array<std::string_view, 2>& names, int decimals = 4);

struct SquareFigure {
    bool LeftShown = true, RightShown = true;
    /// The names of the horizontal and the vertical axis of each plot.
    std::array<std::string_view, 2> LeftNames, RightNames;
    std::string_view LeftTitle, RightTitle;                 ///< on the printed page
    std::vector<std::string_view> LeftLegend, RightLegend;  ///< grey boxes over the plots, on the screen
    std::string_view SelectorLabel = "Graph ";
    bool SelectorShown = true;  ///< a window that keeps no graphs has no selector strip
    int ScreenDecimals = 4;     ///< of the axis values on the screen; the printed page has 4
    std::string Note;           ///< under the right plot, if any
};

/// One curve per plane: the (horizontal, vertical) value pair at points 1 to n, none where it is not finite.
struct XYSeries {
    std::vector<std::optional<platform::Point>> Values;
    std::optional<platform::Point> At(int point) const
    {
        return point >= 1 && point <= std::ssize(Values) ? Values[point - 1] : std::nullopt;
    }
};

/// Calls `segment(i, from, to)` for the segments i = first .. last whose ends both exist and lie in the clip.
template <class F>
void ForEachXYSegment(const XYSeries& series, int first, int last, const Clip& clip, const PlotFrame& frame,
                      F&& segment)
{
    for (int i = first; i <= last; ++i) {
        if (!clip.Holds(i)) continue;
        const auto a = series.At(i), b = series.At(i + 1);
        if (!a || !b) continue;
        const auto from = frame.Map(a->X, a->Y), to = frame.Map(b->X, b->Y);
        if (from && to) segment(i, *from, *to);
    }
}

void DrawXYCurve(platform::Canvas& canvas, const XYSeries& series, int first, int last, const Clip& clip,
                 const PlotFrame& frame);

using SquareCurves = std::function<void(const ShownGraph& graph)>;

/// The figure with the curves of each shown graph, then what `over` draws (such as vectors), then the texts of the
/// axes over them all.
void PaintSquareFigure(platform::Canvas& canvas, TGraphWindow& window, const SquareFigure& figure,
                       const SquareCurves& curves, const std::function<void()>& over = {});
void PrintSquareFigure(platform::Canvas& page, const PrinterMetrics& metrics, TGraphWindow& window,
                       const SquareFigure& figure, const SquareCurves& curves, const std::function<void()>& over = {});

/// The pen of graph `number`: on the screen, printed in colour, or printed in black and white.
platform::Pen GraphCurvePen(const SquareLayout& layout, int number);

/// The series of one plane of a stored graph.
using PlaneSeries = XYSeries (*)(const StoredGraph& graph, Plane plane);

/// One stored graph's curves in its pen: the horizontal plane's in the left square and the vertical plane's in the
/// right, each where the window shows its plane (plot flags 1 and 6, 2 and 7), over the window's units.
void DrawPlaneCurves(platform::Canvas& canvas, const SquareLayout& layout, const TGraphWindow& window,
                     const ShownGraph& graph, PlaneSeries series);

}  // namespace kesta::ui
