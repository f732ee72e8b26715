/*
 * Plots the betatron amplitude functions in an upper frame and the dispersion functions in a lower
 * one, both against the distance along the lattice. The button handlers change plot flags;
 * Describe turns those flags into titles, legends and visible frames, while Paint and DrawCurves
 * use them to choose the curves. Paint has the polylines of all the graphs worked out before it
 * strokes any, and DrawCurves strokes one graph directly with screen or printer pens. The window
 * code "TE" changes the wording of the figure but not the arrays it reads.
 */
#include "ui/graphs/twiss_graph.h"

#include <algorithm>
#include <array>

#include "core/model/plot_limits.h"
#include "ui/graphs/graph_series.h"

namespace kesta::ui {

TTwissGraphWindow::TTwissGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                                     std::optional<GraphFamily> family)
    : TDistanceGraphWindow(owner, session, title, code, family)
{
    // The Twiss arrays hold one turn, whatever the orbits show.
    OneTurn = true;
}

// The call names TGraphWindow itself, so a Setup of the direct base TDistanceGraphWindow would not
// run here. The captions and scales follow that call because they replace what the general set-up
// leaves behind.
void TTwissGraphWindow::Setup()
{
    TGraphWindow::Setup();
    SetCaption(GraphButton::B3, "Off(V)");
    SetCaption(GraphButton::B4, "Off(D)");
    SetCaption(GraphButton::B11, "");
    const auto shown = ShownGraphs();
    // With no graph to show, the scales and ranges stay as the general set-up left them; back() on
    // an empty list would be undefined.
    if (shown.empty()) return;
    // Only the last graph in the list sets the scales; the others are drawn on the same frames
    // whatever their size.
    const TwissCurves curves = MakeTwissCurves(*shown.back().Graph);
    // Both planes share one scale, so their curves can be compared by eye. Peaks of 20 m in BetaX
    // and 35 m in BetaZ hand 35 to OpeningScale.
    Upper.Scale = OpeningScale(std::max(LargestMagnitude(curves.BetaX), LargestMagnitude(curves.BetaZ)));
    // Dispersion may be negative, so its magnitude counts: extremes of -2.5 in Dx and 1 in Dz give
    // 2.5.
    Lower.Scale = OpeningScale(std::max(LargestMagnitude(curves.Dx), LargestMagnitude(curves.Dz)));
    Upper.RangeLow = Lower.RangeLow = 0;
    Upper.RangeHigh = Lower.RangeHigh = model_.Lattice.TotalLength();
}

// Buttons that mean something special in this window are caught here, and the rest go on to
// TGraphWindow, again past the direct base.
void TTwissGraphWindow::Respond(GraphButton button)
{
    switch (button) {
        case GraphButton::B3: return CyclePlanes();  // the plot frames stay
        case GraphButton::B4: return SwitchDispersion();
        case GraphButton::B11: return;  // no walls in this window
        default: return TGraphWindow::Respond(button);
    }
}

void TTwissGraphWindow::SwitchDispersion()
{
    // The new state comes from flag 3 alone, and flag 5 is then set to match it. Describe asks for
    // both flags while Paint and DrawCurves look only at flag 3, so the two must change together
    // or the frame and its curves would disagree.
    const bool on = !PlotFlag(3);
    PlotFlag(3) = PlotFlag(5) = on;
    SetCaption(GraphButton::B4, on ? "Off(D)" : "On (D)");
    Invalidate();
}

