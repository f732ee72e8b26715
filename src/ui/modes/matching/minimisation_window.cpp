/*
 * Drives the search for variable values that bring the optics to the wanted ones, and shows its
 * progress. The buttons start a direct or simplex search, change the steps, repeat the optics or
 * switch the graphs. During a search, callbacks update the merit line, the pass number and the
 * trace or the simplex spreads, and ask for repaints; Paint draws from these members and from the
 * model as it stands. Afterwards Run either puts the old lattice back or finishes the match, then
 * rescales and reports. Rescale must follow a change of graph kind, since the scales belong to the
 * kind on show.
 */
#include "ui/modes/matching/minimisation_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/files/snapshots.h"
#include "core/matching/match_parameters.h"
#include "core/matching/matched_optics.h"
#include "core/matching/mismatch.h"
#include "core/model/beam_sizes.h"
#include "core/model/plot_limits.h"
#include "platform/canvas.h"
#include "platform/long_run.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/graphs/distance_graphs.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/graph_series.h"
#include "ui/graphs/plotting.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Canvas;
using platform::Rect;
using Q = MatchQuantity;

constexpr int S2 = LayoutStep2, S4 = LayoutStep4, S10 = LayoutStep10, S20 = LayoutStep20, S40 = LayoutStep40,
              S50 = LayoutStep50, S60 = LayoutStep60, S100 = LayoutStep100, S200 = LayoutStep200;

/// The values panel across the top and the graphs below it, left of the right panel.
constexpr int ValuesTop = LayoutStep10, ValuesLeft = LayoutStep10;
// The status line, the headings and at most seven rows (one for the entry, two for each mid point
// and two for the exit) take nine steps of LayoutStep20 and one of LayoutStep10. One step is left,
// so a second extra row would run over the frame.
constexpr int ValuesBottom = ValuesTop + 10 * LayoutStep20 + LayoutStep10;
/// The right panel: help above, then the head with the merit line, and the trace or the spread bars to its foot.
constexpr int PanelLeft = LayoutStep700 + LayoutStep50 - S20;
constexpr int PanelRight = ScreenWidth - S20;
constexpr int HeadTop = ValuesBottom + S10;
constexpr int TraceTop = HeadTop + S40 - S10 + S2;
constexpr int TraceLeft = PanelLeft + S10;
constexpr int PanelFoot = LayoutStep500 + 5 * (S20 + S10);
constexpr int ValuesRight = PanelLeft - S10;
/// The axis texts stand left of the plots, clear of the frame.
constexpr int AxisTextLeft = ValuesLeft + S10, PlotLeft = S100, PlotRight = ValuesRight - S20;

/// "Str(x:12)": a Real in exponent form, right-aligned in 12 characters. A merit too large for a number overflowed:
/// it is not infinite.
std::string Exponent12(double x)
{
    if (x == std::numeric_limits<double>::infinity()) return fmt::format("{:>12}", "overflow");
    return fmt::format("{:>12}", Scientific(x, 4));
}

/// The columns of the values table: heading, quantity and how many decimals.
struct ValueColumn {
    const char* Heading;
    Q Quantity;
    int Decimals;
};

// Goes by the conditions in force, not by the flags as stored. The four Twiss columns are there in
// every case, so DrawValues can divide by the number of columns.
std::vector<ValueColumn> ValueColumns(const Model& model)
{
    const MatchConditionFlags f = MatchConditionsInForce(model);
    std::vector<ValueColumn> columns{
        {"bx", Q::BetaX, 3}, {"ax", Q::AlphaX, 4}, {"bz", Q::BetaZ, 3}, {"az", Q::AlphaZ, 4}};
    if (f.DispersionX) columns.insert(columns.end(), {{"Dx", Q::Dx, 3}, {"DDx", Q::DDx, 4}});
    if (f.DispersionZ) columns.insert(columns.end(), {{"Dz", Q::Dz, 3}, {"DDz", Q::DDz, 4}});
    if (f.PhaseAdvances) columns.insert(columns.end(), {{"mux", Q::MuX, 4}, {"muz", Q::MuZ, 4}});
    if (f.Emittances) columns.insert(columns.end(), {{"Ex", Q::EmittanceX, 4}, {"Ez", Q::EmittanceZ, 4}});
    if (f.BeamSizes) columns.insert(columns.end(), {{"width_x", Q::WidthX, 3}, {"width_z", Q::WidthZ, 3}});
    return columns;
}

