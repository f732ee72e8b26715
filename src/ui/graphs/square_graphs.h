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

/// A point of a curve inside a unit: its value pair, and the angle [rad] by which the motion has turned since the
/// unit's entry, which grows through the unit.
struct XYInside {
    platform::Point Value;
    double Turn = 0;
};

/// What is known of a curve's course inside a unit: nothing, that it runs straight, or that it runs on an arc of a
/// circle about the origin that turns by no more than π.
enum class InsideCourse { Unknown, Straight, ArcAboutOrigin };

/// One curve per plane: the (horizontal, vertical) value pair at points 1 to n, none where it is not finite.
struct XYSeries {
    std::vector<std::optional<platform::Point>> Values;
    /// The value pair at the fraction `t` (0 ≤ t ≤ 1) of the way through the unit from point i to point i + 1, behind
    /// its entry face and before its exit face; none where only its ends are known, and the curve runs straight
    /// between them. Empty for a curve of straight pieces.
    std::function<std::optional<XYInside>(int i, double t)> Inside;
    /// The course inside that unit, which spares a look inside where the chord cannot be visibly wrong. Empty: unknown
    /// everywhere.
    std::function<InsideCourse(int i)> Course;
    std::optional<platform::Point> At(int point) const
    {
        return point >= 1 && point <= std::ssize(Values) ? Values[point - 1] : std::nullopt;
    }
};

/// The mapped points of segment i from its entry to its exit, with as many points inside its unit as keep each chord
/// between them within `tolerance` of the curve (in the frame's units): more where the motion turns fast or the curve
/// is drawn large, none where it runs straight. Empty if the segment is not drawn.
std::vector<platform::Point> XYSegmentPoints(const XYSeries& series, int i, const PlotFrame& frame,
                                             double tolerance = 0.5);

/// The segments i = first .. last in the clip whose ends both exist, as `XYSegmentPoints` gives them, those that
/// follow one another joined into one line.
CurveLines XYCurveLines(const XYSeries& series, int first, int last, const Clip& clip, const PlotFrame& frame,
                        double tolerance = 0.5);
/// Strokes the lines of `XYCurveLines`.
void DrawXYCurve(platform::Canvas& canvas, const XYSeries& series, int first, int last, const Clip& clip,
                 const PlotFrame& frame, double tolerance = 0.5);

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

/// The lines of the curves that `DrawPlaneCurves` draws, the horizontal plane's and the vertical plane's, for each of
/// `graphs`: worked out on the machine's cores when there are several graphs, each curve alone, so that they are what
/// one thread finds.
std::vector<std::array<CurveLines, 2>> PlaneCurveLines(const SquareLayout& layout, const TGraphWindow& window,
                                                       const std::vector<ShownGraph>& graphs, PlaneSeries series);
/// Strokes one stored graph's curves, as `PlaneCurveLines` found them, in its pen.
void StrokePlaneCurves(platform::Canvas& canvas, const SquareLayout& layout, const ShownGraph& graph,
                       const std::array<CurveLines, 2>& lines);

}  // namespace kesta::ui
