/*
 * Draws a lattice as seen from above or from the side, and in the trajectory family the tracks
 * over its plan, on the screen, on the printed page and as EPS. SurveyOutlines turns a stored
 * graph's survey points into parts in machine metres, TrackInView does the same for a track, and
 * the painters map these through a PlotFrame and clip them to a square of ten grid spacings a
 * side. The window's Frame holds the grid spacing and the two offsets added to positions, while
 * DefaultFrame, fitted in Setup, is the origin from which shifts are counted. Zoom by dialog and
 * zoom by mouse both replace Frame, renew Upper and ask for a repaint. Widths, fill and clip range
 * live in the stored graph itself.
 */
#include "ui/graphs/survey_graph.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/number_text.h"
#include "base/text.h"
#include "core/model/plot_limits.h"
#include "core/model/unit_kinds.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/input.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/plotting.h"
#include "ui/graphs/trajectory_graph.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Point;
using platform::Rect;

namespace {

constexpr std::string_view NoAction = "NO ACTION!";

// Steps from `a` by `k` times `b`; with a unit normal as `b`, a negative `k` gives the point at
// the same distance on the other side of the axis.
Point Plus(Point a, Point b, double k = 1)
{
    return {a.X + k * b.X, a.Y + k * b.Y};
}

}  // namespace

namespace {

/// The trajectory view draws the track through the units without field only.
bool IsFieldFree(UnitKind kind)
{
    return Declared(kind).FieldFree;
}

}  // namespace

// Gives the entry and exit of each field-free unit on the track, in plan coordinates whatever the
// window's code. The units of one turn are reused for a track of several turns, and segments that
// are wholly off the view or not finite are left out.
std::vector<std::array<Point, 2>> TrackInView(const StoredGraph& graph, const SurveyFrame& frame)
{
    std::vector<std::array<Point, 2>> segments;
    // The survey holds one point more than there are units: point i - 1 is the entry of unit i and
    // point i its exit.
    const int units = static_cast<int>(graph.Survey.size()) - 1;
    const int last = std::min(graph.ClipLast, static_cast<int>(graph.TrackSurvey.size()) - 1);
    // With no unit the remainder taken below would divide by zero, and with fewer units than
    // survey steps it could index past the end of the units.
    if (units < 1 || graph.Units.size() < std::size_t(units)) return segments;
    const double g = frame.GridSpacing;
    // The view spans -OffsetX to -OffsetX + 10 g across, likewise with OffsetY upwards. It is
    // widened here by three spacings left and right and by one below and above.
    const double aLow = -frame.OffsetX - 3 * g, aHigh = -frame.OffsetX + 13 * g;
    const double bLow = -frame.OffsetY - g, bHigh = -frame.OffsetY + 11 * g;
    for (int i = std::max(graph.ClipFirst, 1); i <= last; ++i) {
        // The remainder carries the track into later turns: with 100 units, step 101 gives (101 -
        // 1) % 100 = 0, the first unit again.
        if (!IsFieldFree(graph.Units[(i - 1) % units].UnitType.Kind())) continue;
        const Point p1 = ViewPoint(graph.TrackSurvey[i - 1], SurveyView::Plan);
        const Point p2 = ViewPoint(graph.TrackSurvey[i], SurveyView::Plan);
        // A segment is dropped when both ends lie beyond the same side. One that crosses the view
        // with both ends outside it stays, and the clipping at drawing time trims it.
        const bool beyond = (p1.X < aLow && p2.X < aLow) || (p1.X > aHigh && p2.X > aHigh) ||
                            (p1.Y < bLow && p2.Y < bLow) || (p1.Y > bHigh && p2.Y > bHigh);
        // One test serves four coordinates, since a NaN or an infinity in one of them leaves the
        // sum not finite.
        if (!beyond && std::isfinite(p1.X + p1.Y + p2.X + p2.Y)) segments.push_back({p1, p2});
    }
    return segments;
}

SurveyView SurveyViewOf(const ActionText& code)
{
    if (code == "G2") return SurveyView::Elevation;
    if (code == "G3") return SurveyView::SideElevation;
    // Codes other than G2 and G3 fall through to the plan, among them G1 and the GR of the
    // trajectory window.
    return SurveyView::Plan;
}

Point ViewPoint(const SurveyPoint& p, SurveyView view)
{
    switch (view) {
        case SurveyView::Elevation: return {p.X.Position, p.Z.Position};
        case SurveyView::SideElevation: return {p.Y.Position, p.Z.Position};
        default: return {p.X.Position, p.Y.Position};
    }
}

// Finds the grid that centres the whole survey in the square. The clip range plays no part, so
// narrowing the units shown does not move the picture.
SurveyFrame FittingSurveyFrame(const StoredGraph& graph, SurveyView view)
{
    if (graph.Survey.empty()) return {};
    double aLow = INFINITY, aHigh = -INFINITY, bLow = INFINITY, bHigh = -INFINITY;
    for (const SurveyPoint& s : graph.Survey) {
        const Point p = ViewPoint(s, view);
        // A point that is not finite is passed over, so that one bad survey value does not spoil
        // the limits for the rest.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        aLow = std::min(aLow, p.X);
        aHigh = std::max(aHigh, p.X);
        bLow = std::min(bLow, p.Y);
        bHigh = std::max(bHigh, p.Y);
    }
    // Without a finite point the limits are still +infinity and -infinity, the comparison fails,
    // and the frame of default values is returned.
    if (!(aHigh >= aLow)) return {};
    const double da = aHigh - aLow, db = bHigh - bLow;
    // One side serves both directions, which keeps angles and shapes true. The larger extent is
    // widened by a dipole half-width at either end, so that a magnet at the edge of the lattice
    // still fits.
    const double side = NiceScaleLimit(std::max(da, db) + 2 * graph.DipoleHalfWidth);
    // Half of the spare room goes to either side. For x from -2 to 6 and a side of 10, OffsetX = 2
    // + 0.5 * (10 - 8) = 3, so the view runs from -3 to 7 and leaves 1 m at both ends.
    return {0.1 * side, -aLow + 0.5 * (side - da), -bLow + 0.5 * (side - db)};
}

