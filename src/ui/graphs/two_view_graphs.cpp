/*
 * Draws whichever of the two views DistanceView selects, on the screen in Paint and on a page in
 * DrawGraph. Both take the figure and the series from the same virtual functions of the derived
 * window, so a new window supplies these four descriptions and no drawing code.
 */
#include "ui/graphs/two_view_graphs.h"

namespace kesta::ui {

void TTwoViewGraphWindow::Paint(platform::Canvas& canvas)
{
    // The flag is read afresh at each painting, so switching views needs only a change of flag and
    // a repaint.
    if (DistanceView) {
        const DistanceLayout layout = ScreenDistanceLayout(false, Width());
        const DistancePlaneSeries series = DistanceSeries();
        PaintDistanceFigure(canvas, *this, model_, DescribeDistance(),
                            [&](const DistanceAxis& axis, const ShownGraph& g) {
                                DrawDistancePlaneCurves(canvas, layout, *this, axis, g, series);
                            });
    } else {
        const SquareLayout layout = ScreenSquareLayout();
        // The phase space curves of all the graphs are worked out before the figure is painted;
        // the callback then only strokes them.
        const auto lines = PlaneCurveLines(layout, *this, ShownGraphs(), PhaseSeries());
        std::size_t next = 0;
        PaintSquareFigure(canvas, *this, DescribePhaseSpace(), [&](const ShownGraph& g) {
            // Lines are matched to graphs by order alone, and the test keeps the index inside the
            // list should the figure ask for more graphs than were computed.
            if (next < lines.size()) StrokePlaneCurves(canvas, layout, g, lines[next++]);
        });
    }
}

void TTwoViewGraphWindow::DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics)
{
    // Colour or monochrome is a choice for paper only and goes into the printed layout, from which
    // the curve drawing takes it.
    const bool monochrome = model_.Settings.GraphMonochrome;
    if (DistanceView) {
        const DistanceLayout layout = PrintedDistanceLayout(metrics, false, monochrome);
        const DistancePlaneSeries series = DistanceSeries();
        PrintDistanceFigure(page, metrics, *this, model_, DescribeDistance(),
                            [&](const DistanceAxis& axis, const ShownGraph& g) {
                                DrawDistancePlaneCurves(page, layout, *this, axis, g, series);
                            });
    } else {
        const SquareLayout layout = PrintedSquareLayout(metrics, monochrome);
        const PlaneSeries series = PhaseSeries();
        // On paper each graph's curves are worked out and drawn inside the callback, without the
        // advance computation that the screen uses.
        PrintSquareFigure(page, metrics, *this, DescribePhaseSpace(),
                          [&](const ShownGraph& g) { DrawPlaneCurves(page, layout, *this, g, series); });
    }
}

}  // namespace kesta::ui
