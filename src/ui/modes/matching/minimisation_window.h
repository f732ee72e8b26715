// "MATCHING BY MINIMISATION": the two searches run from the button bar under live optics, the present and wanted
// values at the points of the line, the mismatch factor, a trace of the progress and the graphs of the line.
#pragma once

#include <string>
#include <vector>

#include "core/matching/searches.h"
#include "ui/graphs/graph_window.h"
#include "ui/graphs/search_progress.h"

namespace kesta::ui {

class TModeWindow;

class TMinimisationWindow : public TGraphWindow {
public:
    TMinimisationWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                        std::optional<GraphFamily> family, TModeWindow& modeWindow);

    void Setup() override;
    void Respond(GraphButton button) override;

    /// The searches, as the buttons start them.
    void RunDirect();
    void RunSimplex();
    void ExtraCycles();
    void DivideSteps();
    void MultiplySteps();
    void CycleGraphs();

    const std::string& StatusText() const { return status_; }

protected:
    void Paint(platform::Canvas& canvas) override;

private:
    void Rescale();
    void Run(bool simplex);

    void DrawValues(platform::Canvas& canvas) const;
    void DrawHelp(platform::Canvas& canvas) const;
    void DrawGraphs(platform::Canvas& canvas) const;

    TModeWindow& modeWindow_;
    int graphKind_ = 1;  ///< 1 Twiss, 2 emittances, 3 beam sizes
    std::string status_;
    std::string meritLine_;
    SearchTrace trace_;
    int pass_ = 1;
    bool running_ = false;
    /// The spread of each variable over the simplex, and the lowest merit; empty outside the simplex search.
    std::vector<double> spreads_;
    double best_ = 0;
};

/// Opens the window over the matching window.
void OpenMinimisationWindow(TModeWindow& owner, Session& session);

}  // namespace kesta::ui