// Builds the parts for the units in the clip range, in unshifted machine coordinates, for the
// screen, the page and the EPS alike. The order of the parts matters: what is pushed later is
// drawn over what came before.
std::vector<OutlinePart> SurveyOutlines(const StoredGraph& graph, SurveyView view, const SurveyFrame& frame,
                                        const ShownUnitKinds& shown)
{
    std::vector<OutlinePart> parts;
    // Unit i needs Survey[i - 1] and Survey[i], so the count is held to what both lists can
    // supply.
    const int units = std::min(static_cast<int>(graph.Units.size()), static_cast<int>(graph.Survey.size()) - 1);
    const double g = frame.GridSpacing;
    const double aLow = -frame.OffsetX - 3 * g, aHigh = -frame.OffsetX + 13 * g;
    const double bLow = -frame.OffsetY - g, bHigh = -frame.OffsetY + 11 * g;
    // `ws`, half the quadrupole half-width, sizes monitors, correctors and cavities, so changing
    // the quadrupole width changes these too.
    const double wd = graph.DipoleHalfWidth, wq = graph.QuadHalfWidth, ws = 0.5 * wq;
    using K = OutlinePart;
    for (int i = std::max(graph.ClipFirst, 1); i <= std::min(graph.ClipLast, units); ++i) {
        const SurveyPoint& s1 = graph.Survey[i - 1];
        const SurveyPoint& s2 = graph.Survey[i];
        const Point p1 = ViewPoint(s1, view), p2 = ViewPoint(s2, view);
        // The test looks at the axis of the unit alone. The margin round the view keeps a unit
        // whose axis lies just outside while its body reaches in.
        const bool beyond = (p1.X < aLow && p2.X < aLow) || (p1.X > aHigh && p2.X > aHigh) ||
                            (p1.Y < bLow && p2.Y < bLow) || (p1.Y > bHigh && p2.Y > bHigh);
        if (beyond || !std::isfinite(p1.X + p1.Y + p2.X + p2.Y)) continue;
        double theta = 0;
        if (view == SurveyView::Plan) {
            // The mean of the entry and exit angles is the direction of the chord of a circular
            // arc: from 0 to 0.2 rad the chord lies at 0.1 rad, so the box stands square to the
            // line from p1 to p2.
            theta = 0.5 * (s1.X.Angle + s2.X.Angle);
        } else {
            const double e = 0.5 * (s1.Z.Angle + s2.Z.Angle);
            const bool forward =
                view == SurveyView::Elevation ? s1.X.Position < s2.X.Position : s1.Y.Position < s2.Y.Position;
            // Z.Angle is the slope against the direction of motion. Where the beam runs towards
            // smaller horizontal values, its direction in the view is (-cos e, sin e), and the
            // normal built from -e, (sin e, cos e), is perpendicular to it; with +e the box would
            // lean the wrong way.
            theta = forward ? e : -e;
        }
        // The unit's normal in the view, of unit length.
        const Point n{-std::sin(theta), std::cos(theta)};
        const auto box = [&](double w, enum OutlinePart::Kind kind = K::Box) {
            // The corners go round the box in order, both on the +n side and then both on the -n
            // side, because they are drawn as a polygon; another order would give crossed edges.
            parts.push_back({kind, {Plus(p1, n, w), Plus(p2, n, w), Plus(p2, n, -w), Plus(p1, n, -w)}});
        };
        const auto line = [&] { parts.push_back({K::Line, {p1, p2}}); };
        // Two lines along the unit without end faces, so the axis drawn between them stays
        // visible.
        const auto sides = [&](double w) {
            parts.push_back({K::Line, {Plus(p1, n, w), Plus(p2, n, w)}});
            parts.push_back({K::Line, {Plus(p1, n, -w), Plus(p2, n, -w)}});
        };
        // A single stroke across the axis at the entry point, for units drawn without length.
        const auto across = [&] { parts.push_back({K::Line, {Plus(p1, n, wq), Plus(p1, n, -wq)}}); };
        const auto monitor = [&] {
            const Point m{0.5 * (p1.X + p2.X), 0.5 * (p1.Y + p2.Y)};
            // Ten points that the painters take two by two as five separate strokes: the axis, the
            // two long sides, and a stub outwards from the middle of either side, from `ws` to 2
            // `ws`. The number of points must stay even.
            parts.push_back({K::Monitor,
                             {p1, p2, Plus(p1, n, ws), Plus(p2, n, ws), Plus(p1, n, -ws), Plus(p2, n, -ws),
                              Plus(m, n, ws), Plus(m, n, 2 * ws), Plus(m, n, -ws), Plus(m, n, -2 * ws)}});
        };
        const UnitOutline& u = graph.Units[i - 1];
        switch (u.UnitType.Kind()) {
            case UnitKind::Drift: line(); break;
            case UnitKind::Quadrupole:
            case UnitKind::SkewQuadrupole: box(wq); break;
            case UnitKind::ThinQuadrupole: across(); break;
            case UnitKind::SectorBend:
            case UnitKind::RectangularBend:
                // Edge angles turn the faces in the horizontal plane, so they are applied in the
                // plan and to bends without a vertical angle; other bends get a plain box about
                // the chord.
                if (view == SurveyView::Plan && u.BendAngleV == 0) {
                    // The faces turned by the edge angles.
                    const double sign = u.BendAngleH >= 0 ? 1 : -1;
                    // Each face is turned from the local beam direction, and `sign` mirrors this
                    // for a bend the other way. A bend from 0 to 0.2 rad with edge angles of 0.1
                    // has a1 = 0 + 0.1 and a2 = 0.2 - 0.1, both 0.1, so its faces are parallel.
                    const double a1 = s1.X.Angle + sign * u.EdgeAngle1, a2 = s2.X.Angle - sign * u.EdgeAngle2;
                    const Point d1{-std::sin(a1), std::cos(a1)}, d2{-std::sin(a2), std::cos(a2)};
                    parts.push_back(
                        {K::Box, {Plus(p1, d1, wd), Plus(p2, d2, wd), Plus(p2, d2, -wd), Plus(p1, d1, -wd)}});
                } else {
                    box(wd);
                }
                break;
            // A monitor or corrector that is switched off still leaves its axis line, so the drawn
            // lattice has no gap there.
            case UnitKind::HPickup: shown.HMonitors ? monitor() : line(); break;
            case UnitKind::VPickup: shown.VMonitors ? monitor() : line(); break;
            case UnitKind::HVPickup: shown.HMonitors || shown.VMonitors ? monitor() : line(); break;
            case UnitKind::HCorrector: shown.HCorrectors ? box(ws) : line(); break;
            case UnitKind::VCorrector: shown.VCorrectors ? box(ws) : line(); break;
            case UnitKind::HVCorrector: shown.HCorrectors || shown.VCorrectors ? box(ws) : line(); break;
            case UnitKind::Sextupole:
                // The axis goes first and the box after it, so on the screen and on paper the
                // box's brush covers the line inside it.
                line();
                if (shown.Sextupoles) box(wq);
                break;
            case UnitKind::Solenoid:
                line();
                if (shown.Solenoids) sides(wq);
                break;
            case UnitKind::Multipole:
                // A multipole that is switched off leaves nothing, not even an axis line.
                if (shown.Multipoles) across();
                break;
            case UnitKind::Scatterer:
                line();
                // The scatterer has no switch in `shown`, and its own kind of part lets the
                // painters give it a brush apart from the fill setting.
                box(wq, K::Scatterer);
                break;
            case UnitKind::Unknown:
                // A cavity has no kind of its own here and is told by its name. Other units of
                // unknown kind are not drawn.
                if (u.UnitType.View() == "CAVRF") {
                    line();
                    if (shown.Cavities) sides(ws);
                }
                break;
            default: break;
        }
    }
    return parts;
}

