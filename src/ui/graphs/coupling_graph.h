// The coupling coefficients C of the difference resonance and K of the sum resonance at one observer, as vectors in
// two phasor diagrams side by side, real part across and imaginary part up; after a coupling fit the contributions
// of the fitted units follow the vectors tip to tail, so that the chain shows how the correction cancels them.
#pragma once

#include "ui/graphs/square_graphs.h"

namespace kesta::ui {

/// Its own copy of the coefficients and contributions: Step and GoTo change the copy, and Write and Back hand it
/// back to the model, where the EPS form and the next opening find it.
class TCouplingGraphWindow : public TGraphWindow {
public:
    using TGraphWindow::TGraphWindow;

    void Setup() override;
    void Respond(GraphButton button) override;

    const CouplingFitSettings& ShownSettings() const { return shown_; }

protected:
    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;
    void CloseBox() override { BackToTable(); }

private:
    /// A fit's contributions are there; they belong to the fit's observer, which then cannot change.
    bool FitShown() const;
    SquareFigure Describe() const;
    void DrawVectors(platform::Canvas& canvas, const SquareLayout& layout) const;
    void DrawLegends(platform::Canvas& canvas) const;
    void ScaleDiagrams();
    void StepObserver();
    void GoToObserver();
    void ObserveAt(int unit);
    void ToggleTags();
    void WriteEps();
    void BackToTable();

    CouplingFitSettings shown_;
};

/// "Linear coupling, difference + sum resonances, single/summed": opens the window while a coupling table is on
/// show, and does nothing otherwise.
void OpenCouplingGraph(platform::Window& owner, Session& session);

/// The graph codes that the coupling commands leave, whose EPS form is that of this window.
bool IsCouplingGraphCode(std::string_view code);

/// "JA", "JR", "FA", "FJ", "EA", "EJ": the two phasor diagrams with the vectors and chains of the model's
/// `Coupling.FitSettings`; the ranges and scales of the window are the half sides across and up.
void WriteCouplingEps(const EpsGraph& graph, EpsDocument& eps);

}  // namespace kesta::ui
