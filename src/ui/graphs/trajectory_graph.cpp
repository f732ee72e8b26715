/*
 * Captures a particle track into a stored graph and presents it in one window, either as position
 * against distance or as phase-space plots, plain or normalised. DistanceView and Normalised
 * select the view, and the scale fitting, captions, figure descriptions and series choice all read
 * them. A button press changes these flags first, then refits the scales from the newest stored
 * graph and invalidates the window. Upper and Lower hold the axes in both views: the two distance
 * plots in one, the left and right squares in the other.
 */
#include "ui/graphs/trajectory_graph.h"

#include <algorithm>

#include "base/number_text.h"
#include "core/model/plot_limits.h"
#include "core/model/points.h"
#include "core/model/unit_search.h"
#include "core/optics/orbit_point.h"
#include "core/orbits/correction_units.h"
#include "platform/dialog.h"
#include "ui/common/input.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/graph_series.h"
#include "ui/tables/track_tables.h"

namespace kesta::ui {

// Slots count from 1 while the vectors fill from index 0, so point j ends up at index j - 1. With
// a loss at slot 40 and 101 points asked for, 40 are requested, the loss point included.
StoredGraph CaptureTrajectory(const Model& model, int pointCount)
{
    // A lost particle's curve ends at the loss mark.
    if (const int loss = model.Orbit.TrackLossSlot; loss > 0) pointCount = std::min(pointCount, loss);
    StoredGraph graph = CaptureGraph(model, GraphFamily::Trajectories, pointCount);
    const int count = graph.PointCount;
    // Optics are stored for the first turn at most, whereas the survey points below run over the
    // whole track, so Twiss can be shorter than TrackSurvey.
    const int oneTurn = std::min(count, model.Lattice.EndSlot());
    graph.Twiss.reserve(oneTurn);
    for (int k = 1; k <= oneTurn; ++k) graph.Twiss.push_back(GetTwissPoint(model.Twiss, k));
    // Point j of a multi-turn track lies at the entry of its unit in its turn.
    const int n = model.Lattice.UnitCount;
    // The test for n > 0 also keeps the division in the loop from dividing by zero in an empty
    // lattice.
    const bool turns = model.Orbit.MultiTurnDisplay && n > 0;
    graph.TrackSurvey.reserve(count);
    for (int j = 1; j <= count; ++j) {
        // The last argument is the number of points in the completed turns. Integer division does
        // the rounding: with n = 100, point 250 gives 249 / 100 * 100 = 200, while points 1 to 100
        // give 0. A track not shown over several turns passes 0 throughout.
        const OrbitPoint p =
            ComputeOrbitPointInSpace(model, StudyOf(model.State.ModeName), j, turns ? (j - 1) / n * n : 0);
        graph.TrackSurvey.push_back(
            {{p.Position.X, p.HorizontalAngle}, {p.Position.Y, 0}, {p.Position.Z, p.Elevation}});
    }
    return graph;
}

TTrajectoryGraphWindow::TTrajectoryGraphWindow(platform::Window& owner, Session& session, std::string_view title,
                                               ActionText code, std::optional<GraphFamily> family)
    : TTwoViewGraphWindow(owner, session, title, code, family)
{
}

StoredGraph TTrajectoryGraphWindow::CaptureNewGraph()
{
    // One point more than PointCount, because a point lies at the entry of its unit and the curve
    // needs an end after the last one. FitScales takes its path length to the same PointCount + 1.
    return CaptureTrajectory(model_, PointCount + 1);
}

// Both view flags must be set before FitScales, which branches on them through TrackExtent.
void TTrajectoryGraphWindow::Setup()
{
    TGraphWindow::Setup();
    DistanceView = true;
    Normalised = false;
    SetCaption(GraphButton::B3, "Off(V)");
    SetCaption(GraphButton::B12, "Ph.Sp.");
    // The monitors and correctors that a correction may use are those of the lattice again, all in normal use.
    const Lattice& lattice = model_.Lattice;
    model_.Correction = {CollectPlaneEquipment(lattice, Plane::Horizontal),
                         CollectPlaneEquipment(lattice, Plane::Vertical)};
    FitScales();
}

// Gives both plots the same scale, so the two planes can be compared by eye. In the distance view
// RangeHigh is a path length; in phase space it is the largest value on the horizontal axis. Axes
// entered by hand are overwritten here.
void TTrajectoryGraphWindow::FitScales()
{
    const double scale = TrackExtent();
    if (DistanceView) {
        const double length = PathLengthBetweenUnits(model_.Lattice, 1, PointCount + 1);
        Upper = Lower = PlotRecord{0, length, scale};
    } else {
        Upper = Lower = PlotRecord{0, scale, scale};
    }
}

// Takes the larger extent of the two planes, hidden or not. With no graph on show the extent stays
// 0 and OpeningScale decides what to make of it.
double TTrajectoryGraphWindow::TrackExtent()
{
    // Over the positions of the track, as the newest stored graph holds them; its last point may be a loss mark.
    double largest = 0;
    if (const auto shown = ShownGraphs(); !shown.empty()) {
        const StoredGraph& graph = *shown.back().Graph;
        for (const Plane plane : BothPlanes) {
            if (DistanceView) {
                Series positions = OrbitPositions(graph, plane);
                // Cutting to PointCount drops the extra end point of a full capture, so that it
                // cannot set the scale.
                if (std::ssize(positions.Values) > PointCount) positions.Values.resize(PointCount);
                largest = std::max(largest, LargestMagnitude(positions));
                continue;
            }
            XYSeries phase = Normalised ? NormalisedOrbitPhase(graph, plane) : OrbitPhase(graph, plane);
            if (std::ssize(phase.Values) > PointCount) phase.Values.resize(PointCount);
            for (const auto& p : phase.Values) {
                // Points without a value are skipped. Only the position coordinate is measured,
                // and FitScales uses the result for the angle axis as well.
                if (p) largest = std::max(largest, std::abs(p->X));
            }
        }
    }
    return OpeningScale(largest);
}

// Several buttons change meaning with the view. Those without a use in the current one must return
// here, or the default branch would hand them to the base window.
void TTrajectoryGraphWindow::Respond(GraphButton button)
{
    switch (button) {
        case GraphButton::B1: return DistanceView ? TGraphWindow::Respond(button) : ScalePhaseSpace();
        case GraphButton::B2:
            if (DistanceView) TGraphWindow::Respond(button);
            return;
        // The flag pairs differ by view: 4 and 5 show or hide the distance plots, 6 and 7 the
        // phase-space squares.
        case GraphButton::B3: return DistanceView ? CyclePlanes(4, 5) : CyclePlanes(6, 7);
        case GraphButton::B4:
        case GraphButton::B10:
        case GraphButton::B10L:
        case GraphButton::B11L: return;  // nothing in this window
        case GraphButton::B12: return SwitchView();
        case GraphButton::B12L:
            if (!DistanceView) SwitchNormalisation();
            return;
        default: return TGraphWindow::Respond(button);
    }
}

void TTrajectoryGraphWindow::Wall()
{
    if (!DistanceView) return;  // the phase plots have no walls
    TGraphWindow::Wall();
    if (!WallsShown) return;
    // The scale takes in the farthest wall as it is, so that the walls are on show.
    const double walls =
        std::max(ChamberApertureExtrema(model_, Plane::Horizontal), ChamberApertureExtrema(model_, Plane::Vertical));
    // A track reaching 0.02 with walls at 0.05 gives 0.05 for both plots; a track beyond the walls
    // keeps its own extent.
    Upper.Scale = Lower.Scale = std::max(TrackExtent(), walls);
}

// Starts the other view afresh: un-normalised, all plots shown, the full unit range and no walls.
// DistanceView has to flip first, since the captions, the code and FitScales depend on it.
void TTrajectoryGraphWindow::SwitchView()
{
    DistanceView = !DistanceView;
    Normalised = false;
    for (const int flag : {1, 2, 4, 5, 6, 7}) PlotFlag(flag) = true;
    FirstUnit = 1;
    LastUnit = PointCount;
    WallsShown = false;
    SetCaption(GraphButton::B3, "Off V");
    SetCaption(GraphButton::B12, DistanceView ? "Ph.Sp." : "Re.Sp.");
    SetCaption(GraphButton::B12L, DistanceView ? "" : "Norm");
    SetCaption(GraphButton::B2, DistanceView ? "Range" : "");
    SetCaption(GraphButton::B11, DistanceView ? "Wall" : "");
    SetCode(DistanceView ? "GH" : "GI");
    FitScales();
    Invalidate();
}

// The scales must be fitted again because normalised coordinates are in other units, m1/2 instead
// of metres and radians.
void TTrajectoryGraphWindow::SwitchNormalisation()
{
    Normalised = !Normalised;
    SetCaption(GraphButton::B12L, Normalised ? "UnNor" : "Norm.");
    SetCode(Normalised ? "GJ" : "GI");
    FitScales();
    Invalidate();
}

// Upper serves the left square and Lower the right one. The ids asked for below must keep the
// order of the fields, as the answers are used by position. All four must be positive, and a
// dialog left without an answer changes nothing.
void TTrajectoryGraphWindow::ScalePhaseSpace()
{
    const auto field = [](int id, std::string label, double value) {
        return platform::Edit{id, std::move(label), platform::AsFixed(value, 6), 13};
    };
    Dialog dialog{"AXES  FOR  GRAPHS",
                  {field(101, "Max. value on horiz-axis (left)", Upper.RangeHigh),
                   field(102, "Max. value on vert-axis (left)", Upper.Scale),
                   field(103, "Max. value on horiz-axis (right)", Lower.RangeHigh),
                   field(104, "Max. value on vert-axis (right)", Lower.Scale)}};
    const auto axes = AskUntilValid(*this, dialog, [](Input& in) {
        const auto values = in.Reals("scale", 101, 102, 103, 104);
        in.RequirePositive("Scale", values[0], values[1], values[2], values[3]);
        return values;
    });
    if (!axes) return;
    Upper = {0, (*axes)[0], (*axes)[1]};
    Lower = {0, (*axes)[2], (*axes)[3]};
    Invalidate();
}

DistanceFigure TTrajectoryGraphWindow::DescribeDistance() const
{
    DistanceFigure f;
    // A plot shows only if its general flag (1 or 2) and its flag for this view are both on.
    f.UpperShown = PlotFlag(1) && PlotFlag(4);
    f.LowerShown = PlotFlag(2) && PlotFlag(5);
    const auto texts = [](double scale) {
        // Both axis ends use the decimals chosen for the positive scale, so the two labels match
        // in precision.
        const int decimals = ChooseDecimalPlaces(scale, 8, 6);
        return std::array<std::string, 3>{"[m]", AxisNumber(scale, 8, decimals), AxisNumber(-scale, 8, decimals)};
    };
    f.UpperTexts = texts(Upper.Scale);
    f.LowerTexts = texts(Lower.Scale);
    f.UpperTitle = "Horizontal trajectory";
    f.LowerTitle = "Vertical trajectory";
    f.SelectorLabel = "Track ";
    const GraphLayout& g = Layout;
    if (f.UpperShown) f.Legends.push_back({{"Horizontal", "beam track", "x"}, g.UpperCentreY - g.PlotHalfHeight});
    if (f.LowerShown) f.Legends.push_back({{"Vertical", "beam track", "z"}, g.LowerCentreY - g.PlotHalfHeight});
    f.SketchOwnPlane(session_.SketchedUnits);
    f.ShadeTurns = true;
    f.Walls = WallsShown;
    f.RotationBands = model_.Options.RotationPlanesOn;
    if (model_.Orbit.LinearOpticsOrbit) f.Note = "Note: Linear optics";
    // The curves of a lost particle end at the loss; the note says where and when.
    if (const std::string loss = TrackLossText(model_); !loss.empty()) {
        // The loss text is appended to a linear optics note, so neither hides the other.
        f.Note = f.Note.empty() ? loss : f.Note + "  -  " + loss;
    }
    return f;
}

SquareFigure TTrajectoryGraphWindow::DescribePhaseSpace() const
{
    SquareFigure f;
    f.LeftShown = PlotFlag(1) && PlotFlag(6);
    f.RightShown = PlotFlag(2) && PlotFlag(7);
    if (Normalised) {
        f.LeftNames = {"Xn [m1/2]", "X'n [m1/2]"};
        f.RightNames = {"Zn [m1/2]", "Z'n [m1/2]"};
        f.LeftTitle = "Horizontal normalised track";
        f.RightTitle = "Vertical normalised track";
        f.LeftLegend = {"Xn-X'n, Horiz., norm.", "phase space"};
        f.RightLegend = {"Zn-Z'n, Vert., norm.", "phase space"};
    } else {
        f.LeftNames = {"x [m]", "x' [rad]"};
        f.RightNames = {"z [m]", "z' [rad]"};
        f.LeftTitle = "Horizontal trajectory";
        f.RightTitle = "Vertical trajectory";
        f.LeftLegend = {"x-x', Horizontal", "phase space"};
        f.RightLegend = {"z-z', Vertical", "phase space"};
    }
    f.SelectorLabel = "Graph ";
    f.Note = TrackLossText(model_);
    return f;
}

DistancePlaneSeries TTrajectoryGraphWindow::DistanceSeries() const
{
    // The function itself is handed over, the same one TrackExtent measures, so the curves drawn
    // and the scale rest on the same values.
    return OrbitPositions;
}

PlaneSeries TTrajectoryGraphWindow::PhaseSeries() const
{
    // Must choose by the same flag as TrackExtent, or the squares would be drawn to the scale of
    // the other coordinates.
    return Normalised ? NormalisedOrbitPhase : OrbitPhase;
}

void OpenTrajectoryGraph(platform::Window& owner, Session& session)
{
    OpenGraphWindow<TTrajectoryGraphWindow>(owner, session, "TRAJECTORY PLOTS", "GH", GraphFamily::Trajectories);
}

}  // namespace kesta::ui