TSurveyGraphWindow::TSurveyGraphWindow(platform::Window& owner, Session& session, std::string_view title,
                                       ActionText code, std::optional<GraphFamily> family)
    : TGraphWindow(owner, session, title, code, family)
{
    OneTurn = !Tracks();  // a lattice's geometry is one turn; a track may run over several
}

// The family decides between the two roles of this class: plain lattice views, or tracks drawn
// over the plan.
bool TSurveyGraphWindow::Tracks() const
{
    return Family() == GraphFamily::Trajectories;
}

StoredGraph TSurveyGraphWindow::CaptureNewGraph()
{
    return Tracks() ? CaptureTrajectory(model_, PointCount + 1) : TGraphWindow::CaptureNewGraph();
}

// Points into the session's own list, so a change made through it alters the stored graph. Null
// without a family or when the current number, counted from 1, is outside the list; callers must
// test for it.
StoredGraph* TSurveyGraphWindow::Current()
{
    if (!Family()) return nullptr;
    auto& graphs = session_.Graphs[*Family()];
    return CurrentGraph() >= 1 && CurrentGraph() <= std::ssize(graphs) ? &graphs[CurrentGraph() - 1] : nullptr;
}

void TSurveyGraphWindow::Setup()
{
    TGraphWindow::Setup();
    SetCaption(GraphButton::B1, "Zoom");
    SetCaption(GraphButton::B4, "Widths");
    SetCaption(GraphButton::B5, "Fill");
    SetCaption(GraphButton::B11, "Nogrid");
    // Both frames start equal, so the shifts offered in the zoom box begin at 0. Without a current
    // graph they keep the values they had.
    if (const StoredGraph* graph = Current()) Frame = DefaultFrame = FittingSurveyFrame(*graph, SurveyViewOf(Code()));
    // Upper mirrors the side of the square, ten grid spacings, and has to be renewed wherever
    // Frame changes.
    Upper = PlotRecord{0, 10 * Frame.GridSpacing, 10 * Frame.GridSpacing};
    GridShown = true;
}

