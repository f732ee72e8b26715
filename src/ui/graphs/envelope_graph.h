// The beam envelopes against the distance: the horizontal envelope above, the vertical one below, each with its
// momentum envelope and the centre of the beam, under the sketch of the lattice and, if chosen, the chamber walls.
#pragma once

#include "ui/graphs/distance_graphs.h"

namespace kesta::ui {

class TEnvelopeGraphWindow : public TDistanceGraphWindow {
public:
    using TDistanceGraphWindow::TDistanceGraphWindow;

    void Setup() override;
    void Respond(GraphButton button) override;

protected:
    StoredGraph CaptureNewGraph() override;
    DistanceFigure Describe() const override;
    void DrawCurves(platform::Canvas& canvas, const DistanceLayout& layout, const DistanceAxis& axis,
                    const ShownGraph& graph) override;
};

/// The note on the optics that the envelopes come from.
std::string EnvelopeNote(const Model& model);

/// "Beam envelopes" of the ring and line windows' Graphs menus.
void OpenEnvelopeGraph(platform::Window& owner, Session& session);

}  // namespace kesta::ui
