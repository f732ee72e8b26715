// The base of every graph window: the bar of 23 buttons, the ranges and scales of an upper and a lower (or left and
// right) plot, and the window's family in the session's graph memory. It stores the graph just computed on opening
// and draws from the stored copies only, so that neither painting, printing, EPS nor Back touches the lattice or its
// optics.
//
// A derived window paints its graph (`Paint` for the screen, `DrawGraph` for the printed page), gives captions to
// the buttons that mean something to it and answers them in `Respond`, passing the others on to the base:
//
//     void TTwissGraphWindow::Respond(GraphButton button)
//     {
//         if (button == GraphButton::B3) return CyclePlanes();
//         TGraphWindow::Respond(button);
//     }
//
// It is opened with `OpenGraphWindow<TTwissGraphWindow>(owner, session, "TWISS PLOTS", "GT", GraphFamily::Twiss)`.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/model.h"
#include "platform/window.h"
#include "ui/common/layout_steps.h"
#include "ui/common/printer_pages.h"
#include "ui/common/session.h"
#include "ui/graphs/eps/eps_writer.h"
#include "ui/graphs/graph_buttons.h"

namespace kesta::ui {

/// The height of a graph window below its title bar, on the program's screen.
inline constexpr int GraphWindowHeight =
    3 * (LayoutStep200 + LayoutStep20) + LayoutStep50 + LayoutStep20 + 2 * LayoutStep4;

/// The horizontal range and the vertical full scale of one plot. In distance views the range is the distance [m]
/// at the entry of the first unit shown and at the exit of the last.
struct PlotRecord {
    double RangeLow = 0, RangeHigh = 1, Scale = 1;
};

/// The screen layout of the plots (pixels of the 1024-wide screen).
struct GraphLayout {
    int UpperCentreY = static_cast<int>(ScreenWidth / 6.4 + 0.5);
    int UpperBaseY = static_cast<int>(ScreenWidth / 3.2 + 0.5) - LayoutStep10;
    int LowerCentreY = LayoutStep500;
    int PlotLeftX = LayoutStep100 + LayoutStep25;
    int LeftSquareX = LayoutStep200 + LayoutStep50;
    int CentreX = LayoutStep500;
    int RightSquareX = LayoutStep700 + LayoutStep50;
    int PlotWidth = 10 * (3 * LayoutStep20 + LayoutStep25);
    int SquareHalfSize = 5 * (LayoutStep20 + LayoutStep25);
    int PlotHalfHeight = 5 * (LayoutStep20 + LayoutStep10);
    int LargeSquareHalfSize = 5 * LayoutStep60;
};
inline constexpr GraphLayout Layout{};

/// A stored graph to draw, with its number in the family.
struct ShownGraph {
    int Number;
    const StoredGraph* Graph;
};

class TGraphWindow : public platform::Window {
public:
    /// `family` is none for a window that keeps no graphs. The graph code is the window's own from then on.
    TGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                 std::optional<GraphFamily> family);
    ~TGraphWindow() override;

    /// Makes the buttons and keeps the present results as the family's newest graph (the oldest goes if the
    /// family is full). A derived set-up calls this first, then sets its captions, ranges and scales.
    virtual void Setup();

    /// What the release of a button does.
    virtual void Respond(GraphButton button);

    const ActionText& Code() const { return code_; }
    std::optional<GraphFamily> Family() const { return family_; }
    /// The graphs of the family in the store; −1 for a window that keeps none.
    int GraphCount() const;
    int CurrentGraph() const { return currentGraph_; }
    bool AllGraphs() const { return allGraphs_; }
    const std::string& Caption(GraphButton button) const;

    /// The stored graphs to draw, by number: all, or the current one. A graph that has gone from the store is told
    /// to the user once, and what remains is drawn.
    std::vector<ShownGraph> ShownGraphs();

    PlotRecord Upper, Lower;
    int FirstUnit = 1, LastUnit = 1;
    int PointCount = 0;
    int ClipFirst = 1, ClipLast = 1;
    int CurrentUnit = 1;
    bool WallsShown = false;
    bool DistanceView = true;
    bool Normalised = false;
    bool GraphSaved = false;
    bool GraphFill = false;
    /// The window shows one turn of the lattice, even in a multi-turn display; set before `Setup`.
    bool OneTurn = false;
    std::array<bool, 7> PlotFlags{true, true, true, true, true, true, true};
    bool& PlotFlag(int n) { return PlotFlags[n - 1]; }
    bool PlotFlag(int n) const { return PlotFlags[n - 1]; }

protected:
    Session& session_;
    Model& model_;

    void SetCaption(GraphButton button, std::string_view caption);
    /// A window of two views changes its graph code with its view.
    void SetCode(ActionText code);
    /// Button 3: both planes, then the horizontal alone, then the vertical alone, and both again, with the plot
    /// frames numbered (0 for none) shown as their planes are; the caption names the next step.
    void CyclePlanes(int horizontalFrame = 0, int verticalFrame = 0);

    /// Whether the view on show plots against the distance, which takes the extra width of a wide window; other
    /// views keep their square plots and are centred.
    virtual bool PlotsAlongDistance() const { return false; }
    int LayoutWidth(int available) const override { return PlotsAlongDistance() ? available : ScreenWidth; }

    /// Draws the printed page. The base prints nothing.
    virtual void DrawGraph(platform::Canvas& /*page*/, const PrinterMetrics& /*metrics*/) {}
    /// What the EPS writer gets: the base fills every field that the window holds.
    virtual EpsGraph MakeEpsGraph();
    /// The points of the stored graph that the window keeps: the present results at points 1 to n.
    virtual StoredGraph CaptureNewGraph();
    /// Keeps the present results as the family's newest graph, which becomes the current one and is not yet saved;
    /// the oldest goes, with a word, if the family is full.
    void StorePresentGraph();

    // The base responses.
    void Scale();
    void Range();
    void Show();
    void ClipGraph();
    void AllSingle();
    void NextGraph();
    void PreviousGraph();
    virtual void Wall();
    void Erase();
    void Save();
    void ColourOrMonochrome();
    void Print();
    void Back();
    void Write();

    void CloseBox() override { Back(); }

private:
    ActionText code_;
    std::optional<GraphFamily> family_;
    std::vector<std::unique_ptr<TGraphButton>> buttons_;
    int currentGraph_ = 1;
    bool allGraphs_ = false;

    TGraphButton* Button(GraphButton button) const;
    std::vector<StoredGraph>* Stored();
};

/// Opens a graph window over `owner`: the window's set-up runs before it shows.
template <class W, class... Extra>
W& OpenGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                   std::optional<GraphFamily> family, Extra&&... extra)
{
    SetActionCode(session.Model.State, code);
    auto window = std::make_unique<W>(owner, session, title, code, family, std::forward<Extra>(extra)...);
    window->Setup();
    return platform::Open(std::move(window));
}

}  // namespace kesta::ui
