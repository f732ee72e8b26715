// The closed orbit of the ring against the distance: the horizontal plane above, the vertical one below. A computed
// orbit is drawn as curves, a measured one as bars at its monitors; the pickups and correctors of the lattice can be
// marked on the plots, each in the colour of its state.
#pragma once

#include "ui/graphs/distance_graphs.h"

namespace kesta::ui {

/// The units of one kind in one plane, in lattice order, and how many there are.
struct PlaneUnits {
    std::vector<int> Units;
    std::vector<int> States;  ///< 0: the reading is set to zero; 1: normal
    int Count() const { return static_cast<int>(Units.size()); }
};

class TClosedOrbitGraphWindow : public TDistanceGraphWindow {
public:
    TClosedOrbitGraphWindow(platform::Window& owner, Model& model, std::string_view title, ActionText code,
                            std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

    PlaneUnits HPickups, VPickups, HCorrectors, VCorrectors;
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
void OpenClosedOrbitGraph(platform::Window& owner, Model& model);

}  // namespace kesta::ui
