// The normalised dispersion of the stored Twiss graphs, in two views: Dn = D/√β against its normalised slope in a
// pair of square plots ("DP", at opening), or Dn against the distance in a pair of distance plots ("DC").
#pragma once

#include "ui/graphs/two_view_graphs.h"

namespace kesta::ui {

class TNormDispersionGraphWindow : public TTwoViewGraphWindow {
public:
    TNormDispersionGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                               std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

protected:
private:
    void SwitchView();
    void ScaleView();
    DistanceFigure DescribeDistance() const override;
    SquareFigure DescribePhaseSpace() const override;
    DistancePlaneSeries DistanceSeries() const override;
    PlaneSeries PhaseSeries() const override;
};

/// "Normalised dispersion" of the mode windows' Graphs menus.
void OpenNormalisedDispersionGraph(platform::Window& owner, Session& session);

}  // namespace kesta::ui