/// A quantity at a slot: the present value, or the wanted one when `slot` is a target slot.
double ValueAt(const Model& model, Q q, int slot, bool wanted)
{
    // A present width has to be worked out by MatchBeamWidth. A wanted width is a stored number in
    // its target slot, so it is read from the array like the other quantities.
    if (!wanted && q == Q::WidthX) return MatchBeamWidth(model, Plane::Horizontal, slot);
    if (!wanted && q == Q::WidthZ) return MatchBeamWidth(model, Plane::Vertical, slot);
    return MatchQuantityArray(model.Twiss, model.Scattered, q)[slot];
}

/// What the exit relations show in place of a wanted value; empty where the value stands.
std::string RelationText(const MatchConditionFlags& flags, Q q)
{
    // Later lines overrule earlier ones: with equal betas and collimation both on, BetaX shows the
    // collimation text and BetaZ keeps its own. Read across two neighbouring columns, the
    // collimation texts form one equation, ddx/dx= -ax/bx.
    const auto& [equalBetas, equalAlphas, oppositeAlphas, collimation] = flags.MatchRelationFlags;
    std::string text;
    if (equalBetas && (q == Q::BetaX || q == Q::BetaZ)) text = " bx= bz  ";
    if (equalAlphas && (q == Q::AlphaX || q == Q::AlphaZ)) text = " ax= az  ";
    if (oppositeAlphas && (q == Q::AlphaX || q == Q::AlphaZ)) text = " ax=-az  ";
    if (collimation && (q == Q::BetaX || q == Q::Dx)) text = "  ddx/dx=";
    if (collimation && (q == Q::AlphaX || q == Q::DDx)) text = " -ax/bx  ";
    return text;
}

/// The betas and dispersions of the line as they now stand, followed through each unit as the Twiss graph follows
/// them, so that a peak inside a quadrupole shows as the curve it is.
struct LineCurves {
    // The comma expression runs KeepUnitInteriors on Graph first and passes on only the curves, so
    // these are made from a graph that already has the points inside the units.
    explicit LineCurves(const Model& model)
        : Graph(CaptureGraph(model, GraphFamily::Twiss, model.Lattice.EndSlot())),
          Curves((KeepUnitInteriors(Graph, model, GraphFamily::Twiss), MakeTwissCurves(Graph)))
    {
    }
    LineCurves(const LineCurves&) = delete;  // the curves follow the graph where it stands
    LineCurves& operator=(const LineCurves&) = delete;

    // Must be declared before Curves: members are initialised in order of declaration, and Curves
    // is made from Graph.
    StoredGraph Graph;
    TwissCurves Curves;
};

// A line of n units has n + 1 points, the last being its exit. For 3 units, value() is called with
// 1 to 4 and the results lie at indices 0 to 3.
Series SeriesOf(int count, const std::function<double(int)>& value)
{
    Series series;
    series.Values.reserve(count + 1);
    for (int k = 1; k <= count + 1; ++k) series.Values.push_back(value(k));
    return series;
}

}  // namespace

// The mode window is kept by reference for the Save button, so it must outlive this window.
TMinimisationWindow::TMinimisationWindow(platform::Window& owner, Session& session, std::string_view title,
                                         ActionText code, std::optional<GraphFamily> family, TModeWindow& modeWindow)
    : TGraphWindow(owner, session, title, code, family),
      modeWindow_(modeWindow),
      trace_({.Left = TraceLeft,
              .FirstRow = TraceTop + S20,
              .WrapX = ScreenWidth - S40,
              .Right = PanelRight,
              .Foot = PanelFoot - S20,
              .Area = Rect{PanelLeft, TraceTop, PanelRight, PanelFoot}})
{
}