void TSurveyGraphWindow::Respond(GraphButton button)
{
    using B = GraphButton;
    switch (button) {
        case B::B1: return Zoom();
        case B::B2: return RangeOfGraph();
        case B::B4: return Widths();
        case B::B5: return Fill();
        case B::B10: return;
        case B::B15L: return Write();
        case B::B11:
            GridShown = !GridShown;
            SetCaption(B::B11, GridShown ? "Nogrid" : "Grid");
            Invalidate();
            return;
        case B::B7:
        case B::B8:
        // The Fill caption depends on the current graph and on whether all are shown, so it is
        // worked out again after the base has dealt with these buttons.
        case B::B9: TGraphWindow::Respond(button); return ShowFillCaption();
        default: return TGraphWindow::Respond(button);
    }
}

// Shows NoFill when a single graph is selected and is filled; with all graphs shown, or none
// stored, it reads Fill.
void TSurveyGraphWindow::ShowFillCaption()
{
    const StoredGraph* graph = Current();
    SetCaption(GraphButton::B5, !AllGraphs() && graph != nullptr && graph->GraphFill ? "NoFill" : "Fill");
}

void TSurveyGraphWindow::Zoom()
{
    using platform::Check;
    using platform::Edit;
    // Shifts are shown relative to DefaultFrame, not to the last zoom, so typing the same numbers
    // twice gives the same view. A positive shift moves the view towards larger coordinates: with
    // a default OffsetX of 3, a shift of 2 gives 1, and the left edge goes from -3 to -1.
    Dialog dialog{
        "ADJUST POSITION AND SIZE OF GRID",
        {Edit{100, "Grid spacing upon which lattice is drawn [m]", platform::AsFixed(Frame.GridSpacing, 4), 13},
         Edit{101, "Shift grid in X-direction by [m]", platform::AsFixed(DefaultFrame.OffsetX - Frame.OffsetX, 4), 13},
         Edit{102, "Shift grid in Y-direction by [m]", platform::AsFixed(DefaultFrame.OffsetY - Frame.OffsetY, 4), 13},
         Check{103, "Reset default grid size and grid position"}}};
    const SurveyFrame defaults = DefaultFrame;
    const auto frame = AskUntilValid(*this, dialog, [&](Input& in) {
        // The reset box is looked at first, so the number fields are not read and need not be
        // valid when it is ticked.
        if (in.Checked(103)) return defaults;
        const double g = in.Real("Grid", 100);
        in.RequirePositive("Grid", g);
        const auto [dx, dy] = in.Reals("dx or dy", 101, 102);
        return SurveyFrame{g, defaults.OffsetX - dx, defaults.OffsetY - dy};
    });
    // A cancelled dialog leaves the frame and the picture as they were.
    if (!frame) return;
    Frame = *frame;
    Upper = PlotRecord{0, 10 * Frame.GridSpacing, 10 * Frame.GridSpacing};
    Invalidate();
}

namespace {

/// The plot square on the screen: its half side, lower left corner and scale [pixel/m] for a grid.
constexpr int PlotHalf = Layout.LargeSquareHalfSize;
// The corner follows from the same centre and half side as in Paint. The two must agree, or a band
// drawn by mouse would zoom to another place than the one it surrounds.
constexpr int PlotLeft = Layout.CentreX - PlotHalf;
constexpr int PlotBottom = Layout.UpperBaseY + PlotHalf;

double PlotScale(double gridSpacing)
{
    // The square is 2 * PlotHalf pixels wide and holds ten spacings: a half side of 200 and a
    // spacing of 1 m would give 400 / 10 = 40 pixels per metre.
    return 2 * PlotHalf / (10 * gridSpacing);
}

/// Mouse positions are kept above the button bar and on the screen.
Point ClampedToPlotArea(const platform::MouseEvent& event)
{
    // The limits are those of the screen above the buttons, not of the plot square, so a band may
    // begin outside the grid and give a view that reaches beyond the present one.
    return {double(std::clamp(event.X, 0, ScreenWidth)), double(std::clamp(event.Y, 0, GraphButtonBarTop()))};
}

}  // namespace

// Turns two opposite corners in pixels, in either order, into a grid whose lower left corner is
// that of the band. The shifts count from the defaults, so what the present frame is already
// shifted by is added.
SurveyZoom ProposeZoom(const SurveyFrame& frame, const SurveyFrame& defaults, Point a, Point b)
{
    const double scale = PlotScale(frame.GridSpacing);
    const double left = std::min(a.X, b.X), right = std::max(a.X, b.X);
    const double top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
    // The longer side sets the spacing, so the whole band fits into the square. At 40 pixels per
    // metre, a band of 100 by 60 pixels gives 0.1 * 100 / 40 = 0.25 m. Two equal corners give 0.
    return {.GridSpacing = 0.1 * std::max(right - left, bottom - top) / scale,
            .ShiftX = (left - PlotLeft) / scale + defaults.OffsetX - frame.OffsetX,
            .ShiftY = (PlotBottom - bottom) / scale + defaults.OffsetY - frame.OffsetY};
}

// Undoes the shift convention of ProposeZoom. With a default OffsetX of 3, a present one of 1 and
// a band starting 2 m into the view, the shift is 2 + 3 - 1 = 4 and the new offset -1: the left
// edge moves from -1 to 1, by those 2 m.
SurveyFrame ZoomedFrame(const SurveyFrame& defaults, const SurveyZoom& zoom)
{
    return {zoom.GridSpacing, defaults.OffsetX - zoom.ShiftX, defaults.OffsetY - zoom.ShiftY};
}

