// The tune diagram ("GQ"): horizontal against vertical tune with the resonance lines up to a chosen order, the
// working points of the stored runs and the space-charge tune shift; and the tunes against the momentum deviation
// in a pair of square plots ("QP"). Outside a closed ring the same views show phase advances in radians.
#pragma once

#include "ui/graphs/graph_window.h"
#include "ui/graphs/resonance_lines.h"

namespace kesta::ui {

class TTuneDiagramWindow : public TGraphWindow {
public:
    using TGraphWindow::TGraphWindow;

    void Setup() override;
    void Respond(GraphButton button) override;

    bool TuneDiagramView = true;
    TuneWindow Window;
    int ResonanceOrder = 5;
    double QhScaleLow = 0, QvScaleLow = 0;

protected:
    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;
    EpsGraph MakeEpsGraph() override;

private:
    struct Look;
    void Draw(platform::Canvas& canvas, const Look& look);
    void DrawTuneView(platform::Canvas& canvas, const Look& look);
    void DrawMomentumView(platform::Canvas& canvas, const Look& look);
    void ScaleTunes();
    void ScaleMomentumPlots();
    void ToggleView();
    void SetOrderCaptions(bool shown);
};

/// "Tune diagram" of the ring and line windows and "Blank tune diagrams  and resonance pattern" of the main one.
void OpenTuneDiagram(platform::Window& owner, Session& session);

/// "GQ": the tune window, its resonance lines and working points.
void WriteTuneDiagramEps(const EpsGraph& graph, EpsDocument& eps);

}  // namespace kesta::ui
