// The fit of the shaped scatterer: the direct and simplex searches over its six quantities, the field or the
// cross-sections of the design as they stand, and the steps, weights and shape coefficients of the fit.
#pragma once

#include <string>

#include "core/aids/shape_fit.h"
#include "ui/graphs/graph_window.h"
#include "ui/graphs/search_progress.h"

namespace kesta::ui {

class TScattererFitWindow : public TGraphWindow {
public:
    TScattererFitWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                        std::optional<GraphFamily> family);
    void Setup() override;
    void Respond(GraphButton button) override;

    const ShapeFitSettings& Settings() const { return settings_; }
    bool ShapeView() const { return shapeView_; }
    const std::string& StatusText() const { return status_; }

protected:
    void Paint(platform::Canvas& canvas) override;

private:
    void Run(bool simplex);
    /// The live display of a run, drawn at once over what the window shows.
    void ClearProgress(platform::Canvas& canvas) const;
    void DrawHead(platform::Canvas& canvas) const;
    void DrawProgress(platform::Canvas& canvas) const;
    void ToggleView();
    void EditSteps();
    void EditWeights();
    void EditCoefficients();
    /// The shape view's profiles, as the design asks for them; the partition factor's dialog where it varies.
    void ShowShape();

    ShapeFitSettings settings_;
    bool shapeView_ = false;
    std::string status_;
    double merit_ = 0;
    bool running_ = false;
    SearchTrace trace_;
    int pass_ = 1;
    /// The spread of each variable over the simplex, and the lowest merit; empty outside the simplex search.
    std::vector<double> spreads_;
    double best_ = 0;
    /// The half-height of the field view as last drawn, in steps of 5 %.
    int fieldScale_ = 1;
};

/// Why a fit was not run.
void ShowShapeFitRefusal(platform::Owner owner, ShapeFitRefusal refusal);

/// Opens the window over the design window, with the field computed first if there is none; a beam that stops in the
/// scatterers is told, and no window opens.
void OpenScattererFitWindow(platform::Window& owner, Session& session);

}  // namespace kesta::ui