void TMinimisationWindow::Setup()
{
    TGraphWindow::Setup();
    static constexpr GraphButton blank[] = {GraphButton::B2,   GraphButton::B4,   GraphButton::B9,   GraphButton::B10,
                                            GraphButton::B11,  GraphButton::B12,  GraphButton::B13,  GraphButton::B15,
                                            GraphButton::B10L, GraphButton::B11L, GraphButton::B12L, GraphButton::B13L,
                                            GraphButton::B14L, GraphButton::B15L};
    for (const GraphButton button : blank) SetCaption(button, "");
    SetCaption(GraphButton::B1, "Scale");
    SetCaption(GraphButton::B3, "Run-1");
    SetCaption(GraphButton::B3L, "Run-2");
    SetCaption(GraphButton::B5, "+ 3");
    SetCaption(GraphButton::B6, "x 0.1");
    SetCaption(GraphButton::B7, "x 10");
    const MatchConditionFlags f = MatchConditionsInForce(model_);
    // Without emittances or widths in force the Twiss graph is the only one, so the button has no
    // caption; CycleGraphs makes the same test before it acts.
    SetCaption(GraphButton::B8, f.Emittances || f.BeamSizes ? "EWT" : "");
    SetCaption(GraphButton::B14, "Save");
    SetCaption(GraphButton::B16, "Back");
    (void)RecomputeMatchedOptics(model_);  // the mismatch factor tells how far the optics are, finite or not
    // Comes after the optics have been recomputed, so that the factor belongs to the line as it
    // stands on opening.
    meritLine_ = "Mismatch factor=" + Exponent12(MismatchFactor(model_));
    trace_.Start();
    Rescale();
}

void TMinimisationWindow::Respond(GraphButton button)
{
    // Guards against a button that arrives while Run is still searching: a second search, changed
    // steps or Back would then interfere with the parameters in use. Run lifts the guard as soon
    // as the search returns.
    if (running_) return;
    switch (button) {
        case GraphButton::B1: return TGraphWindow::Respond(button);
        case GraphButton::B3: return RunDirect();
        case GraphButton::B3L: return RunSimplex();
        case GraphButton::B5: return ExtraCycles();
        case GraphButton::B6: return DivideSteps();
        case GraphButton::B7: return MultiplySteps();
        case GraphButton::B8: return CycleGraphs();
        case GraphButton::B14: modeWindow_.Perform(ui::Command::SaveAs); return;
        case GraphButton::B16: return Back();
        default: return;  // the base's range, wall, erase, print, colour and write mean nothing here
    }
}

void TMinimisationWindow::Rescale()
{
    Model& m = model_;
    const int n = m.Lattice.UnitCount;
    const Twiss& t = m.Twiss;
    double total = 0;
    for (int k = 1; k <= n; ++k) total += m.Lattice.UnitLength[k];
    // Besides setting the scales, this method writes to the lattice: the slot at the end of the
    // line receives the total length, 6 for units of 1, 2 and 3 m. The same total becomes the end
    // of both distance axes.
    m.Lattice.UnitLength[m.Lattice.EndSlot()] = total;
    double upper = 0, lower = 0;
    for (int k = 1; k <= n + 1; ++k) {
        switch (graphKind_) {
            // The Twiss graph is dealt with after the loop, since its curves are made once for the
            // whole line and not point by point.
            case 1: break;
            case 2:
                upper = std::max({upper, m.Scattered.ScatteredEmittanceX[k], m.Scattered.ScatteredEmittanceZ[k]});
                lower = upper;
                break;
            default:
                for (const Plane plane : BothPlanes) {
                    const double centre = m.Scattered.AverageDpp[k] * (plane == Plane::Horizontal ? t.Dx : t.Dz)[k];
                    const double width = GetScaledBeamHalfSize(m, plane, k) + GetDispersionSize(m, plane, k);
                    // Both edges are tested because the centre can lie off the axis: with centre
                    // -3 and width 5 they are at 2 and -8, and the scale must reach 8. DrawGraphs
                    // draws its outer curves from the same sums.
                    upper = std::max({upper, std::abs(centre + width), std::abs(centre - width)});
                }
                lower = upper;
        }
    }
    if (graphKind_ == 1) {
        // The peaks inside the units too, which the curves show.
        const LineCurves line(m);
        const TwissCurves& c = line.Curves;
        upper = std::max(LargestMagnitude(c.BetaX), LargestMagnitude(c.BetaZ));
        lower = std::max(LargestMagnitude(c.Dx), LargestMagnitude(c.Dz));
    }
    Upper.Scale = NiceScaleLimit(upper);
    Lower.Scale = NiceScaleLimit(lower);
    Upper.RangeLow = Lower.RangeLow = 0;
    Upper.RangeHigh = Lower.RangeHigh = total;
    Invalidate();
}

