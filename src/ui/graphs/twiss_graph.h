// The betatron amplitude functions above and the dispersion functions below, against the distance, for the graph
// just computed and those of the Twiss family kept in the store. "GT" shows the Twiss functions, "TE" the
// Teng-Edwards functions of coupled optics, which the same arrays then hold.
#pragma once

#include "ui/graphs/distance_graphs.h"

namespace kesta::ui {

class TTwissGraphWindow : public TDistanceGraphWindow {
public:
    TTwissGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                      std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

protected:
    void Paint(platform::Canvas& canvas) override;
    DistanceFigure Describe() const override;
    void DrawCurves(platform::Canvas& canvas, const DistanceLayout& layout, const DistanceAxis& axis,
                    const ShownGraph& graph) override;

private:
    void SwitchDispersion();
};

/// "Twiss parameters" and "Teng-Edwards (TWISS) parameters" of the mode windows' Graphs menus.
void OpenTwissGraph(platform::Window& owner, Session& session);
void OpenTengEdwardsGraph(platform::Window& owner, Session& session);

}  // namespace kesta::ui
