// A graph window of two views of each plane: against the distance, one plot above the other, or in phase space, two
// square plots side by side. The window describes each view's figure and names the series of each plane; the screen
// and the printed page are drawn from them alike.
#pragma once

#include "ui/graphs/distance_graphs.h"
#include "ui/graphs/square_graphs.h"

namespace kesta::ui {

class TTwoViewGraphWindow : public TGraphWindow {
public:
    using TGraphWindow::TGraphWindow;

protected:
    void Paint(platform::Canvas& canvas) final;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) final;
    bool PlotsAlongDistance() const override { return DistanceView; }

    virtual DistanceFigure DescribeDistance() const = 0;
    virtual SquareFigure DescribePhaseSpace() const = 0;
    /// What each plane shows in the view of that kind.
    virtual DistancePlaneSeries DistanceSeries() const = 0;
    virtual PlaneSeries PhaseSeries() const = 0;
};

}  // namespace kesta::ui
