// The closed orbit of the ring against the distance: the horizontal plane above, the vertical one below. A computed
// orbit is drawn as curves, a measured one as bars at its monitors; the pickups and correctors of the lattice can be
// marked on the plots, each in the colour of its state. Each opening makes every monitor and corrector of the lattice
// take part in corrections again; the window's editors and its correction then use those lists.
#pragma once

#include "ui/graphs/distance_graphs.h"

namespace kesta::ui {

class TClosedOrbitGraphWindow : public TDistanceGraphWindow {
public:
    TClosedOrbitGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                            std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

    bool ShowPickupsAndCorrectors = false;

protected:
    DistanceFigure Describe() const override;
    void DrawCurves(platform::Canvas& canvas, const DistanceLayout& layout, const DistanceAxis& axis,
                    const ShownGraph& graph) override;
    void Paint(platform::Canvas& canvas) override;

private:
    void Correct();
    void Edit(Plane plane);
    void SwitchMarks();
    void DrawMarks(platform::Canvas& canvas, const DistanceLayout& layout, const StoredGraph* last);
};

/// "Closed Orbits" of the ring window's Graphs menu.
void OpenClosedOrbitGraph(platform::Window& owner, Session& session);

}  // namespace kesta::ui