// Both searches take this path and differ in one call. The order is snapshot, search, restore or
// finish, new merit and scales, and the messages last, when the model is in its final state.
void TMinimisationWindow::Run(bool simplex)
{
    Model& m = model_;
    status_.clear();
    // An empty `spreads_` makes Paint show the trace. If it kept the spreads of an earlier simplex
    // run, the trace of a direct run would stay hidden.
    spreads_.clear();
    trace_.Start();
    const LatticeSnapshot before = TakeSnapshot(m);
    // The callbacks may set these many times in one run; the messages wait until the search is
    // over, so each warning comes once.
    bool invalid = false, overflow = false;
    SearchOutcome outcome;
    running_ = true;
    {
        // `optics` works on `parameters`, and the reports refer to `run`, so they are made in this
        // order. The inner block ends their lives before the model is restored or finished and
        // before a message box opens.
        MatchParameters parameters(m);
        MatchedOptics optics(m, parameters);
        platform::LongRun run{*this};
        const SearchReports reports{
            .StopRequested = [&run] { return run.StopRequested(); },
            .Tick =
                [this] {
                    trace_.Tick(pass_);
                    Invalidate();
                },
            .CycleStart =
                [this](double merit) {
                    // `pass_` is the number of the pass in progress, which the ticks carry to the
                    // trace. It starts at 1, and once pass 3 is reported done it stands at 4.
                    pass_ = 1;
                    meritLine_ = "Mismatch factor=" + Exponent12(merit);
                    trace_.NewLine(S20);
                },
            .VariableDone = [this](int j) { trace_.Write(fmt::format("{:2}", j), S20); },
            .PassDone =
                [this](int pass, double merit) {
                    trace_.NewLine(S20);
                    trace_.Write(fmt::format("Cycle {} ", pass) + "Mismatch factor=" + Exponent12(merit), 2 * S200);
                    trace_.NewLine(S20);
                    pass_ = pass + 1;
                },
            .CycleDone = [this] { Invalidate(); },
            .Turn =
                [this](const Simplex& s, double best) {
                    spreads_ = SimplexSpreads(s);
                    best_ = best;
                    meritLine_ = "Mismatch factor=" + Exponent12(best);
                    Invalidate();
                },
            .InvalidMerit = [&invalid] { invalid = true; },
            .MeritOverflow = [&overflow] { overflow = true; },
        };
        const SearchOptions options{.RefuseMatchedStart = true};
        outcome = simplex ? RunSimplexSearch(optics.Problem(), reports, options)
                          : RunDirectSearch(optics.Problem(), reports, options);
    }
    running_ = false;
    // After these three endings there is no result to keep. The others, a stop by the user
    // included, keep what was reached and go through FinishMatchRun.
    if (outcome.End == SearchEnd::AlreadyMatched || outcome.End == SearchEnd::LimitsTooTight ||
        outcome.End == SearchEnd::NoFiniteMerit) {
        // Nothing was to change: the lattice is given back to the last bit.
        RestoreSnapshot(m, before);
        (void)RecomputeMatchedOptics(m);  // the optics of the lattice before the run, which the window had
    } else {
        FinishMatchRun(m);
    }
    // Worked out again from the restored or finished model, because the last merit reported during
    // the search may not belong to that state.
    meritLine_ = "Mismatch factor=" + Exponent12(MismatchFactor(m));
    Rescale();
    switch (outcome.End) {
        case SearchEnd::AlreadyMatched:
            platform::ShowMessage(
                *this, "NO ACTION!",
                "Line is already matched.  You have probably forgotton to change the boundary conditions.");
            break;
        case SearchEnd::LimitsTooTight:
            platform::ShowMessage(*this, "EDIT",
                                  fmt::format("Limits are too tight for variable{:3}", outcome.BlockedVariable));
            break;
        case SearchEnd::NoFiniteMerit:
            platform::ShowMessage(*this, "NO ACTION!",
                                  overflow ? "The mismatch factor is too large for a number at every trial value: a "
                                             "weight or a wanted value is too large.  Nothing was changed."
                                           : "No trial value gave optics (an unstable line, or a beam stopped in a "
                                             "scatterer).  Nothing was changed.",
                                  platform::Icon::Warning);
            break;
        case SearchEnd::Matched: status_ = "Matched"; break;
        case SearchEnd::LocalMinimum: status_ = "Local minimum"; break;
        case SearchEnd::Stopped: break;
    }
    // The message for this ending has already said why no merit was found, and the warnings below
    // would only repeat it.
    if (outcome.End == SearchEnd::NoFiniteMerit) {
        Invalidate();
        return;
    }
    // The two warnings are independent: a run that met both kinds of failed trial shows both, and
    // its outcome stands.
    if (overflow) {
        platform::ShowMessage(*this, "WARNING",
                              "Some trial values gave a mismatch factor too large for a number (a weight or a wanted "
                              "value too large).  They were taken as worse than any other.",
                              platform::Icon::Warning);
    }
    if (invalid) {
        platform::ShowMessage(*this, "WARNING",
                              "Some trial values gave no optics (an unstable line, or a beam stopped in a scatterer). "
                              "They were taken as worse than any other.",
                              platform::Icon::Warning);
    }
    Invalidate();
}

