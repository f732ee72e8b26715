/*
 * Supplies what sets the W-vector plots apart from other square graphs: their buttons, scales,
 * texts and curves. Setup picks one scale for both planes, and Describe builds the figure's texts
 * and visibility anew for each drawing from the plot flags. Paint and DrawGraph pass that figure,
 * with DrawCurves as a callback, to the shared routines for screen and page.
 */
#include "ui/graphs/chromatic_graph.h"

#include <algorithm>

#include "core/model/plot_limits.h"
#include "ui/graphs/graph_series.h"

namespace kesta::ui {

TChromaticGraphWindow::TChromaticGraphWindow(platform::Window& owner, Session& session, std::string_view title,
                                             ActionText code, std::optional<GraphFamily> family)
    : TGraphWindow(owner, session, title, code, family)
{
    OneTurn = true;  // the W-vectors hold one turn
}

void TChromaticGraphWindow::Setup()
{
    TGraphWindow::Setup();
    DistanceView = false;
    SetCaption(GraphButton::B2, "");
    SetCaption(GraphButton::B3L, "");
    SetCaption(GraphButton::B11, "");
    SetCaption(GraphButton::B3, "Off(V)");
    const auto shown = ShownGraphs();
    double largest = 0;
    // The last graph shown sets the scale for both planes. The check is needed because back() on
    // an empty list is undefined; with nothing shown, OpeningScale gets 0.
    if (!shown.empty()) {
        for (const Plane plane : BothPlanes)
            largest = std::max(largest, LargestMagnitude(WVectorSeries(*shown.back().Graph, plane)));
    }
    const double s = OpeningScale(largest);
    // Equal scales across and up keep the length and angle of W true in the square.
    Upper = Lower = PlotRecord{0, s, s};
}

void TChromaticGraphWindow::Respond(GraphButton button)
{
    switch (button) {
        // These have blank captions, so they are caught here before the base class could act on
        // them.
        case GraphButton::B2:
        case GraphButton::B3L:
        case GraphButton::B11: return;
        // Flags 6 and 7 are the ones Describe reads for the horizontal and the vertical plane.
        case GraphButton::B3: return CyclePlanes(6, 7);
        default: return TGraphWindow::Respond(button);
    }
}

SquareFigure TChromaticGraphWindow::Describe() const
{
    SquareFigure f;
    // A square is shown when both of its flags are set; either one can hide it.
    f.LeftShown = PlotFlag(1) && PlotFlag(6);
    f.RightShown = PlotFlag(2) && PlotFlag(7);
    f.LeftNames = {"b-x", "a-x"};
    f.RightNames = {"b-z", "a-z"};
    f.LeftTitle = "Horizontal chromatic variables";
    f.RightTitle = "Vertical chromatic variables";
    f.LeftLegend = {"Horizontal W-vector", "W=b+ja"};
    f.RightLegend = {"Vertical W-vector", "W=b+ja"};
    return f;
}

void TChromaticGraphWindow::DrawCurves(platform::Canvas& canvas, const SquareLayout& layout, const ShownGraph& graph)
{
    DrawPlaneCurves(canvas, layout, *this, graph, WVectorSeries);
}

void TChromaticGraphWindow::Paint(platform::Canvas& canvas)
{
    const SquareLayout layout = ScreenSquareLayout();
    PaintSquareFigure(canvas, *this, Describe(), [&](const ShownGraph& g) { DrawCurves(canvas, layout, g); });
}

void TChromaticGraphWindow::DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics)
{
    const SquareLayout layout = PrintedSquareLayout(metrics, model_.Settings.GraphMonochrome);
    PrintSquareFigure(page, metrics, *this, Describe(), [&](const ShownGraph& g) { DrawCurves(page, layout, g); });
}

void OpenChromaticGraph(platform::Window& owner, Session& session)
{
    OpenGraphWindow<TChromaticGraphWindow>(owner, session, "CHROMATIC VARIABLES W-VECTOR", "GC", GraphFamily::WVectors);
}

}  // namespace kesta::ui