void TSurveyGraphWindow::Mouse(const platform::MouseEvent& event)
{
    using platform::MouseAction;
    if (event.Action == MouseAction::Press && event.Button == platform::MouseButton::Left) {
        // Both corners start at the press, so a release without any move still has a defined, if
        // empty, band.
        bandCorners_ = {ClampedToPlotArea(event), ClampedToPlotArea(event)};
        dragging_ = true;
        return ShowRubberBand();
    }
    if (!dragging_) return;  // a release or a move without a press here does nothing
    if (event.Action == MouseAction::Move) {
        bandCorners_[1] = ClampedToPlotArea(event);
        return ShowRubberBand();
    }
    if (event.Action == MouseAction::Release && event.Button == platform::MouseButton::Left) {
        // Cleared before the dialog opens, so that later moves of the mouse no longer stretch the
        // band.
        dragging_ = false;
        bandCorners_[1] = ClampedToPlotArea(event);
        ShowRubberBand();
        ZoomToRubberBand();
    }
}

void TSurveyGraphWindow::ShowRubberBand()
{
    Canvas canvas = Draw();
    // The whole figure is painted again at each step, which wipes out the previous band; nothing
    // else erases it.
    Paint(canvas);
    const auto [a, b] = bandCorners_;
    // The first corner is repeated at the end to close the rectangle.
    const Point corners[] = {a, {b.X, a.Y}, b, {a.X, b.Y}, a};
    canvas.Select(ThinPens.White);
    canvas.Polyline(corners);
}

void TSurveyGraphWindow::ZoomToRubberBand()
{
    const SurveyZoom zoom = ProposeZoom(Frame, DefaultFrame, bandCorners_[0], bandCorners_[1]);
    using platform::Static;
    Dialog dialog{"GRID  SIZE FOR  LATTICE  PLOT",
                  {Static{100, "Grid spacing upon which lattice is drawn [m]", ShownNumber(zoom.GridSpacing, 4)},
                   Static{101, "Shift grid in X-direction by [m]", ShownNumber(zoom.ShiftX, 4)},
                   Static{102, "Shift grid in Y-direction by [m]", ShownNumber(zoom.ShiftY, 4)},
                   platform::Note{zoom.TooSmall() ? "!!! GRID SPACING TOO SMALL !!!" : "", 104},
                   platform::Check{103, "Reset default grid size and grid position"},
                   platform::Note{"NOTE:  Button 1 (Zoom) can be used to set exact values. "}},
                  {platform::OkButton}};
    // The result of the dialog is not looked at; the tick box and the proposed spacing alone
    // decide.
    dialog.Run(*this);
    // However the box is closed: the defaults, the zoom, or nothing for a grid too fine.
    if (dialog.Checked(103)) {
        Frame = DefaultFrame;
    } else if (!zoom.TooSmall()) {
        Frame = ZoomedFrame(DefaultFrame, zoom);
    }
    Upper = PlotRecord{0, 10 * Frame.GridSpacing, 10 * Frame.GridSpacing};
    // Needed even when the frame is unchanged, because the repaint removes the rubber band.
    Invalidate();
}

void TSurveyGraphWindow::RangeOfGraph()
{
    // The clip range belongs to a single graph, so there is no one graph to change while all are
    // shown.
    if (AllGraphs()) {
        platform::ShowMessage(*this, NoAction,
                              "Select lattice graphs individually to change range printed.  Select SINGLE and restart.",
                              platform::Icon::Information);
        return;
    }
    // The base changes the window's units when it handles the button. Comparing before and after
    // means the graph's own clip range is written when the user has really changed it.
    const int first = FirstUnit, last = LastUnit;
    TGraphWindow::Respond(GraphButton::B2);
    if (StoredGraph* graph = Current(); graph != nullptr && (FirstUnit != first || LastUnit != last)) {
        graph->ClipFirst = FirstUnit;
        graph->ClipLast = LastUnit;
    }
    Invalidate();
}

void TSurveyGraphWindow::Widths()
{
    StoredGraph* graph = Current();
    if (graph == nullptr) return;
    if (AllGraphs()) {
        platform::ShowMessage(*this, NoAction,
                              "Select lattice graphs individually to set magnet widths.  Select SINGLE and restart.",
                              platform::Icon::Information);
        return;
    }
    using platform::Edit;
    Dialog dialog{"MAGNET HALF_WIDTHS",
                  {Edit{101, "Half-width of dipoles [m]", platform::AsFixed(graph->DipoleHalfWidth, 4), 13},
                   Edit{102, "Half-width of quadrupoles [m]", platform::AsFixed(graph->QuadHalfWidth, 4), 13}}};
    const auto widths = AskUntilValid(*this, dialog, [](Input& in) {
        // One fault text serves both fields, so either unreadable number gives the same message
        // and the box is asked again.
        const InputFault unreadable{.Caption = "INPUT ERROR",
                                    .Text = "Cannot decipher half widths of dipole and/or quadrupole."};
        const double dipole = in.Real(101, unreadable), quadrupole = in.Real(102, unreadable);
        in.Require(
            dipole > 0 && quadrupole > 0,
            {.Caption = "INPUT ERROR", .Text = "Half widths of dipole and quadrupole must be greater than zero."});
        return std::pair{dipole, quadrupole};
    });
    if (!widths) return;
    // The new widths take effect at the next repaint, as the outlines are built from the stored
    // graph each time. The grid is not fitted again.
    graph->DipoleHalfWidth = widths->first;
    graph->QuadHalfWidth = widths->second;
    Invalidate();
}

