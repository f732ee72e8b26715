/*
 * Runs a graph window from its opening to its closing on copies of results kept in the session's
 * graph memory. Setup must come first: it makes the buttons, sets the ranges and stores the
 * present results as the newest graph. A button release then reaches Respond, whose responses
 * change the ranges, scales, flags or stored graphs and mostly ask for a repaint. Painting,
 * printing and EPS choose their graphs by the same two values, the current number, counted from 1,
 * and the switch between all graphs and one. Back ends the session of the window and decides what
 * stays in the store.
 */
#include "ui/graphs/graph_window.h"

#include <algorithm>

#include "core/model/plot_limits.h"
#include "core/model/unit_search.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/file_dialog.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/graph_series.h"

namespace kesta::ui {

using platform::Icon;

namespace {

void Tell(platform::Owner owner, std::string_view caption, std::string_view text, Icon icon = Icon::Information)
{
    platform::ShowMessage(owner, caption, text, icon);
}

constexpr std::string_view NoAction = "NO ACTION!";

/// The families whose curves along the distance follow the motion inside the units.
bool DrawnInsideUnits(GraphFamily family)
{
    using enum GraphFamily;
    // StorePresentGraph asks this to decide whether a new graph also keeps the unit interiors,
    // without which its curves could not be followed between the points.
    return family == Twiss || family == Trajectories || family == ClosedOrbits || family == CorrectionOrbits ||
           family == Envelopes;
}

// An empty optional equals no family, so a window that keeps no graphs gets false here.
bool HandsBackOrbit(std::optional<GraphFamily> family)
{
    return family == GraphFamily::Trajectories || family == GraphFamily::ClosedOrbits ||
           family == GraphFamily::CorrectionOrbits;
}

}  // namespace

// The window holds references to the session and its model, so both must outlive it. Storing the
// graph is left to Setup because a virtual call made in this constructor would not reach a derived
// window's CaptureNewGraph.
TGraphWindow::TGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                           std::optional<GraphFamily> family)
    : Window(title, GraphWindowHeight, &owner), session_(session), model_(session.Model), code_(code), family_(family)
{
    SetBackground(NavyBrush);
}

TGraphWindow::~TGraphWindow() = default;

std::vector<StoredGraph>* TGraphWindow::Stored()
{
    return family_ ? &session_.Graphs[*family_] : nullptr;
}

// The −1 sets a window without a family apart from an empty store: Range and Print refuse only at
// 0, while NextGraph and PreviousGraph refuse both.
int TGraphWindow::GraphCount() const
{
    return family_ ? static_cast<int>(session_.Graphs[*family_].size()) : -1;
}

// Gives null for a button that has not been made, as before Setup; Caption and SetCaption both
// allow for that.
TGraphButton* TGraphWindow::Button(GraphButton button) const
{
    for (const auto& b : buttons_) {
        if (b->Spec().Button == button) return b.get();
    }
    return nullptr;
}

const std::string& TGraphWindow::Caption(GraphButton button) const
{
    // Static, so that the reference returned for a missing button stays valid after the call.
    static const std::string none;
    const TGraphButton* b = Button(button);
    return b != nullptr ? b->Caption() : none;
}

void TGraphWindow::SetCaption(GraphButton button, std::string_view caption)
{
    if (TGraphButton* b = Button(button)) b->SetCaption(caption);
}

// The code is held twice, in the window for printing and EPS and in the model's state, and both
// must change together.
void TGraphWindow::SetCode(ActionText code)
{
    code_ = code;
    SetActionCode(model_.State, code);
}

// Flags 1 and 2 are the horizontal and vertical planes. From both on, three presses give
// horizontal alone, vertical alone and both again, with the captions "On V", "On HV" and "Off V"
// on the way.
void TGraphWindow::CyclePlanes(int horizontalFrame, int verticalFrame)
{
    bool& horizontal = PlotFlag(1);
    bool& vertical = PlotFlag(2);
    if (horizontal && vertical) {
        vertical = false;
        SetCaption(GraphButton::B3, "On V");
    } else if (horizontal) {
        horizontal = false;
        vertical = true;
        SetCaption(GraphButton::B3, "On HV");
    } else {
        // Also taken when neither plane is on, so the cycle cannot stay in an empty view.
        horizontal = vertical = true;
        SetCaption(GraphButton::B3, "Off V");
    }
    // Flags are numbered from 1, so a frame number of 0 must be skipped or it would index before
    // the array.
    if (horizontalFrame > 0) PlotFlag(horizontalFrame) = horizontal;
    if (verticalFrame > 0) PlotFlag(verticalFrame) = vertical;
    Invalidate();
}