void TMinimisationWindow::RunDirect()
{
    Run(false);
}

void TMinimisationWindow::RunSimplex()
{
    Run(true);
}

void TMinimisationWindow::ExtraCycles()
{
    // The rounds only let the space-charge defocusing settle; the mismatch factor tells where the optics end.
    for (int k = 0; k < 3; ++k) (void)RecomputeMatchedOptics(model_);
    FinishMatchRun(model_);
    meritLine_ = "Mismatch factor=" + Exponent12(MismatchFactor(model_));
    // A repaint without Rescale: the curves move against unchanged axes, so the effect of the
    // extra rounds can be seen.
    Invalidate();
}

void TMinimisationWindow::DivideSteps()
{
    MatchSteps& s = model_.Matching.Steps;
    // There is no lower bound and the sign stays: 0.05 becomes 0.005 and -0.05 becomes -0.005.
    // Zero stays zero, here and in MultiplySteps.
    for (double* step : {&s.Length, &s.BendAngle, &s.EndAngle, &s.Gradient, &s.Thickness}) *step *= 0.1;
}

void TMinimisationWindow::MultiplySteps()
{
    MatchSteps& s = model_.Matching.Steps;
    const auto bounded = [](double& step, double bound) {
        // The magnitude grows and is capped, then the sign is put back: a bending step of -0.1
        // becomes 1, is cut to 0.25 and ends as -0.25. A capped step does not come back on
        // dividing: a length step of 0.2 goes to 1 and then to 0.1.
        step = std::copysign(std::min(std::abs(step * 10), bound), step);
    };
    // The bounds are those of RunStepsDialog, so a step enlarged here is still accepted when that
    // dialog is opened again.
    bounded(s.Length, 1);
    bounded(s.Gradient, 1);
    bounded(s.EndAngle, 0.25);
    bounded(s.BendAngle, 0.25);
    bounded(s.Thickness, 0.01);
}

void TMinimisationWindow::CycleGraphs()
{
    const MatchConditionFlags f = MatchConditionsInForce(model_);
    if (!f.Emittances && !f.BeamSizes) return;
    // The kinds are 1 Twiss, 2 emittances and 3 beam widths, and they run in a ring: 2 % 3 + 1 =
    // 3, then 3 % 3 + 1 = 1. DrawGraphs indexes its titles by the kind less 1, so the value must
    // not leave this range.
    graphKind_ = graphKind_ % 3 + 1;
    Rescale();
}

// Redraws what lies above the button bar from members and model, so it can be called at each stage
// of a run. The grey ground comes first, then the frames, then their contents, since each layer
// covers the one before.
void TMinimisationWindow::Paint(Canvas& canvas)
{
    canvas.Fill(Rect{0, 0, ScreenWidth, GraphButtonBarTop()}, SilverBrush);
    const auto frame = [&](const Rect& r, const platform::Brush& fill) {
        canvas.Fill(r, fill);
        DrawBevel(canvas, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, false);
    };
    frame(Rect{ValuesLeft, ValuesTop, ValuesRight, ValuesBottom}, WhiteBrush);
    frame(Rect{PanelLeft, ValuesTop, PanelRight, HeadTop - S10}, WhiteBrush);
    frame(Rect{PanelLeft, HeadTop, PanelRight, PanelFoot}, NavyBrush);
    frame(Rect{ValuesLeft, ValuesBottom + S10, ValuesRight, GraphButtonBarTop() - S10}, WhiteBrush);
    DrawValues(canvas);
    DrawHelp(canvas);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.Select(ScreenFont2);
    canvas.Text(Rect{TraceLeft, HeadTop + S4, PanelRight - S10, HeadTop + S4 + S20}, meritLine_, Align::Left);
    if (spreads_.empty()) {
        trace_.Draw(canvas);
    } else {
        DrawSimplexSpread(canvas, spreads_, best_,
                          {.Left = TraceLeft + S10, .Foot = TraceTop + S100 + S20, .RowStep = S100 + S40});
    }
    DrawGraphs(canvas);
}