void TSurveyGraphWindow::Fill()
{
    StoredGraph* graph = Current();
    if (graph == nullptr) return;
    if (AllGraphs()) {
        platform::ShowMessage(*this, NoAction,
                              Tracks() ? "Select lattice graphs individually to fill with colour.  When there are "
                                         "several tracks in the same lattice, the last lattice entered takes "
                                         "precedence for colouring."
                                       : "Select the lattice graphs individually to fill them with colour.  Press "
                                         "'Single' and restart.",
                              platform::Icon::Information);
        return;
    }
    graph->GraphFill = !graph->GraphFill;
    ShowFillCaption();
    Invalidate();
}

namespace {

/// The outlines of one graph on a canvas, with its pen; boxes filled with `fill` or left hollow with `hollow`.
void DrawOutlines(Canvas& canvas, const std::vector<OutlinePart>& parts, const PlotFrame& frame, double offsetY,
                  const platform::Pen& pen, const platform::Brush& fill, const platform::Brush& hollow, bool filled,
                  const platform::Pen& monitorPen, const platform::Brush& scatterer)
{
    // Nothing of the lattice leaves the plot's square, whatever part of the machine the view shows.
    const ClipBox box{frame.Left, frame.Base - frame.Height, frame.Left + frame.Width, frame.Base};
    std::vector<Point> points;
    // Maps `count` points from `first` into the shared buffer and reports whether they all came
    // through. A part with a point missing is left out as a whole, not drawn with a wrong shape.
    const auto map = [&](const std::vector<Point>& from, std::size_t first, std::size_t count) {
        points.clear();
        for (std::size_t k = first; k < first + count && k < from.size(); ++k) {
            if (const auto p = frame.Map(from[k].X, from[k].Y + offsetY)) points.push_back(*p);
        }
        return points.size() == count;
    };
    for (const OutlinePart& part : parts) {
        switch (part.Kind) {
            case OutlinePart::Line:
                canvas.Select(pen);
                if (map(part.Points, 0, part.Points.size())) DrawClippedPolyline(canvas, points, box);
                break;
            case OutlinePart::Box:
            case OutlinePart::Scatterer:
                canvas.Select(pen);
                // Hollow boxes are painted too, in the background colour, so they hide the grid
                // and the axis lines beneath them. `hollow` must therefore match the background of
                // the canvas.
                canvas.Select(part.Kind == OutlinePart::Scatterer ? scatterer : filled ? fill : hollow);
                if (map(part.Points, 0, 4)) {
                    // The clipping can leave fewer than three corners when the box lies outside
                    // the square, and then there is no area to draw.
                    if (const auto inside = ClipPolygon(points, box); inside.size() >= 3) canvas.Polygon(inside);
                }
                break;
            case OutlinePart::Monitor:
                canvas.Select(monitorPen);
                // The points are separate strokes two by two, so the step is 2; one polyline
                // through them would join strokes that do not touch.
                for (std::size_t k = 0; k + 1 < part.Points.size(); k += 2) {
                    if (map(part.Points, k, 2)) DrawClippedPolyline(canvas, points, box);
                }
                break;
        }
    }
}

}  // namespace

void TSurveyGraphWindow::Paint(Canvas& canvas)
{
    canvas.Fill(canvas.Bounds(), NavyBrush);
    const int h = Layout.LargeSquareHalfSize, cx = Layout.CentreX, cy = Layout.UpperBaseY;
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.SetTransparentText();
    if (GridShown) {
        // The grid comes before the lattice so that the magnets lie over it.
        DrawGraphGrid(canvas, ThinPens.Silver, ThinPens.Silver, false, false, {cx, cy, h, h, h, h, 10, 10});
        canvas.Text(Rect{0, cy + h - LayoutStep20, LayoutStep200, cy + h},
                    "Grid size " + PadLeft(ShownNumber(Frame.GridSpacing, 2), 8) + " [m]", Align::Right);
    }
    const SurveyView view = SurveyViewOf(Code());
    DrawSelectorBoxes(canvas, {.All = AllGraphs(),
                               .Saved = GraphSaved,
                               .Label = Tracks()                   ? "Track "
                                        : view == SurveyView::Plan ? "Plan "
                                                                   : "Side ",
                               .Style = 1,
                               .Y = GraphButtonBarTop(),
                               .Current = CurrentGraph(),
                               .Count = GraphCount(),
                               .X = Layout.RightSquareX});
    const double side = 10 * Frame.GridSpacing;
    // The horizontal offset goes into the range of the frame, but the vertical axis starts from 0
    // at the base, so OffsetY is added to each point as it is mapped.
    const PlotFrame frame{double(cx - h),        double(2 * h), double(cy + h), double(2 * h), -Frame.OffsetX,
                          -Frame.OffsetX + side, side};
    for (const ShownGraph& g : ShownGraphs()) {
        // Over the tracks the magnets are lilac, so that the tracks stand out in their colours.
        const platform::Pen magnets = Tracks() ? platform::Pen{Rgb(0xccbbee), 1} : SingleCurvePen(g.Number);
        DrawOutlines(canvas, SurveyOutlines(*g.Graph, view, Frame, session_.SketchedUnits), frame, Frame.OffsetY,
                     magnets, WhiteBrush, NavyBrush, g.Graph->GraphFill, magnets, PatternBrush);
        // The track follows its own graph's magnets and lies over them, while the magnets of a
        // later graph are drawn over the tracks of earlier ones.
        if (Tracks()) DrawTrack(canvas, *g.Graph, frame, SingleCurvePen(g.Number));
    }
}