// Asks for one point more than there are units, because n units have n + 1 boundaries. Needs a
// family, which StorePresentGraph's callers must make sure of.
StoredGraph TGraphWindow::CaptureNewGraph()
{
    return CaptureGraph(model_, *family_, PointCount + 1);
}

void TGraphWindow::Setup()
{
    for (const GraphButtonSpec& spec : GraphButtonTable) {
        // Respond is virtual, so a derived window sees each release first. Back may have closed
        // the window by the time it returns, hence the test before the layout is renewed.
        buttons_.push_back(std::make_unique<TGraphButton>(*this, spec, [this](GraphButton b) {
            Respond(b);
            // A button may have turned the window to another view, which takes another width.
            if (!IsClosing()) LayoutChanged();
        }));
    }
    // The caption names the mode that a press leads to, not the one in force.
    SetCaption(GraphButton::B14L, model_.Settings.GraphMonochrome ? "Color" : "B/W");

    const Lattice& lattice = model_.Lattice;
    const Orbit& orbit = model_.Orbit;
    // Points count units over all turns displayed: 100 units and 3 turns give 300, or 100 if
    // OneTurn is set. A turn count of zero is taken as one.
    PointCount = lattice.UnitCount * (orbit.MultiTurnDisplay && !OneTurn ? std::max(orbit.DisplayTurnCount, 1) : 1);
    FirstUnit = 1;
    LastUnit = PointCount;
    ClipFirst = 1;
    ClipLast = PointCount;
    // Unit PointCount + 1 stands for the exit of the last unit, so the range covers the full
    // length shown.
    Upper.RangeHigh = Lower.RangeHigh = PathLengthBetweenUnits(lattice, 1, PointCount + 1);
    if (!family_) {
        currentGraph_ = 1;
        return;
    }
    StorePresentGraph();
}

void TGraphWindow::StorePresentGraph()
{
    // Room is made before the new graph is added, so the family never grows past its limit here.
    // Number 1 is the oldest, and erasing it moves the others down by one.
    if (GraphCount() >= MaxStoredGraphs) {
        Tell(*this, "INFORMATION",
             "The graph storage memory is full (25 graphs).  The oldest graph will be erased to make space.");
        EraseGraph(session_.Graphs, *family_, 1);
    }
    GraphSaved = false;
    StoredGraph graph = CaptureNewGraph();
    // The interiors are taken now, with the results they belong to, since the lattice may have
    // changed by the time the graph is drawn.
    if (DrawnInsideUnits(*family_)) KeepUnitInteriors(graph, model_, *family_);
    graph.ClipFirst = ClipFirst;
    graph.ClipLast = ClipLast;
    graph.GraphFill = GraphFill;
    StoreGraph(session_.Graphs, *family_, GraphCount() + 1, std::move(graph));
    // The count already includes the new graph, so this selects the newest.
    currentGraph_ = GraphCount();
}

void TGraphWindow::Respond(GraphButton button)
{
    using B = GraphButton;
    // The base meaning of each button; those left out mean nothing to the base.
    static constexpr std::pair<GraphButton, void (TGraphWindow::*)()> responses[] = {
        {B::B1, &TGraphWindow::Scale},
        {B::B2, &TGraphWindow::Range},
        {B::B3L, &TGraphWindow::Show},
        {B::B5, &TGraphWindow::ClipGraph},
        {B::B7, &TGraphWindow::AllSingle},
        {B::B8, &TGraphWindow::NextGraph},
        {B::B9, &TGraphWindow::PreviousGraph},
        {B::B11, &TGraphWindow::Wall},
        {B::B13, &TGraphWindow::Erase},
        {B::B14, &TGraphWindow::Save},
        {B::B14L, &TGraphWindow::ColourOrMonochrome},
        {B::B15, &TGraphWindow::Print},
        {B::B16, &TGraphWindow::Back},
        {B::B15L, &TGraphWindow::Write},
    };
    // A button without an entry does nothing. The call through the member pointer still dispatches
    // virtually, so Wall reaches a derived window's version.
    for (const auto& [b, response] : responses) {
        if (b == button) return (this->*response)();
    }
}