// Builds the figure afresh from the current flags and scales on each call, so a button handler has
// only to change a flag and invalidate the window.
DistanceFigure TTwissGraphWindow::Describe() const
{
    const bool coupled = Code() == "TE";
    const bool dispersion = PlotFlag(3) && PlotFlag(5);
    DistanceFigure f;
    f.TwissLayout = true;
    f.UpperShown = PlotFlag(4) && PlotFlag(6);
    // The lower frame needs its own flag 7 as well as the dispersion flags, so switching the
    // dispersion off removes the frame along with its curves.
    f.LowerShown = dispersion && PlotFlag(7);
    // The upper axis is labelled at full and half scale, the lower one at plus and minus full
    // scale because dispersion takes both signs. An upper scale of 40 gives 40 and 20; a lower
    // scale of 4 gives 4 and -4.
    f.UpperTexts = {"[m]", AxisNumber(Upper.Scale), AxisNumber(0.5 * Upper.Scale)};
    f.LowerTexts = {"[m]", AxisNumber(Lower.Scale), AxisNumber(-Lower.Scale)};
    f.UpperTitle = coupled ? "Teng-Edwards betatron amplitude functions" : "Betatron amplitude functions";
    f.LowerTitle = coupled ? "Coupled dispersion functions" : "Dispersion functions";
    f.SelectorLabel = "H,V Twiss ";
    f.SelectorStyle = 2;
    const std::string_view first = coupled ? "Coupled 1" : "Horizontal";
    const std::string_view second = coupled ? "Coupled 2" : "Vertical";
    const GraphLayout& g = Layout;
    // Flag 1 stands for the first plane and flag 2 for the second, here as in the drawing code.
    // The first plane's legend is placed half a plot height from the frame's centre and the
    // second's LayoutStep10 from it, so neither moves when the other plane is hidden.
    if (PlotFlag(1)) {
        f.Legends.push_back({{first, "betatron", "function"}, g.UpperCentreY - g.PlotHalfHeight});
        if (dispersion) f.Legends.push_back({{first, "dispersion", "function"}, g.LowerCentreY - g.PlotHalfHeight});
    }
    if (PlotFlag(2)) {
        f.Legends.push_back({{second, "betatron", "function"}, g.UpperCentreY - LayoutStep10});
        if (dispersion) f.Legends.push_back({{second, "dispersion", "function"}, g.LowerCentreY - LayoutStep10});
    }
    f.UpperKinds = f.LowerKinds = session_.SketchedUnits;
    f.PrintedPlaneLegend = true;
    return f;
}

// Strokes one graph straight onto the canvas, the first plane before the second. It serves both
// screen and paper, as the layout's Printed flag decides the pens and the dashes.
void TTwissGraphWindow::DrawCurves(platform::Canvas& canvas, const DistanceLayout& layout, const DistanceAxis& axis,
                                   const ShownGraph& graph)
{
    const TwissCurves curves = MakeTwissCurves(*graph.Graph);
    const Clip clip{graph.Graph->ClipFirst, graph.Graph->ClipLast};
    const PlotFrame upper = layout.UpperFrame(Upper), lower = layout.LowerFrame(Lower);
    const bool dispersion = PlotFlag(3);
    // The number indexes tables of four pens, so it is held within 1 to 4; a graph numbered 6 is
    // drawn with the pens of number 4.
    const int n = std::clamp(graph.Number, 1, 4);
    static constexpr int printedHorizontal[] = {1, 8, 2, 3}, printedVertical[] = {4, 5, 7, 0};
    // Screen pens go by plane and graph number, monochrome printing uses one pen for everything,
    // and colour printing looks the pen up in the tables. Graph 2 in colour takes PrinterPens[8]
    // for the horizontal plane and PrinterPens[5] for the vertical.
    const auto pen = [&](bool horizontal) {
        if (!layout.Printed) return horizontal ? HorizontalCurvePen(n) : VerticalCurvePen(n);
        if (layout.Monochrome) return layout.PrinterPens[0];
        return layout.PrinterPens[horizontal ? printedHorizontal[n - 1] : printedVertical[n - 1]];
    };
    if (PlotFlag(1)) {
        canvas.Select(pen(true));
        DrawDistanceCurve(canvas, axis, curves.BetaX, clip, upper);
        if (dispersion) DrawDistanceCurve(canvas, axis, curves.Dx, clip, lower);
    }
    if (PlotFlag(2)) {
        // Printed in black and white, the vertical plane is dashed.
        const int dash = layout.Printed && layout.Monochrome ? layout.DashUnit : 0;
        canvas.Select(pen(false));
        DrawDistanceCurve(canvas, axis, curves.BetaZ, clip, upper, dash);
        if (dispersion) DrawDistanceCurve(canvas, axis, curves.Dz, clip, lower, dash);
    }
}