void TSurveyGraphWindow::DrawTrack(Canvas& canvas, const StoredGraph& graph, const PlotFrame& frame,
                                   const platform::Pen& pen)
{
    canvas.Select(pen);
    const ClipBox box{frame.Left, frame.Base - frame.Height, frame.Left + frame.Width, frame.Base};
    for (const auto& [from, to] : TrackInView(graph, Frame)) {
        // TrackInView works in machine coordinates, so the vertical offset is added here, as it is
        // for the outlines; without it the track would be displaced from the magnets.
        const auto a = frame.Map(from.X, from.Y + Frame.OffsetY), b = frame.Map(to.X, to.Y + Frame.OffsetY);
        if (a && b) DrawClippedPolyline(canvas, std::array{*a, *b}, box);
    }
}

void TSurveyGraphWindow::DrawGraph(Canvas& page, const PrinterMetrics& m)
{
    const int cx = m.PlotMetrics[6], cy = m.PlotMetrics[2], h = m.PlotMetrics[11], p = m.Step100;
    const SurveyView view = SurveyViewOf(Code());
    page.Select(m.LargeFont);
    page.SetTextColor(Rgb(0x000000));
    page.SetTransparentText();
    page.Text(Rect{cx - h, cy - h - 4 * p, cx + h, cy - h - p},
              view == SurveyView::Plan ? "Plan view of lattice" : "Side view of lattice", Align::Centre);
    // The table font is selected outside the test of the grid, so it stays in force for the rest
    // of the page whether or not the grid is shown.
    page.Select(m.TableFont);
    if (GridShown) {
        page.Text(Rect{cx - h, cy + h, cx, cy + h + 3 * p},
                  "Grid size " + PadLeft(ShownNumber(Frame.GridSpacing, 2), 8) + " [m]");
        DrawGraphGrid(page, ThinPens.Black, ThinPens.Black, false, false, {cx, cy, h, h, h, h, 10, 10});
    }
    const double side = 10 * Frame.GridSpacing;
    const PlotFrame frame{double(cx - h),        double(2 * h), double(cy + h), double(2 * h), -Frame.OffsetX,
                          -Frame.OffsetX + side, side};
    // Blue, red, green, magenta, orange, cyan, then black.
    static constexpr int pens[] = {1, 4, 7, 5, 2, 8, 0};
    const bool monochrome = model_.Settings.GraphMonochrome;
    for (const ShownGraph& g : ShownGraphs()) {
        // Graph numbers start at 1 and are held to the table: graph 3 takes pens[2] = 7, and graph
        // 9 is treated as the seventh and takes pen 0.
        const platform::Pen pen = monochrome ? m.GraphPens[0] : m.GraphPens[pens[std::clamp(g.Number, 1, 7) - 1]];
        if (Tracks()) {
            // The magnets in black, filled in grey; the tracks in the pens of the graphs.
            DrawOutlines(page, SurveyOutlines(*g.Graph, view, Frame, session_.SketchedUnits), frame, Frame.OffsetY,
                         m.GraphPens[0], monochrome ? BlackBrush : GreyBrush, WhiteBrush, g.Graph->GraphFill,
                         m.GraphPens[0], PaleGreyBrush);
            DrawTrack(page, *g.Graph, frame, pen);
            continue;
        }
        DrawOutlines(page, SurveyOutlines(*g.Graph, view, Frame, session_.SketchedUnits), frame, Frame.OffsetY, pen,
                     platform::Brush{pen.Colour}, WhiteBrush, g.Graph->GraphFill, m.GraphPens[0], PaleGreyBrush);
    }
}

void TSurveyGraphWindow::Write()
{
    if (Tracks()) {
        platform::ShowMessage(*this, "INFORMATION", "Sorry, this routine is not available.",
                              platform::Icon::Information);
        return;
    }
    TGraphWindow::Write();
}

// Carries the frame in the range fields of the general record: the spacing in LowerRangeHigh and
// the offsets in the two low ends. WriteSurveyEps reads them back from the same fields, so the two
// must be changed together.
EpsGraph TSurveyGraphWindow::MakeEpsGraph()
{
    EpsGraph eps = TGraphWindow::MakeEpsGraph();
    eps.UpperRangeHigh = 10 * Frame.GridSpacing;
    eps.LowerRangeHigh = Frame.GridSpacing;
    eps.UpperRangeLow = Frame.OffsetX;
    eps.LowerRangeLow = Frame.OffsetY;
    eps.GridShown = GridShown;
    return eps;
}