// The pointers handed out lead into the store's vector and hold only until a graph is stored or
// erased.
std::vector<ShownGraph> TGraphWindow::ShownGraphs()
{
    std::vector<ShownGraph> shown;
    const std::vector<StoredGraph>* stored = Stored();
    if (stored == nullptr || stored->empty()) return shown;
    // The current number is brought back into range before the message, so the next call finds it
    // valid and does not tell the user again.
    if (currentGraph_ > std::ssize(*stored)) {
        // Another result has erased graphs behind the window's back.
        currentGraph_ = static_cast<int>(stored->size());
        Tell(*this, "UNEXPECTED FAULT CONDITION", "Cannot read one of the temporary data files.", Icon::Warning);
    }
    const int first = allGraphs_ ? 1 : currentGraph_;
    const int last = allGraphs_ ? static_cast<int>(stored->size()) : currentGraph_;
    for (int j = first; j <= last; ++j) shown.push_back({j, &(*stored)[j - 1]});
    return shown;
}

void TGraphWindow::Scale()
{
    Dialog dialog{
        "GRAPH  SCALES",
        {platform::Edit{101, "Maximum for upper graph, vertical scale", platform::AsFixed(Upper.Scale, 4), 13},
         platform::Note{"OR, Maximum for left graph, both scales"},
         platform::Edit{102, "Maximum for lower graph, vertical scale", platform::AsFixed(Lower.Scale, 4), 13},
         platform::Note{"OR, Maximum for right graph, both scales"}}};
    const auto scales = AskUntilValid(*this, dialog, [](Input& in) {
        const auto [upper, lower] = in.Reals("scale", 101, 102);
        in.RequirePositive("Scale", upper, lower);
        return std::pair{upper, lower};
    });
    if (!scales) return;
    Upper.Scale = scales->first;
    Lower.Scale = scales->second;
    // Outside distance views the plots are square and one scale serves both axes, so the
    // horizontal range has to follow it.
    if (!DistanceView) {
        Upper.RangeHigh = Upper.Scale;
        Lower.RangeHigh = Lower.Scale;
    }
    Invalidate();
}

void TGraphWindow::Range()
{
    if (GraphCount() == 0) return Tell(*this, NoAction, "There is no graph left in the memory to display.");
    Dialog dialog{"LATTICE  RANGE  FOR  GRAPH",
                  {platform::Edit{101, "First unit of the range", platform::AsInteger(FirstUnit), 6},
                   platform::Edit{102, "Last unit of the range", platform::AsInteger(LastUnit), 6},
                   platform::Static{103, "Number of elements in lattice =", std::to_string(PointCount)}}};
    const int points = PointCount;
    const auto range = AskUntilValid(*this, dialog, [points](Input& in) {
        const int first = in.Integer("index", 101), last = in.Integer("index", 102);
        in.RequireIndex("Range", first, 1, points);
        in.RequireIndex("Range", last, 1, points);
        // The two units may be typed in either order: 20 and 5 give the range 5 to 20.
        return std::pair{std::min(first, last), std::max(first, last)};
    });
    if (!range) return;
    FirstUnit = range->first;
    LastUnit = range->second;
    const Lattice& lattice = model_.Lattice;
    const double s0 = PathLengthBetweenUnits(lattice, 1, FirstUnit);
    Upper.RangeLow = Lower.RangeLow = s0;
    // Measured to the entry of the unit after the last, so that the last unit is included. With
    // units of 2 m, units 3 to 5 give a range from 4 m to 10 m.
    Upper.RangeHigh = Lower.RangeHigh = s0 + PathLengthBetweenUnits(lattice, FirstUnit, LastUnit + 1);
    Invalidate();
}

void TGraphWindow::Show()
{
    // The flags belong to the session, so the choice outlasts this window. Flags and labels must
    // keep the same order, as entry k of both goes with control 101 + k.
    ShownUnitKinds& shown = session_.SketchedUnits;
    bool* flags[] = {&shown.HMonitors,  &shown.VMonitors,  &shown.HCorrectors, &shown.VCorrectors,
                     &shown.Sextupoles, &shown.Multipoles, &shown.Cavities,    &shown.Solenoids};
    static constexpr std::string_view labels[] = {"Horizontal beam position monitors (HPU, HVPU)",
                                                  "Vertical beam position monitors (VPU, HVPU)",
                                                  "Horizontal correctors (HCORR, HVCOR)",
                                                  "Vertical correctors (VCORR, HVCOR)",
                                                  "Sextupoles (SEXTU)",
                                                  "Multipole lenses (MPOLE)",
                                                  "RF cavities (CAVRF)",
                                                  "Solenoids (SOLEN)"};
    std::vector<platform::Control> checks;
    for (int k = 0; k < 8; ++k) {
        checks.push_back(platform::Check{101 + k, std::string(labels[k]),
                                         *flags[k] ? platform::CheckState::Checked : platform::CheckState::Unchecked});
    }
    Dialog dialog{"SHOW/HIDE  LATTICE  ELEMENTS", {platform::Group{110, "Show in the lattice bar", checks}}};
    // The flags are written only after OK; any other ending leaves them as they were.
    if (dialog.Run(*this) != platform::IdOk) return;
    for (int k = 0; k < 8; ++k) *flags[k] = dialog.Checked(101 + k);
    Invalidate();
}