void TMinimisationWindow::DrawValues(Canvas& canvas) const
{
    const Model& m = model_;
    const Matching& matching = m.Matching;
    // The stored flags decide on the mid-point rows and the exit relations, whereas the columns
    // come from the conditions in force.
    const MatchConditionFlags& flags = matching.Conditions;
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0xff0000));
    canvas.Text(Rect{ValuesLeft + S10, ValuesTop + S4, ValuesRight - S200, ValuesTop + S4 + S20},
                "PRESS RIGHT MOUSE BUTTON TO STOP !", Align::Left);
    canvas.SetTextColor(Rgb(0x000080));
    canvas.Text(Rect{ValuesRight - S200, ValuesTop + S4, ValuesRight - S10, ValuesTop + S4 + S20}, status_,
                Align::Right);

    const std::vector<ValueColumn> columns = ValueColumns(m);
    const int labelWidth = S100 + S20;
    // The columns share the width left beside the labels, up to LayoutStep60 + LayoutStep20 each.
    // More conditions make them narrower instead of pushing them past the frame.
    const int width =
        std::min(S60 + S20, (ValuesRight - ValuesLeft - labelWidth - S20) / static_cast<int>(columns.size()));
    int y = ValuesTop + S20 + S10;
    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Rgb(0x000000));
    const int x0 = ValuesLeft + S10 + labelWidth;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int x = x0 + static_cast<int>(c) * width;
        canvas.Text(Rect{x, y, x + width, y + S20}, columns[c].Heading, Align::Right);
    }
    struct Row {
        const char* Point;
        const char* Kind;
        int Slot;
        bool Wanted;
        // Empty for rows of present values, which are shown whatever the weights. A wanted row
        // names the point whose weights decide whether each cell is filled.
        std::optional<MatchPoint> Weights;
    };
    const Lattice& l = m.Lattice;
    // The entry gets no wanted row, as its weights are not used.
    std::vector<Row> rows{{"In", "Actual", 1, false, std::nullopt}};
    if (flags.Mid1Used) {
        rows.push_back({"Mid.1", "Actual", matching.MatchMid1Unit, false, std::nullopt});
        // A wanted value lies in a slot of its own, given by MatchTargetSlot, apart from the slot
        // of the unit it is meant for.
        rows.push_back({"", "Desired", MatchTargetSlot(l, MatchPoint::Mid1), true, MatchPoint::Mid1});
    }
    if (flags.Mid2Used) {
        rows.push_back({"Mid.2", "Actual", matching.MatchMid2Unit, false, std::nullopt});
        rows.push_back({"", "Desired", MatchTargetSlot(l, MatchPoint::Mid2), true, MatchPoint::Mid2});
    }
    rows.push_back({"Out", "Actual", l.EndSlot(), false, std::nullopt});
    rows.push_back({"", "Desired", MatchTargetSlot(l, MatchPoint::Out), true, MatchPoint::Out});
    for (const Row& row : rows) {
        y += S20;
        canvas.SetTextColor(Rgb(row.Wanted ? 0x800000 : 0x000000));
        canvas.Text(Rect{ValuesLeft + S10, y, ValuesLeft + S10 + S50, y + S20}, row.Point, Align::Left);
        canvas.Text(Rect{ValuesLeft + S10 + S50, y, x0, y + S20}, row.Kind, Align::Left);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const ValueColumn& column = columns[c];
            const int x = x0 + static_cast<int>(c) * width;
            const Rect cell{x, y, x + width, y + S20};
            // An empty optional is unequal to any point, so rows of present values skip this. The
            // relation comes before the weight test and is therefore shown even where the weight
            // is 0.
            if (row.Weights == MatchPoint::Out) {
                if (const std::string text = RelationText(flags, column.Quantity); !text.empty()) {
                    canvas.Text(cell, text, Align::Right);
                    continue;
                }
            }
            // A zero weight removes the constraint, so the wanted value is left blank; a printed
            // number would look like a demand.
            if (row.Weights && matching.MatchWeights(*row.Weights, column.Quantity) == 0) continue;
            DrawColumnNumber(canvas, cell, ValueAt(m, column.Quantity, row.Slot, row.Wanted), 9, column.Decimals);
        }
    }
}

