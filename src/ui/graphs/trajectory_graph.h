// The trajectory that tracking, bumps and steering leave in the orbit arrays, in two views: the horizontal and the
// vertical displacement against the distance, one plot above the other ("GH", at opening), or each plane's phase
// space side by side, in real ("GI") or in normalised coordinates ("GJ").
#pragma once

#include "ui/graphs/two_view_graphs.h"

namespace kesta::ui {

/// A stored trajectory of points 1 to `pointCount` + 1: the track, the kicks, the layout and optics of one turn, and
/// where the track runs in the hall. Windows of the trajectory family store nothing else.
StoredGraph CaptureTrajectory(const Model& model, int pointCount);

class TTrajectoryGraphWindow : public TTwoViewGraphWindow {
public:
    TTrajectoryGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                           std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

protected:
    StoredGraph CaptureNewGraph() override;
    void Wall() override;

private:
    void SwitchView();
    void SwitchNormalisation();
    void ScalePhaseSpace();
    /// The scales of the view on show from the newest stored graph, and the full range of the track.
    void FitScales();
    /// The rounded largest position of the newest stored graph's track, in the view's coordinates.
    double TrackExtent();
    DistanceFigure DescribeDistance() const override;
    SquareFigure DescribePhaseSpace() const override;
    DistancePlaneSeries DistanceSeries() const override;
    PlaneSeries PhaseSeries() const override;
};

/// "Trajectories" of the ring and line windows' Graphs menus.
void OpenTrajectoryGraph(platform::Window& owner, Session& session);

}  // namespace kesta::ui
