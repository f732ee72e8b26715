// The normalised dispersion of the stored Twiss graphs, in two views: Dn = D/√β against its normalised slope in a
// pair of square plots ("DP", at opening), or Dn against the distance in a pair of distance plots ("DC").
#pragma once

#include "ui/graphs/distance_graphs.h"
#include "ui/graphs/square_graphs.h"

namespace kesta::ui {

class TNormDispersionGraphWindow : public TGraphWindow {
public:
    TNormDispersionGraphWindow(platform::Window& owner, Model& model, std::string_view title, ActionText code,
                               std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

protected:
    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;

private:
    void SwitchView();
    void ScaleView();
    DistanceFigure DescribeDistance() const;
    SquareFigure DescribePhaseSpace() const;
    void DrawDistanceCurves(platform::Canvas& canvas, const DistanceLayout& layout, const DistanceAxis& axis,
                            const ShownGraph& graph);
    void DrawPhaseCurves(platform::Canvas& canvas, const SquareLayout& layout, const ShownGraph& graph);
};

/// "Normalised dispersion" of the mode windows' Graphs menus.
void OpenNormalisedDispersionGraph(platform::Window& owner, Model& model);

}  // namespace kesta::ui