void TMinimisationWindow::DrawHelp(Canvas& canvas) const
{
    const MatchConditionFlags f = MatchConditionsInForce(model_);
    std::vector<std::string_view> lines{"Scale   =   To scale graph axes.",   "Run-1   =   Direct minimisation. ",
                                        "Run-2   =   Simplex minimisation.",  "+3      =   Extra cycles, to check",
                                        "    convergence with space charge.", "x  0.1   =   Divide steps by 10.",
                                        "x 10    =   Multiply steps by 10."};
    if (f.Emittances || f.BeamSizes) {
        lines.push_back("8.  E W T = Cycles the graphs of");
        lines.push_back("     Emittance/beam width/Twiss.");
    }
    lines.insert(lines.end(),
                 {"Stop matching before", "selecting any of the above.", "Click BACK to edit variables, etc."});
    canvas.SetTextColor(Rgb(0x000000));
    canvas.Select(ScreenFont2);
    canvas.Text(Rect{PanelLeft, ValuesTop + S2, PanelRight, ValuesTop + S20}, "HELP", Align::Centre);
    canvas.Select(ScreenFont1);
    // Ten lines, or twelve with the two on the graph button, share the panel. Their height drops
    // below LayoutStep20 when they would not fit otherwise.
    const int lineHeight = std::min(S20, (HeadTop - S20 - (ValuesTop + S20)) / static_cast<int>(lines.size()));
    int y = ValuesTop + S20 + S4;
    for (const std::string_view line : lines) {
        canvas.Text(Rect{PanelLeft + S10, y, PanelRight - S4, y + lineHeight}, line, Align::Left);
        y += lineHeight;
    }
}

