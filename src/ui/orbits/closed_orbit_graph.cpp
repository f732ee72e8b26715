/*
 * Draws closed orbits against the distance and runs the work that starts from such a plot:
 * correcting the orbit, editing the equipment lists and marking pickups and correctors. Setup
 * fills model_.Correction, and the editor, the correction dialog and the marks all work from those
 * lists, so it has to come before them. Button presses reach Respond, which picks the action; an
 * action that changes the picture ends with Invalidate. Painting goes from Paint through Describe
 * for the texts and DrawCurves for each graph, then to DrawMarks. The plot flags 1, 2, 4 and 5
 * decide in all three which plane is on show.
 */
#include "ui/orbits/closed_orbit_graph.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "core/model/plot_limits.h"
#include "core/model/unit_search.h"
#include "core/orbits/correction_units.h"
#include "platform/message_box.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/messages.h"
#include "ui/graphs/graph_series.h"
#include "ui/orbits/equipment_dialog.h"
#include "ui/orbits/orbit_correction_dialog.h"

namespace kesta::ui {

namespace {

/// The lists name at most this many units of a kind; the counts keep the true numbers.
constexpr int ListedUnits = 104;

void Tell(platform::Owner owner, std::string_view caption, std::string_view text)
{
    platform::ShowMessage(owner, caption, text, platform::Icon::Information);
}

/// The screen pen of the bars of graph `number` of a measured orbit.
platform::Pen ReadingPen(int number)
{
    static constexpr std::uint32_t colours[] = {0xffff00, 0x00ffff, 0xff00ff, 0xffffff,
                                                0x00ff00, 0xff0000, 0xc0c0c0, 0x000000};
    // Graph 1 takes colours[0] and graph 8 takes colours[7]; from 9 on the table is used up, and
    // one thinner pen serves them all. Numbers below 1 are raised to 1, so the index cannot go
    // negative.
    if (number >= 9) return {Rgb(0xccbbee), 1};
    return {Rgb(colours[std::max(number, 1) - 1]), 2};
}

}  // namespace

TClosedOrbitGraphWindow::TClosedOrbitGraphWindow(platform::Window& owner, Session& session, std::string_view title,
                                                 ActionText code, std::optional<GraphFamily> family)
    : TDistanceGraphWindow(owner, session, title, code, family)
{
    OneTurn = true;  // a closed orbit is the same every turn
}

// Resets the window to its opening state: captions, equipment lists, scales and the range of the
// axis. The base class runs first, so the values set here replace whatever it chose.
void TClosedOrbitGraphWindow::Setup()
{
    TGraphWindow::Setup();
    WallsShown = false;
    ShowPickupsAndCorrectors = false;
    SetCaption(GraphButton::B3, "Off(V)");
    SetCaption(GraphButton::B4, "Corr.");
    SetCaption(GraphButton::B10, "EditH");
    SetCaption(GraphButton::B10L, "EditV");
    // The marks button has a caption only for a computed orbit; SwitchMarks refuses to act when a
    // measured orbit is valid.
    SetCaption(GraphButton::B11L, model_.State.ResultValid[Result::ClosedOrbit] ? "Pu-Cr" : "");
    for (const GraphButton b : {GraphButton::B6, GraphButton::B12, GraphButton::B12L, GraphButton::B13L}) {
        SetCaption(b, "");
    }

    const Lattice& lattice = model_.Lattice;
    // Both lists are collected afresh from the lattice, so edits made in an earlier window are
    // dropped here.
    model_.Correction = {CollectPlaneEquipment(lattice, Plane::Horizontal),
                         CollectPlaneEquipment(lattice, Plane::Vertical)};

    // The opening scale comes from the last of the shown graphs alone, as the larger of its two
    // planes. With no graph on show, largest stays 0 and OpeningScale has to cope with that.
    double largest = 0;
    if (const auto shown = ShownGraphs(); !shown.empty()) {
        const StoredGraph& g = *shown.back().Graph;
        for (const Plane plane : BothPlanes) {
            Series positions = OrbitPositions(g, plane);
            // Stored positions beyond PointCount + 1 are cut off, so they cannot enlarge the
            // scale.
            if (std::ssize(positions.Values) > PointCount + 1) positions.Values.resize(PointCount + 1);
            largest = std::max(largest, LargestMagnitude(positions));
        }
    }
    // Both plots get the same scale, so heights in the two planes can be compared directly.
    Upper.Scale = Lower.Scale = OpeningScale(largest);
    Upper.RangeLow = Lower.RangeLow = 0;
    Upper.RangeHigh = Lower.RangeHigh = lattice.TotalLength();
}

// Handles the buttons that this window gives a meaning of its own and leaves the rest to the base
// class. CyclePlanes gets 4 and 5, the flags that Describe, DrawCurves and DrawMarks test for the
// horizontal and the vertical plane.
void TClosedOrbitGraphWindow::Respond(GraphButton button)
{
    switch (button) {
        case GraphButton::B3: return CyclePlanes(4, 5);
        case GraphButton::B4: return Correct();
        case GraphButton::B10: return Edit(Plane::Horizontal);
        case GraphButton::B10L: return Edit(Plane::Vertical);
        case GraphButton::B11L: return SwitchMarks();
        default: return TGraphWindow::Respond(button);
    }
}

// Lends the current graph to model_.Orbit, lets the dialog correct it there, and stores the result
// as a new graph. Leaving the dialog without a correction puts the earlier orbit back whole, so
// the only lasting changes come from an accepted correction.
void TClosedOrbitGraphWindow::Correct()
{
    // When all graphs are on show, the base class's B7 action comes first, and ShownGraphs is
    // asked only afterwards.
    if (AllGraphs()) TGraphWindow::Respond(GraphButton::B7);
    // The orbit corrected is the current graph, put into memory for the correction; a correction not made puts
    // back what memory held.
    const auto shown = ShownGraphs();
    if (shown.empty()) return;
    const StoredGraph& current = *shown.back().Graph;
    // One position other than exactly 0, in either plane, is enough to go on. An orbit distorted
    // only vertically therefore passes, although the dialog opens on the horizontal plane.
    bool distorted = false;
    for (const auto* orbit : {&current.OrbitX, &current.OrbitZ}) {
        for (const Coordinate& c : *orbit) distorted = distorted || c.Position != 0;
    }
    if (!distorted) return Tell(*this, "INFO", "There is no distortion to correct.");

    // This is a full copy, because the loops below overwrite positions and kicks in memory before
    // the user has decided anything.
    const Orbit before = model_.Orbit;
    Orbit& orbit = model_.Orbit;
    // The graph counts from 0 and the arrays in memory from 1, so OrbitX[0] goes to place 1. The
    // loop ends with the shorter plane, and places beyond it keep what memory held.
    for (std::size_t k = 0; k < current.OrbitX.size() && k < current.OrbitZ.size(); ++k) {
        orbit.OrbitX[static_cast<int>(k) + 1] = current.OrbitX[k];
        orbit.OrbitZ[static_cast<int>(k) + 1] = current.OrbitZ[k];
    }
    // Kicks shift in the same way: Kicks[0] is the kick of unit 1. The correction starts from the
    // kicks that belong to this graph, not from those last in memory.
    for (std::size_t k = 0; k < current.Kicks.size(); ++k) orbit.KickArray[static_cast<int>(k) + 1] = current.Kicks[k];
    if (!RunOrbitCorrectionDialog(*this, model_)) {
        model_.Orbit = before;
        return;
    }
    // The correction is a closed orbit of one turn, from linear optics.
    orbit.KicksSaved = false;
    // The flags are set before the graph is stored and the window redrawn; Describe reads
    // LinearOpticsOrbit for its note.
    orbit.MultiTurnDisplay = false;
    orbit.DisplayTurnCount = 1;
    orbit.LinearOpticsOrbit = true;
    StorePresentGraph();
    Invalidate();
}

// Opens the editor on the list of one plane, and redraws only if the editor reports that the list
// was rebuilt. If the plane has neither monitors nor correctors, the user is told so instead.
void TClosedOrbitGraphWindow::Edit(Plane plane)
{
    const PlaneEquipment& equipment = InPlane(plane, model_.Correction.H, model_.Correction.V);
    if (equipment.Pickups.empty() && equipment.Correctors.empty()) {
        return Tell(*this, "INFORMATION", "Lattice has no monitors or correctors in this plane to edit.");
    }
    if (EditPickupsAndCorrectors(*this, model_, plane)) Invalidate();
}

// Turns the marks on or off. With a measured orbit the press is ignored without a message. The
// caption names what the next press will do: "NoP-C" while the marks are shown, "Pu-Cr" while they
// are hidden.
void TClosedOrbitGraphWindow::SwitchMarks()
{
    if (model_.State.ResultValid[Result::MeasuredOrbit]) return;
    const CorrectionEquipment& lists = model_.Correction;
    if (lists.H.Pickups.empty() && lists.V.Pickups.empty() && lists.H.Correctors.empty() &&
        lists.V.Correctors.empty()) {
        return Tell(*this, "INFORMATION", "Lattice has no monitors or pickups to display.");
    }
    ShowPickupsAndCorrectors = !ShowPickupsAndCorrectors;
    SetCaption(GraphButton::B11L, ShowPickupsAndCorrectors ? "NoP-C" : "Pu-Cr");
    Invalidate();
}

// Gathers the texts and switches of the figure from the present scales and flags, and changes
// nothing itself. A plane needs both of its flags, 1 and 4 for the upper plot, 2 and 5 for the
// lower; DrawCurves and DrawMarks repeat this test and must stay in step with it.
DistanceFigure TClosedOrbitGraphWindow::Describe() const
{
    DistanceFigure f;
    f.UpperShown = PlotFlag(1) && PlotFlag(4);
    f.LowerShown = PlotFlag(2) && PlotFlag(5);
    // Both ends of the axis take their decimal places from the positive scale, so the two labels
    // are written alike.
    f.UpperTexts = {"[m]", AxisNumber(Upper.Scale, 8, ChooseDecimalPlaces(Upper.Scale, 8, 6)),
                    AxisNumber(-Upper.Scale, 8, ChooseDecimalPlaces(Upper.Scale, 8, 6))};
    f.LowerTexts = {"[m]", AxisNumber(Lower.Scale, 8, ChooseDecimalPlaces(Lower.Scale, 8, 6)),
                    AxisNumber(-Lower.Scale, 8, ChooseDecimalPlaces(Lower.Scale, 8, 6))};
    f.UpperTitle = "Horizontal closed orbit";
    f.LowerTitle = "Vertical closed orbit";
    f.SelectorLabel = "Orbit ";
    f.SelectorStyle = 1;
    const GraphLayout& g = Layout;
    if (f.UpperShown) f.Legends.push_back({{"Horizontal", "closed orbit", "x"}, g.UpperCentreY - g.PlotHalfHeight});
    if (f.LowerShown) f.Legends.push_back({{"Vertical", "closed orbit", "z"}, g.LowerCentreY - g.PlotHalfHeight});
    f.SketchOwnPlane(session_.SketchedUnits);
    f.Walls = WallsShown;
    // The note follows the orbit in memory, not the graphs being drawn.
    if (model_.Orbit.LinearOpticsOrbit) f.Note = "Note: Linear optics";
    return f;
}

// Draws one graph into the planes on show. The two result flags are tested separately, so if both
// are valid the curve comes first and the bars go over it.
void TClosedOrbitGraphWindow::DrawCurves(platform::Canvas& canvas, const DistanceLayout& layout,
                                         const DistanceAxis& axis, const ShownGraph& graph)
{
    const StoredGraph& g = *graph.Graph;
    const Clip clip{g.ClipFirst, g.ClipLast};
    const auto& valid = model_.State.ResultValid;
    for (const Plane plane : BothPlanes) {
        const bool h = plane == Plane::Horizontal;
        if (!(h ? PlotFlag(1) && PlotFlag(4) : PlotFlag(2) && PlotFlag(5))) continue;
        const PlotFrame frame = h ? layout.UpperFrame(Upper) : layout.LowerFrame(Lower);
        if (valid[Result::ClosedOrbit]) {
            canvas.Select(GraphCurvePen(layout, graph.Number));
            DrawDistanceCurve(canvas, axis, OrbitPositions(g, plane), clip, frame);
        }
        if (valid[Result::MeasuredOrbit]) {
            // The colours of ReadingPen are for the screen; a printed figure uses the same pens as
            // the curves.
            canvas.Select(layout.Printed ? GraphCurvePen(layout, graph.Number) : ReadingPen(graph.Number));
            for (const PickupBar& bar : PickupReadings(model_.Lattice, axis, g, plane)) {
                const auto from = frame.Map(bar.S, 0), to = frame.Map(bar.S, bar.Value);
                // A bar is drawn only when both its foot and its tip map to a point; otherwise it
                // is left out, not shortened.
                if (from && to) canvas.Line(*from, *to);
            }
        }
    }
}

// Paints the figure and remembers the last graph handed to the callback, whose kicks then colour
// the corrector marks. If no graph was drawn, last stays null and there are no marks. The marks
// come after the curves and so lie over them.
void TClosedOrbitGraphWindow::Paint(platform::Canvas& canvas)
{
    const DistanceFigure figure = Describe();
    const DistanceLayout layout = ScreenDistanceLayout(false, Width());
    const StoredGraph* last = nullptr;
    PaintDistanceFigure(canvas, *this, model_, figure, [&](const DistanceAxis& axis, const ShownGraph& graph) {
        DrawCurves(canvas, layout, axis, graph);
        last = graph.Graph;
    });
    if (ShowPickupsAndCorrectors && last != nullptr) DrawMarks(canvas, layout, last);
}

// Draws pickups upwards and correctors downwards from the zero line of each plane. Here y grows
// downwards, so top is the smaller number. With Base 200, Height 100 and markLength 34, pickups
// run from 200 to 134 and correctors from 200 to 266, short of the plot's edges at 100 and 300.
void TClosedOrbitGraphWindow::DrawMarks(platform::Canvas& canvas, const DistanceLayout& layout, const StoredGraph* last)
{
    const DistanceAxis axis = MakeDistanceAxis(model_.Lattice, FirstUnit, LastUnit, Upper.RangeLow);
    const int markLength = LayoutStep20 + LayoutStep10 + LayoutStep4;
    canvas.Select(ScreenFont1);
    canvas.SetTransparentText();
    for (const Plane plane : BothPlanes) {
        const bool h = plane == Plane::Horizontal;
        if (!(h ? PlotFlag(1) && PlotFlag(4) : PlotFlag(2) && PlotFlag(5))) continue;
        const PlotFrame frame = h ? layout.UpperFrame(Upper) : layout.LowerFrame(Lower);
        const double zero = frame.Base, top = frame.Base - frame.Height, bottom = frame.Base + frame.Height;
        // Gives no position for a unit outside the range on show or one the frame cannot map; the
        // loops skip such units.
        const auto xOf = [&](int unit) -> std::optional<double> {
            if (unit < axis.First || unit > axis.Last) return std::nullopt;
            const auto p = frame.Map(axis.At(unit), 0);
            return p ? std::optional{p->X} : std::nullopt;
        };
        const PlaneEquipment& equipment = h ? model_.Correction.H : model_.Correction.V;
        const auto& pickups = equipment.Pickups;
        const auto& correctors = equipment.Correctors;
        // Units beyond the first ListedUnits of a kind get no mark.
        const int listedPickups = std::min(static_cast<int>(pickups.size()), ListedUnits);
        const int listedCorrectors = std::min(static_cast<int>(correctors.size()), ListedUnits);
        // Each legend stands at the first listed unit of its kind that is on show.
        bool legend = false;
        for (int k = 0; k < listedPickups; ++k) {
            const auto x = xOf(pickups[k].Unit);
            if (!x) continue;
            if (!legend) {
                legend = true;
                canvas.SetTextColor(Rgb(0x00ff00));
                canvas.Text(platform::Point{*x + LayoutStep4, top + LayoutStep4 + LayoutStep2}, "Pickups");
                canvas.SetTextColor(Rgb(0xc0c0c0));
                canvas.Text(platform::Point{*x + LayoutStep4, top + LayoutStep20 + LayoutStep4 + LayoutStep2},
                            "(Grey= Zeroed)");
            }
            canvas.Select(platform::Pen{Rgb(pickups[k].Use == PickupUse::SetZero ? 0xc0c0c0 : 0x00ff00), 1});
            canvas.Line({*x, zero}, {*x, top + markLength});
        }
        // The flag is used again, so the correctors get a legend of their own in each plane.
        legend = false;
        for (int k = 0; k < listedCorrectors; ++k) {
            const int unit = correctors[k].Unit;
            const auto x = xOf(unit);
            if (!x) continue;
            if (!legend) {
                legend = true;
                canvas.SetTextColor(Rgb(0xff0000));
                canvas.Text(platform::Point{*x + LayoutStep4, bottom - markLength - LayoutStep20}, "Correctors");
                canvas.SetTextColor(Rgb(0xffff00));
                canvas.Text(platform::Point{*x + LayoutStep4, bottom - LayoutStep20}, "(Active=yellow)");
            }
            // Unit 12 reads Kicks[11]. A unit past the end of the stored kicks gets a default Kick
            // instead of a read outside the list.
            const Kick kick = unit - 1 < std::ssize(last->Kicks) ? last->Kicks[unit - 1] : Kick{};
            // Only this plane's part of the kick counts, so a unit kicked in one plane alone is
            // yellow there and red in the other.
            const bool active = KickOf(kick, plane) != 0;
            canvas.Select(platform::Pen{Rgb(active ? 0xffff00 : 0xff0000), 1});
            canvas.Line({*x, zero}, {*x, bottom - markLength});
        }
    }
}

void OpenClosedOrbitGraph(platform::Window& owner, Session& session)
{
    OpenGraphWindow<TClosedOrbitGraphWindow>(owner, session, "CLOSED-ORBIT PLOTS", "GO", GraphFamily::ClosedOrbits);
}

}  // namespace kesta::ui