// Computes the curves first and strokes them afterwards, because the canvas is used only from the
// painting callback while the computing may be spread over threads.
void TTwissGraphWindow::Paint(platform::Canvas& canvas)
{
    const DistanceFigure figure = Describe();
    const DistanceLayout layout = ScreenDistanceLayout(figure.TwissLayout, Width());
    const DistanceAxis axis = MakeDistanceAxis(model_.Lattice, FirstUnit, LastUnit, Upper.RangeLow);
    const std::vector<ShownGraph> graphs = ShownGraphs();
    const PlotFrame upper = layout.UpperFrame(Upper), lower = layout.LowerFrame(Lower);
    // β and D of both planes for each graph, which the window then strokes in order; eight curves to a thread, as
    // starting threads would cost the curves of one graph more than it saves.
    const bool wanted[] = {PlotFlag(1), PlotFlag(2), PlotFlag(1) && PlotFlag(3), PlotFlag(2) && PlotFlag(3)};
    constexpr int CurvesPerThread = 8;
    // Curves 0 to 3 are horizontal beta, vertical beta, horizontal D and vertical D: an even
    // number means the horizontal plane, and a number below 2 means beta in the upper frame. Curve
    // 3 is thus the vertical D in the lower frame. The function may run on several threads at
    // once, so it must only read what it captures.
    const auto runs = FindGraphCurves<4>(graphs, CurvesPerThread, [&](const StoredGraph& g, int curve) {
        // A hidden curve still fills its place with an empty entry, which keeps the curve numbers
        // valid as indices when the lines are stroked.
        if (!wanted[curve]) return CurveLines{};
        const Plane plane = curve % 2 == 0 ? Plane::Horizontal : Plane::Vertical;
        const Series series = TwissSeries(g, plane, curve < 2 ? &PlaneFunctions::Beta : &PlaneFunctions::D);
        return CurveRuns(axis, series, Clip{g.ClipFirst, g.ClipLast}, curve < 2 ? upper : lower);
    });
    // Counts the graphs as they are painted. It pairs each graph with its own lines only as long
    // as the callback runs once per graph, in the order of the list computed above.
    std::size_t next = 0;
    PaintDistanceFigure(canvas, *this, model_, figure, [&](const DistanceAxis&, const ShownGraph& graph) {
        const std::array<CurveLines, 4>& mine = runs[next++];
        const int n = std::clamp(graph.Number, 1, 4);
        // Both curves of the horizontal plane come before those of the vertical one, the same
        // order in which DrawCurves strokes them, so overlapping curves cover each other alike.
        for (int curve : {0, 2, 1, 3}) {
            canvas.Select(curve % 2 == 0 ? HorizontalCurvePen(n) : VerticalCurvePen(n));
            for (const auto& run : mine[curve]) canvas.Polyline(run);
        }
    });
}

void OpenTwissGraph(platform::Window& owner, Session& session)
{
    OpenGraphWindow<TTwissGraphWindow>(owner, session, "TWISS PLOTS", "GT", GraphFamily::Twiss);
}

void OpenTengEdwardsGraph(platform::Window& owner, Session& session)
{
    // Class and graph family are the same as for the Twiss plots; the code "TE" is what makes
    // Describe choose the coupled titles and legends.
    OpenGraphWindow<TTwissGraphWindow>(owner, session, "TENG-EDWARDS (TWISS) PLOTS", "TE", GraphFamily::Twiss);
}

}  // namespace kesta::ui