void TMinimisationWindow::DrawGraphs(Canvas& canvas) const
{
    const Model& m = model_;
    const int n = m.Lattice.UnitCount;
    // The distance's label stands under the lower plot, inside the frame.
    const int top = ValuesBottom + S20, bottom = GraphButtonBarTop() - S20 - S10 - S4;
    const int plotHeight = (bottom - top - S20) / 2;
    const PlotFrame upper{.Left = PlotLeft,
                          .Width = static_cast<double>(PlotRight - PlotLeft),
                          .Base = static_cast<double>(top + plotHeight),
                          .Height = static_cast<double>(plotHeight),
                          .RangeLow = Upper.RangeLow,
                          .RangeHigh = Upper.RangeHigh,
                          .Scale = Upper.Scale};
    const int lowerTop = top + plotHeight + S20;
    // Dispersions and beam edges can have either sign, so the lower plot has its zero in the
    // middle: in a plot 200 high the zero lies 100 down and each half spans the full scale. For
    // the emittances the zero is at the foot.
    const bool signedLower = graphKind_ != 2;
    PlotFrame lower = upper;
    lower.Base = signedLower ? lowerTop + plotHeight / 2.0 : lowerTop + plotHeight;
    lower.Height = signedLower ? plotHeight / 2.0 : plotHeight;
    lower.Scale = Lower.Scale;

    const platform::Pen grid{Rgb(0xc0c0c0)}, axis{Rgb(0x000000)};
    const int plotWidth = PlotRight - PlotLeft;
    DrawGraphGrid(canvas, grid, axis, false, false,
                  {.OriginX = PlotLeft,
                   .OriginY = top + plotHeight,
                   .RightExtent = plotWidth,
                   .UpperExtent = plotHeight,
                   .Columns = 10,
                   .Rows = 4});
    // The two parts must add up to the whole plot: a height of 201 splits into 100 below the axis
    // and 101 above, so nothing is lost to the integer division.
    const int lowerHalf = signedLower ? plotHeight / 2 : 0;
    DrawGraphGrid(canvas, grid, axis, false, false,
                  {.OriginX = PlotLeft,
                   .OriginY = lowerTop + plotHeight - lowerHalf,
                   .RightExtent = plotWidth,
                   .LowerExtent = lowerHalf,
                   .UpperExtent = plotHeight - lowerHalf,
                   .Columns = 10,
                   .Rows = 4});
    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Rgb(0x000000));
    // One row for each graph kind; the first two names head the upper plot and the last two the
    // lower one.
    const char* titles[3][4] = {
        {"Beta-x", "Beta-z", "Disp-x", "Disp-z"}, {"E-x", "E-z", "", ""}, {"Width-x", "Width-z", "Width-x", "Width-z"}};
    const auto* t = titles[graphKind_ - 1];
    const char* unit = graphKind_ == 2 ? "[Pi mm mrad]" : "[m]";
    canvas.Text(Rect{AxisTextLeft, top, PlotLeft - S4, top + S20}, unit, Align::Left);
    canvas.Text(Rect{AxisTextLeft, lowerTop, PlotLeft - S4, lowerTop + S20}, unit, Align::Left);
    canvas.Text(Rect{AxisTextLeft, top + plotHeight - S20, PlotLeft - S4, top + plotHeight}, "0.0000", Align::Left);
    canvas.Text(Rect{PlotRight - S100, bottom + S2, PlotRight, bottom + S20 + S2}, "Dist. [m]", Align::Right);
    canvas.Text(Rect{PlotLeft + S10, top, PlotLeft + S200, top + S20}, std::string(t[0]) + ", " + t[1], Align::Left);
    if (graphKind_ != 2) {
        canvas.Text(Rect{PlotLeft + S10, lowerTop, PlotLeft + S200, lowerTop + S20}, std::string(t[2]) + ", " + t[3],
                    Align::Left);
    }
    canvas.Text(Rect{AxisTextLeft, top + S20, PlotLeft - S4, top + 2 * S20}, AxisNumber(Upper.Scale), Align::Left);
    canvas.Text(Rect{AxisTextLeft, lowerTop + S20, PlotLeft - S4, lowerTop + 2 * S20}, AxisNumber(Lower.Scale),
                Align::Left);

    const DistanceAxis distance = MakeDistanceAxis(m.Lattice, 1, n, 0);
    const Clip clip{1, n};
    const Twiss& tw = m.Twiss;
    const auto curve = [&](const platform::Pen& pen, const PlotFrame& frame, const std::function<double(int)>& v) {
        canvas.Select(pen);
        // SeriesOf calls `v` for all points at once and keeps only the numbers, so the lambdas
        // passed in may refer to locals of their case.
        DrawDistanceCurve(canvas, distance, SeriesOf(n, v), clip, frame);
    };
    static const platform::Pen h{Rgb(0xff0000), 2}, z{Rgb(0x0000ff), 2};
    switch (graphKind_) {
        case 1: {
            // Made again at each paint, so the curves keep up with the lattice during a run.
            // `line` has to stay alive until the last of them is drawn, because the curves depend
            // on its graph.
            const LineCurves line(m);
            const TwissCurves& c = line.Curves;
            const auto through = [&](const platform::Pen& pen, const PlotFrame& frame, const Series& series) {
                canvas.Select(pen);
                DrawDistanceCurve(canvas, distance, series, clip, frame);
            };
            through(h, upper, c.BetaX);
            through(z, upper, c.BetaZ);
            through(h, lower, c.Dx);
            through(z, lower, c.Dz);
            break;
        }
        case 2:
            curve(h, upper, [&](int k) { return m.Scattered.ScatteredEmittanceX[k]; });
            curve(z, upper, [&](int k) { return m.Scattered.ScatteredEmittanceZ[k]; });
            break;
        default:
            for (const Plane plane : BothPlanes) {
                const PlotFrame& frame = plane == Plane::Horizontal ? upper : lower;
                const platform::Pen& pen = plane == Plane::Horizontal ? h : z;
                const auto& d = plane == Plane::Horizontal ? tw.Dx : tw.Dz;
                const auto centre = [&](int k) { return m.Scattered.AverageDpp[k] * d[k]; };
                const auto betatron = [&](int k) { return GetScaledBeamHalfSize(m, plane, k); };
                const auto dispersion = [&](int k) { return GetDispersionSize(m, plane, k); };
                // Five curves for each plane. With centre 1, dispersion part 2 and betatron part
                // 3, the outer edges are 6 and -4, the band of the dispersion alone runs from -1
                // to 3, and the centre line is at 1.
                curve(pen, frame, [&](int k) { return centre(k) + dispersion(k) + betatron(k); });
                curve(pen, frame, [&](int k) { return centre(k) - dispersion(k) - betatron(k); });
                curve(pen, frame, [&](int k) { return centre(k) + dispersion(k); });
                curve(pen, frame, [&](int k) { return centre(k) - dispersion(k); });
                curve(pen, frame, centre);
            }
    }
}

void OpenMinimisationWindow(TModeWindow& owner, Session& session)
{
    // The owner is passed twice: first as the window that owns this one, and last as the mode
    // window on which the Save button performs Save As.
    OpenGraphWindow<TMinimisationWindow>(owner, session, "MATCHING BY MINIMISATION", "MI", std::nullopt, owner);
}

}  // namespace kesta::ui