void TGraphWindow::ClipGraph()
{
    if (GraphCount() == 0) return Tell(*this, NoAction, "There is no graph left in the memory to clip.");
    if (allGraphs_) {
        return Tell(*this, NoAction, "Select the graphs individually for clipping.  Press 'Single' and restart.");
    }
    std::vector<StoredGraph>* stored = Stored();
    // The current graph may have been erased from elsewhere since the last drawing, so its number
    // is tested before it is used as an index.
    if (stored == nullptr || currentGraph_ > std::ssize(*stored)) return;
    StoredGraph& graph = (*stored)[currentGraph_ - 1];
    Dialog dialog{"CLIPPING  GRAPHS",
                  {platform::Edit{101, "First unit drawn", platform::AsInteger(graph.ClipFirst), 6},
                   platform::Edit{102, "Last unit drawn", platform::AsInteger(graph.ClipLast), 6}}};
    const int points = PointCount;
    const auto clip = AskUntilValid(*this, dialog, [points](Input& in) {
        const int first = in.Integer("clipping index", 101), last = in.Integer("clipping index", 102);
        in.RequireIndex("Clipping", first, 1, points);
        in.RequireIndex("Clipping", last, 1, points);
        return std::pair{first, last};
    });
    if (!clip) return;
    // Only the range of the stored graph changes: its curves, all turns of them, stay as they were kept.
    ClipFirst = graph.ClipFirst = clip->first;
    // The window's own clip follows that of the graph, because StorePresentGraph gives it to the
    // next graph stored.
    ClipLast = graph.ClipLast = clip->second;
    Invalidate();
}

void TGraphWindow::AllSingle()
{
    allGraphs_ = !allGraphs_;
    SetCaption(GraphButton::B7, allGraphs_ ? "Single" : "All");
    Invalidate();
}

void TGraphWindow::NextGraph()
{
    if (GraphCount() <= 0) return;
    // Stops at the newest graph without wrapping round. Even there the press leaves the view of
    // all graphs for the single one.
    if (currentGraph_ < GraphCount()) ++currentGraph_;
    allGraphs_ = false;
    SetCaption(GraphButton::B7, "All");
    Invalidate();
}

void TGraphWindow::PreviousGraph()
{
    if (GraphCount() <= 0) return;
    if (currentGraph_ > 1) --currentGraph_;
    allGraphs_ = false;
    SetCaption(GraphButton::B7, "All");
    Invalidate();
}

void TGraphWindow::Wall()
{
    WallsShown = !WallsShown;
    SetCaption(GraphButton::B11, WallsShown ? "NoWall" : "Wall");
    // For these two codes the scale grows to take in the farthest wall but never shrinks: walls at
    // 35 raise a scale of 20 to 35, walls at 12 leave it. Hiding the walls does not bring the old
    // scale back.
    if (WallsShown && (code_ == "GE" || code_ == "GO")) {
        const double farthest = std::max(ChamberApertureExtrema(model_, Plane::Horizontal),
                                         ChamberApertureExtrema(model_, Plane::Vertical));
        Upper.Scale = std::max(Upper.Scale, farthest);
        Lower.Scale = Upper.Scale;
    }
    Invalidate();
}

void TGraphWindow::Erase()
{
    std::vector<StoredGraph>* stored = Stored();
    if (stored == nullptr || stored->empty()) return;
    // Keeps Back from removing yet another graph from the store after this one.
    GraphSaved = true;
    if (allGraphs_) {
        stored->clear();
        currentGraph_ = 1;
    } else {
        EraseGraph(session_.Graphs, *family_, std::min(currentGraph_, GraphCount()));
        // Moves to the graph before the erased one: after number 3 goes, 2 is shown. After number
        // 1 goes, the former second graph has become 1.
        if (currentGraph_ > 1) --currentGraph_;
    }
    Invalidate();
}

void TGraphWindow::Save()
{
    // The graph has been in the store since it was captured; the flag only stops Back from taking
    // it out.
    GraphSaved = true;
    Invalidate();
}

void TGraphWindow::ColourOrMonochrome()
{
    // The mode is a setting of the model, from which the Setup of the next window takes its
    // caption.
    bool& monochrome = model_.Settings.GraphMonochrome;
    monochrome = !monochrome;
    SetCaption(GraphButton::B14L, monochrome ? "Color" : "B/W");
}

