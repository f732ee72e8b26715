// The geometry of the machine seen from above or from the side: every unit an outline on the survey coordinates,
// a line for a drift, a box for a quadrupole, a wedge for a dipole, and symbols for the other kinds. "G1" is the
// plan view X-Y, "G2" the elevation X-Z and "G3" the side elevation Y-Z.
#pragma once

#include <array>
#include <vector>

#include "ui/graphs/graph_window.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

enum class SurveyView { Plan, Elevation, SideElevation };

SurveyView SurveyViewOf(const ActionText& code);

/// One stroke of an outline, in the view's metres.
struct OutlinePart {
    enum Kind { Line, Box, Scatterer, Monitor } Kind = Line;  ///< boxes are filled if the graph says so
    std::vector<platform::Point> Points;
};

/// The window of the view in metres: a square of ten grid cells, from (−OffsetX, −OffsetY).
struct SurveyFrame {
    double GridSpacing = 1, OffsetX = 0, OffsetY = 0;
};

/// The outlines of the units of a stored survey graph, in its own unit range, skipping the units that lie wholly
/// beyond the frame's neighbourhood.
std::vector<OutlinePart> SurveyOutlines(const StoredGraph& graph, SurveyView view, const SurveyFrame& frame,
                                        const ShownUnitKinds& shown);

/// The segments of a stored track in the plan view, through the units without field in its own unit range, skipping
/// those that lie wholly beyond the frame's neighbourhood.
std::vector<std::array<platform::Point, 2>> TrackInView(const StoredGraph& graph, const SurveyFrame& frame);

/// The view coordinates of a survey point.
platform::Point ViewPoint(const SurveyPoint& point, SurveyView view);

/// The frame that holds the whole geometry of a graph, centred.
SurveyFrame FittingSurveyFrame(const StoredGraph& graph, SurveyView view);

/// What a rectangle dragged over the plot square proposes: the grid spacing [m] that makes the rectangle fill the
/// square, and the shifts [m] from the default position that bring its lower left corner to the square's.
struct SurveyZoom {
    double GridSpacing = 0, ShiftX = 0, ShiftY = 0;

    /// Below a centimetre the grid is refused.
    bool TooSmall() const { return !(GridSpacing >= 0.01); }
};

/// The zoom to the rectangle with these opposite corners, on the program's screen, in either order.
SurveyZoom ProposeZoom(const SurveyFrame& frame, const SurveyFrame& defaults, platform::Point a, platform::Point b);

/// The frame that a zoom makes.
SurveyFrame ZoomedFrame(const SurveyFrame& defaults, const SurveyZoom& zoom);

class TSurveyGraphWindow : public TGraphWindow {
public:
    TSurveyGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                       std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

    SurveyFrame Frame, DefaultFrame;
    bool GridShown = true;

protected:
    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;
    EpsGraph MakeEpsGraph() override;
    StoredGraph CaptureNewGraph() override;
    /// A rectangle dragged with the left button zooms to it.
    void Mouse(const platform::MouseEvent& event) override;

private:
    /// "GR": the plan view with the tracks of the trajectory family drawn through it.
    bool Tracks() const;
    void Write();
    void DrawTrack(platform::Canvas& canvas, const StoredGraph& graph, const PlotFrame& frame,
                   const platform::Pen& pen);
    void Zoom();
    /// Draws the view again with the rubber band from the first corner to the other.
    void ShowRubberBand();
    void ZoomToRubberBand();
    void Widths();
    void Fill();
    void RangeOfGraph();
    void ShowFillCaption();
    StoredGraph* Current();

    std::array<platform::Point, 2> bandCorners_{};  ///< where the drag began, and where the mouse is
    bool dragging_ = false;
};

void OpenPlanView(platform::Window& owner, Session& session);
/// The plan view with the stored trajectories, "GR".
void OpenSurveyTrajectories(platform::Window& owner, Session& session);
void OpenElevationView(platform::Window& owner, Session& session);
void OpenSideElevationView(platform::Window& owner, Session& session);

/// "G1", "G2", "G3".
void WriteSurveyEps(const EpsGraph& graph, EpsDocument& eps);

}  // namespace kesta::ui