// Redraws the figure from the record alone, in a square of 440 units, using the same outlines as
// the screen. Tracks are not among what it draws.
void WriteSurveyEps(const EpsGraph& graph, EpsDocument& eps)
{
    const SurveyFrame frame{graph.LowerRangeHigh, graph.UpperRangeLow, graph.LowerRangeLow};
    const SurveyView view = SurveyViewOf(graph.Code);
    const bool monochrome = graph.Monochrome();
    eps.Line("1 setlinewidth");
    if (graph.GridShown) {
        eps.Line("0 setlinewidth");
        // Eleven lines in either direction bound ten squares of 44 units, the last at 44 * 10 =
        // 440, the far edge.
        for (int i = 1; i <= 11; ++i) {
            const int n = 44 * (i - 1);
            eps.M(0, n);
            eps.S(440, n);
            eps.M(n, 0);
            eps.S(n, 440);
        }
        const double g = frame.GridSpacing;
        eps.Label(0, -15, "Grid size " + FittedNumber(g, 9, 4) + " [m]");
    }
    eps.Label(132, 450,
              view == SurveyView::Plan        ? "Horizontal plan view [X-Y plane]"
              : view == SurveyView::Elevation ? "Side elevation view [X-Z plane]"
                                              : "End elevation view [Y-Z plane]");
    const double side = 10 * frame.GridSpacing;
    // The height is negative because y grows upwards in PostScript, whereas the screen's frame has
    // its base at the largest y.
    const PlotFrame map{0, 440, 0, -440, -frame.OffsetX, -frame.OffsetX + side, side};
    const auto point = [&](Point p) -> std::optional<std::pair<int, int>> {
        const auto at = map.Map(p.X, p.Y + frame.OffsetY);
        if (!at) return std::nullopt;
        return std::pair{*NearestPoint(at->X), *NearestPoint(at->Y)};
    };
    // The lattice ends at the edges of its square.
    eps.BeginClip(0, 0, 440, 440);
    for (std::size_t k = 0; k < graph.Graphs.size(); ++k) {
        const StoredGraph& stored = *graph.Graphs[k];
        // Numbers runs parallel to Graphs, so a graph keeps the colour of its number even when it
        // is not the k-th one stored.
        if (!monochrome) eps.Line(EpsColourLine(graph.Numbers[k]));
        for (const OutlinePart& part : SurveyOutlines(stored, view, frame, graph.SketchedUnits)) {
            std::vector<std::pair<int, int>> at;
            for (const Point& p : part.Points) {
                if (const auto q = point(p)) at.push_back(*q);
            }
            // A part with an unmapped point is dropped whole. The box code below also relies on
            // this when it takes the corners 0 to 3 without a test.
            if (at.size() != part.Points.size()) continue;
            // Serves lines and monitors alike, since both store their points as pairs of stroke
            // ends.
            const auto segments = [&] {
                for (std::size_t s = 0; s + 1 < at.size(); s += 2) {
                    eps.M(at[s].first, at[s].second);
                    eps.S(at[s + 1].first, at[s + 1].second);
                }
            };
            switch (part.Kind) {
                case OutlinePart::Line: segments(); break;
                case OutlinePart::Monitor:
                    // The graphics state is saved round the part, so its grey does not carry over
                    // to the graph's next parts, which need the graph's colour again.
                    eps.Line(" gsave newpath");
                    eps.Line(" 0 setgray");
                    segments();
                    eps.Line("grestore");
                    break;
                case OutlinePart::Box:
                case OutlinePart::Scatterer: {
                    const bool scatterer = part.Kind == OutlinePart::Scatterer;
                    eps.Line(" gsave newpath");
                    if (scatterer) {
                        eps.Line(" 0.9 setgray");
                    } else if (monochrome) {
                        eps.Line(" 0 setgray");
                    }
                    eps.M(at[0].first, at[0].second);
                    for (int c = 1; c < 4; ++c) eps.L(at[c].first, at[c].second);
                    // A scatterer is filled in its light grey whatever the graph's fill setting.
                    if (scatterer || stored.GraphFill) {
                        eps.Line(" closepath fill grestore");
                    } else {
                        // A hollow box is only stroked, back to its first corner, so lines beneath
                        // it show through, unlike on the screen and on paper, where a brush covers
                        // them.
                        eps.Line(std::to_string(at[0].first) + " " + std::to_string(at[0].second) +
                                 " lineto stroke grestore");
                    }
                    break;
                }
            }
        }
    }
    eps.EndClip();
}

void OpenSurveyTrajectories(platform::Window& owner, Session& session)
{
    // The family makes the window draw tracks, and the code GR gives the plan, the view in which
    // TrackInView works.
    OpenGraphWindow<TSurveyGraphWindow>(owner, session, "SURVEY-SPACE TRAJECTORIES", "GR", GraphFamily::Trajectories);
}

void OpenPlanView(platform::Window& owner, Session& session)
{
    OpenGraphWindow<TSurveyGraphWindow>(owner, session, "PLAN VIEW OF LATTICE X-Y", "G1", GraphFamily::Surveys);
}

void OpenElevationView(platform::Window& owner, Session& session)
{
    // The code, not the title, selects the view: G2 sets height against X, and G3 below sets
    // height against Y.
    OpenGraphWindow<TSurveyGraphWindow>(owner, session, "ELEVATION VIEW OF LATTICE X-Z", "G2", GraphFamily::Surveys);
}

void OpenSideElevationView(platform::Window& owner, Session& session)
{
    OpenGraphWindow<TSurveyGraphWindow>(owner, session, "SIDE ELEVATION VIEW OF LATTICE Y-Z", "G3",
                                        GraphFamily::Surveys);
}

}  // namespace kesta::ui