void TGraphWindow::Print()
{
    if (GraphCount() == 0) return Tell(*this, NoAction, "There is no graph left in the memory to print.");
    const auto pages = PrintedPages::Begin(*this, "PrintGraph");
    if (!pages) return;
    if (auto page = pages->NextPage()) {
        const PrinterMetrics metrics = PreparePrinterPage(page->Bounds(), model_.Settings.PageMargins, code_.View());
        DrawGraph(*page, metrics);
    }
    pages->End();
}

void TGraphWindow::Back()
{
    // The close box leads here as well as the button; a second pass during closing would remove a
    // second graph.
    if (IsClosing()) return;
    if (std::vector<StoredGraph>* stored = Stored(); stored != nullptr && !stored->empty()) {
        // Of the newest graph only an orbit and its kicks go back, such as a correction made in the window; the
        // lattice and its optics stay as they are. Without Save the graph then leaves the store.
        if (HandsBackOrbit(family_)) {
            // This is the last graph in the store, whichever one is on show.
            const StoredGraph& newest = stored->back();
            Orbit& orbit = model_.Orbit;
            // Stored vectors count from 0 and the model's arrays from 1, so entry 0 goes to index
            // 1. The second condition stops at the end of the model's array if the graph holds
            // more points.
            for (std::size_t k = 0; k < newest.OrbitX.size() && k + 1 < std::size_t(UnitArray<double>::size()); ++k) {
                orbit.OrbitX[static_cast<int>(k) + 1] = newest.OrbitX[k];
                orbit.OrbitZ[static_cast<int>(k) + 1] = newest.OrbitZ[k];
            }
            for (std::size_t k = 0; k < newest.Kicks.size() && k + 1 < std::size_t(UnitArray<double>::size()); ++k) {
                orbit.KickArray[static_cast<int>(k) + 1] = newest.Kicks[k];
            }
        }
        // Comes after the copying, since the orbit and kicks are read from the very graph that is
        // removed.
        if (!GraphSaved) stored->pop_back();
    }
    Close();
}

// The result points into the model and the store, so it must be used before either changes; Write
// passes it straight to the writer.
EpsGraph TGraphWindow::MakeEpsGraph()
{
    EpsGraph eps{.Code = code_, .Model = &model_, .SketchedUnits = session_.SketchedUnits};
    eps.UpperScale = Upper.Scale;
    eps.LowerScale = Lower.Scale;
    eps.UpperRangeLow = Upper.RangeLow;
    eps.UpperRangeHigh = Upper.RangeHigh;
    eps.LowerRangeLow = Lower.RangeLow;
    eps.LowerRangeHigh = Lower.RangeHigh;
    eps.FirstUnit = FirstUnit;
    eps.LastUnit = LastUnit;
    eps.LastGraph = allGraphs_ ? GraphCount() : currentGraph_;
    eps.PointCount = PointCount;
    eps.AllGraphs = allGraphs_;
    eps.WallsShown = WallsShown;
    eps.PlotFlags = PlotFlags;
    eps.NeedsGraphs = family_.has_value();
    if (const std::vector<StoredGraph>* stored = Stored()) {
        const int first = allGraphs_ ? 1 : currentGraph_;
        for (int j = first; j <= eps.LastGraph; ++j) {
            eps.Numbers.push_back(j);
            // Numbers and Graphs stay in step: a number no longer in the store gets a null entry
            // instead of being left out.
            eps.Graphs.push_back(j >= 1 && j <= std::ssize(*stored) ? &(*stored)[j - 1] : nullptr);
        }
    }
    return eps;
}

void TGraphWindow::Write()
{
    if (FindEpsForm(code_.View()) == nullptr) {
        // Tested before any file is chosen, let alone opened.
        return Tell(*this, NoAction, "UNEXPECTED FAULT CONDITION", Icon::None);
    }
    TFileDialog files{FileTemplate::SaveEps, model_.Settings.FilePaths[FileKind::Eps]};
    if (!files.Run(*this)) return;
    const EpsResult result = WriteGraphEps(MakeEpsGraph(), model_.Settings.FilePaths[FileKind::Eps]);
    if (result.Outcome == EpsOutcome::Written) return;
    if (result.Outcome == EpsOutcome::WriteFailed)
        ShowFileError(*this, result.Io, model_.Settings.FilePaths[FileKind::Eps]);
    // Reached for every outcome but success, so a failed write shows the file error first and then
    // this message.
    ShowMessageCode(*this, 0);
}

}  // namespace kesta::ui
