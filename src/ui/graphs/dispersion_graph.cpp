/*
 * Runs one window with two views of the same stored graphs, a phase-space pair and a pair of plots
 * along the distance, and DistanceView says which is current. That flag steers the buttons,
 * captions, scales and graph code, so SwitchView changes it first and lets the rest follow. The
 * Describe methods turn the plot flags and records into figures, and the Series methods hand over
 * the functions that compute the curves; no drawing is done here.
 */
#include "ui/graphs/dispersion_graph.h"

#include <algorithm>

#include "core/model/plot_limits.h"
#include "ui/graphs/graph_series.h"

namespace kesta::ui {

TNormDispersionGraphWindow::TNormDispersionGraphWindow(platform::Window& owner, Session& session,
                                                       std::string_view title, ActionText code,
                                                       std::optional<GraphFamily> family)
    : TTwoViewGraphWindow(owner, session, title, code, family)
{
    OneTurn = true;  // the Twiss arrays hold one turn
}

void TNormDispersionGraphWindow::Setup()
{
    TGraphWindow::Setup();
    // ScaleView below reads this flag, so it has to be set before that call.
    DistanceView = false;
    SetCaption(GraphButton::B2, "");
    SetCaption(GraphButton::B3L, "");
    SetCaption(GraphButton::B11, "");
    SetCaption(GraphButton::B3, "Off(V)");
    SetCaption(GraphButton::B12, "Re.Sp.");
    ScaleView();
}

void TNormDispersionGraphWindow::ScaleView()
{
    // Both planes share one scale, taken from the last shown graph alone: peaks of 1.2 and 0.3 are
    // both scaled for 1.2. With no graph shown, OpeningScale receives 0.
    const auto shown = ShownGraphs();
    double largest = 0;
    if (!shown.empty()) {
        const StoredGraph& graph = *shown.back().Graph;
        for (const Plane plane : BothPlanes) {
            largest = std::max(largest, DistanceView ? LargestMagnitude(NormalisedDispersion(graph, plane))
                                                     : LargestMagnitude(NormalisedDispersionPhase(graph, plane)));
        }
    }
    const double s = OpeningScale(largest);
    if (DistanceView) {
        Upper = Lower = PlotRecord{0, model_.Lattice.TotalLength(), s};
    } else {
        // The same value ends the range and sets the scale, so both axes of a square plot are
        // scaled alike.
        Upper = Lower = PlotRecord{0, s, s};
    }
}

void TNormDispersionGraphWindow::Respond(GraphButton button)
{
    switch (button) {
        case GraphButton::B2:
        case GraphButton::B3L:
            // In phase space these buttons have blank captions, and a press ends here without
            // reaching the base class.
            if (DistanceView) TGraphWindow::Respond(button);
            return;
        case GraphButton::B11: return;
        case GraphButton::B3: return DistanceView ? CyclePlanes(4, 5) : CyclePlanes(6, 7);
        case GraphButton::B12: return SwitchView();
        default: return TGraphWindow::Respond(button);
    }
}

void TNormDispersionGraphWindow::SwitchView()
{
    DistanceView = !DistanceView;
    // The new view opens with both planes, whatever was hidden in the old one.
    for (const int flag : {1, 2, 4, 5, 6, 7}) PlotFlag(flag) = true;
    SetCaption(GraphButton::B3, "Off V");
    SetCaption(GraphButton::B2, DistanceView ? "Range" : "");
    SetCaption(GraphButton::B3L, DistanceView ? "Show" : "");
    SetCaption(GraphButton::B12, DistanceView ? "Ph.Sp." : "Re.Sp.");
    if (!DistanceView) {
        // Range does not work in phase space, so a narrower run of units chosen along the distance
        // is given up here.
        FirstUnit = 1;
        LastUnit = PointCount;
    }
    SetCode(DistanceView ? "DC" : "DP");
    // This must follow the toggle, and it replaces any ranges and scales set in the view being
    // left.
    ScaleView();
    Invalidate();
}

DistanceFigure TNormDispersionGraphWindow::DescribeDistance() const
{
    DistanceFigure f;
    // A plot needs both of its flags, and its legend below follows the same result.
    f.UpperShown = PlotFlag(1) && PlotFlag(4);
    f.LowerShown = PlotFlag(2) && PlotFlag(5);
    f.UpperTexts = {"[m1/2]", AxisNumber(Upper.Scale), AxisNumber(-Upper.Scale)};
    f.LowerTexts = {"[m1/2]", AxisNumber(Lower.Scale), AxisNumber(-Lower.Scale)};
    f.UpperTitle = "Horizontal normalised dispersion";
    f.LowerTitle = "Vertical normalised dispersion";
    f.SelectorLabel = "Graph ";
    const GraphLayout& g = Layout;
    if (f.UpperShown) {
        f.Legends.push_back({{"Horizontal", "normalised", "dispersion"}, g.UpperCentreY - g.PlotHalfHeight});
    }
    if (f.LowerShown) {
        f.Legends.push_back({{"Vertical", "normalised", "dispersion"}, g.LowerCentreY - g.PlotHalfHeight});
    }
    f.SketchOwnPlane(session_.SketchedUnits);
    return f;
}

SquareFigure TNormDispersionGraphWindow::DescribePhaseSpace() const
{
    SquareFigure f;
    f.LeftShown = PlotFlag(1) && PlotFlag(6);
    f.RightShown = PlotFlag(2) && PlotFlag(7);
    f.LeftNames = {"Dnx [m1/2]", "D'nx [m1/2]"};
    f.RightNames = {"Dnz [m1/2]", "D'nz [m1/2]"};
    f.LeftTitle = "Horizontal normalised dispersion";
    f.RightTitle = "Vertical normalised dispersion";
    f.LeftLegend = {"Horizontal, normalised", "phase-space"};
    f.RightLegend = {"Vertical, normalised", "phase-space"};
    return f;
}

DistancePlaneSeries TNormDispersionGraphWindow::DistanceSeries() const
{
    return NormalisedDispersion;
}

PlaneSeries TNormDispersionGraphWindow::PhaseSeries() const
{
    return NormalisedDispersionPhase;
}

void OpenNormalisedDispersionGraph(platform::Window& owner, Session& session)
{
    OpenGraphWindow<TNormDispersionGraphWindow>(owner, session, "NORMALISED DISPERSION PLOTS", "DP",
                                                GraphFamily::Twiss);
}

}  // namespace kesta::ui
