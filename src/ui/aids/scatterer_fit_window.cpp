/*
 * Lets the user fit a scatterer's shape by a direct or a simplex search and watch the search as it
 * runs. Setup takes the settings and the merit from the model, and Respond passes the buttons on
 * to a run, an editor or a change of view. Run prepares the design and gives the search a set of
 * callbacks, which update members such as merit_, pass_ and spreads_ and draw at once on the
 * window. Paint rebuilds the whole window from the same members, so a callback must store a value
 * before drawing it. OpenScattererFitWindow has the field computed, if there is none, before the
 * window opens.
 */
#include "ui/aids/scatterer_fit_window.h"

#include <limits>
#include <string>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/aids/scatterer_design.h"
#include "platform/busy_cursor.h"
#include "platform/long_run.h"
#include "platform/message_box.h"
#include "ui/aids/equaliser_choice.h"
#include "ui/aids/scatterer_pages.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/input.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

/// The merit with 5 decimals in exponent form; one too large for a number overflowed, and is not infinite.
std::string MeritText(double merit)
{
    return merit == std::numeric_limits<double>::infinity() ? std::string{"overflow"} : Scientific(merit, 5);
}

using B = GraphButton;
using platform::AsFixed;
using platform::Point;
constexpr const auto& S = Steps;

using platform::Rect;

/// The top of the graph window's plot area; the plots stand below the data block, left of the panel.
constexpr int PlotTop = static_cast<int>(ScreenWidth / 6.4 + 0.5);
// The shape page, the field page and the curves laid over it during a search all use this origin;
// a separate one for the curves would put them off their axes.
const Point GraphOrigin{-30, PlotTop + S.S10 + S.S2};
/// The panel on the right: its head holds the merit, the rest the help, or the progress while a search runs.
constexpr int P = S.S700 + S.S50, PanelX = P - S.S20, PanelTop = PlotTop + S.S10,
              PanelFoot = S.S500 + 5 * (S.S20 + S.S10);
// Panel encloses Head and Progress, so framing it wipes both. Whoever frames Panel must draw the
// head again afterwards.
constexpr Rect Panel{PanelX, PanelTop, ScreenWidth - S.S20, PanelFoot};
constexpr Rect Head{PanelX, PanelTop, ScreenWidth - S.S20, PlotTop + S.S40};
constexpr Rect Progress{PanelX, PlotTop + S.S40 + S.S2, ScreenWidth - S.S20, PanelFoot};
constexpr Rect TopStrip{S.S10, S.S2, ScreenWidth - S.S10, S.S25 + S.S4};
constexpr Rect DataBlock{S.S10, S.S25 + S.S10, ScreenWidth - S.S10, PlotTop + S.S4};
// The graph area shares its top and foot with the panel and ends a small step to the left of it,
// so that clearing one does not touch the other.
constexpr Rect GraphArea{S.S10, PanelTop, PanelX - S.S10, PanelFoot};
/// The trace's rows run from the panel's left edge, less a margin, to its right.
constexpr int TraceLeft = P - S.S10 - S.S4;

const platform::Color White = platform::Rgb(0xffffff), Yellow = platform::Rgb(0xffff00);

/// A light-grey frame filled dark blue.
void Frame(platform::Canvas& canvas, const Rect& rect)
{
    canvas.Select(ThinPens.Silver);
    canvas.Select(NavyBrush);
    canvas.Rectangle(rect);
}

// The frame is filled anew on each call, which removes the previous status; the text itself is
// transparent and would otherwise be written over the old one. An empty status leaves just the
// instruction.
void DrawTopStrip(platform::Canvas& canvas, std::string_view status)
{
    Frame(canvas, TopStrip);
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(White);
    canvas.Text(Rect{TopStrip.Left, TopStrip.Top, TopStrip.Right, TopStrip.Bottom},
                "PRESS RIGHT MOUSE BUTTON TO STOP !", platform::Align::Centre);
    canvas.SetTextColor(Yellow);
    canvas.Text(Rect{PanelX, TopStrip.Top, ScreenWidth - S.S20, TopStrip.Bottom}, status, platform::Align::Centre);
}

}  // namespace

// The trace's area lies one pixel inside the progress area at the left, right and foot, the same
// rectangle that DrawProgress fills, so that the panel's frame survives.
TScattererFitWindow::TScattererFitWindow(platform::Window& owner, Session& session, std::string_view title,
                                         ActionText code, std::optional<GraphFamily> family)
    : TGraphWindow(owner, session, title, code, family),
      trace_({.Left = TraceLeft,
              .FirstRow = S.S200 + S.S20,
              .WrapX = ScreenWidth - S.S40,
              .Right = ScreenWidth - S.S20,
              .Foot = PanelFoot - S.S20,
              .Area = Rect{Progress.Left + 1, Progress.Top, Progress.Right - 1, Progress.Bottom - 1}})
{
}

void TScattererFitWindow::Setup()
{
    TGraphWindow::Setup();
    // Buttons that have no use in this window get an empty caption, and Respond ignores them. A
    // button given a caption here needs a case there as well.
    static constexpr std::pair<GraphButton, std::string_view> captions[] = {
        {B::B1, ""},      {B::B2, ""},     {B::B3, "Run-1"}, {B::B3L, "Run-2"},  {B::B4, ""},       {B::B5, "Shape"},
        {B::B6, "x 0.1"}, {B::B7, "x 10"}, {B::B8, "Steps"}, {B::B9, "Weights"}, {B::B10, "Coeff"}, {B::B10L, ""},
        {B::B11, ""},     {B::B11L, ""},   {B::B12, ""},     {B::B12L, ""},      {B::B13, ""},      {B::B13L, ""},
        {B::B14, ""},     {B::B14L, ""},   {B::B15, ""},     {B::B15L, ""}};
    for (const auto& [button, caption] : captions) SetCaption(button, caption);
    // The settings must be in place before the merit is computed from them below.
    settings_ = ShapeFitSettingsOf(model_.Scatterer);
    shapeView_ = false;
    status_.clear();
    merit_ = ShapeMismatchFactor(model_.Scatterer, settings_);
}

void TScattererFitWindow::Respond(GraphButton button)
{
    switch (button) {
        case B::B3: return Run(false);
        case B::B3L: return Run(true);
        case B::B5: return ToggleView();
        case B::B6:
        case B::B7:
            // All the step sizes change together, so a step of 0.001 becomes 0.0001 or 0.01.
            // Nothing is repainted, because the window does not show the steps.
            for (double& step : settings_.Steps) step *= button == B::B6 ? 0.1 : 10;
            return;
        case B::B8: return EditSteps();
        case B::B9: return EditWeights();
        case B::B10: return EditCoefficients();
        case B::B16: return TGraphWindow::Respond(button);
        default: return;  // blank here: the wall, graph memory, print and write buttons
    }
}

// Prepares the design, runs the chosen search to its end inside this call, and then reports how it
// ended. Drawing during the search is done by the callbacks, since control does not return to the
// caller until the search is over.
void TScattererFitWindow::Run(bool simplex)
{
    Model& m = model_;
    // The callbacks draw field curves in the graph area, so the field view has to be the current
    // one before the search starts.
    if (shapeView_) ToggleView();
    const ShapeFitRefusal refusal = PrepareShapeFit(m, settings_);
    // After a refusal no search runs; the old status goes, and the merit is taken again so that
    // the head agrees with the design as it now stands.
    if (refusal != ShapeFitRefusal::None) {
        ShowShapeFitRefusal(*this, refusal);
        status_.clear();
        merit_ = ShapeMismatchFactor(m.Scatterer, settings_);
        Invalidate();
        return;
    }
    status_.clear();
    // Empty spreads make DrawProgress show the trace. Those left from a simplex run would bring up
    // the spread diagram instead.
    spreads_.clear();
    trace_.Start();
    const SearchProblem problem = ShapeFitProblem(m, settings_);
    merit_ = problem.Merit();  // of the prepared design, whose field is computed anew
    SearchOutcome outcome;
    bool overflow = false;
    // While this is set, Paint shows the progress and not the help, so a repaint in the middle of
    // a search keeps the right panel. It is cleared before the final repaint.
    running_ = true;
    {
        // The inner block ends the long run before the message boxes below are shown.
        platform::LongRun run{*this};
        {
            // This canvas has a block of its own, so that it is released before the callbacks
            // obtain theirs.
            platform::Canvas canvas = Draw();
            DrawTopStrip(canvas, status_);
            ClearProgress(canvas);
        }
        // merit_ is set first because DrawHead prints the member, not an argument.
        const auto showMerit = [this](double merit) {
            merit_ = merit;
            platform::Canvas canvas = Draw();
            DrawHead(canvas);
        };
        // Adds what is new in the trace without clearing the panel; the full redraw is left to
        // DrawProgress.
        const auto drawTrace = [this] {
            platform::Canvas canvas = Draw();
            trace_.DrawNew(canvas, NavyBrush);
        };
        // The callbacks refer to locals of this function, such as run and overflow, so the reports
        // must not be kept beyond the search.
        const SearchReports reports{
            .StopRequested = [&run] { return run.StopRequested(); },
            .Tick =
                [&] {
                    // pass_ is the number of the pass under way: CycleStart sets it to 1, and
                    // PassDone to one more than the pass just finished.
                    trace_.Tick(pass_);
                    drawTrace();
                },
            .CycleStart =
                [&](double merit) {
                    pass_ = 1;
                    showMerit(merit);
                    trace_.Start();
                },
            .VariableDone =
                [&](int j) {
                    trace_.Write(fmt::format("{:2}", j), S.S20);
                    drawTrace();
                },
            .PassDone =
                [&](int pass, double merit) {
                    trace_.NewLine(S.S20);
                    // The merit is set to the right in 12 places, so the columns of successive
                    // passes line up; "overflow" gets four spaces in front.
                    trace_.Write(fmt::format("Cycle {} Mismatch Factor={:>12}", pass, MeritText(merit)), 2 * S.S200);
                    trace_.NewLine(S.S40);
                    drawTrace();
                    pass_ = pass + 1;
                },
            .CycleDone =
                [this] {
                    // The curves of the point reached go over those of the earlier cycles, which stay in view.
                    platform::Canvas canvas = Draw();
                    // The panel is wiped after a cycle, in time for the trace that the next
                    // CycleStart begins again.
                    DrawTopStrip(canvas, status_);
                    ClearProgress(canvas);
                    if (!shapeView_) DrawFieldCurves(canvas, model_.Scatterer, GraphOrigin, fieldScale_);
                },
            .Turn =
                [&](const Simplex& simplex, double best) {
                    // Filling spreads_ switches DrawProgress from the trace to the spread diagram,
                    // which also needs best_. All three members are set before anything is drawn.
                    spreads_ = SimplexSpreads(simplex);
                    best_ = best;
                    merit_ = best;
                    platform::Canvas canvas = Draw();
                    DrawHead(canvas);
                    DrawProgress(canvas);
                    // The curves of each turn go over those before them until the scale changes, when the view
                    // is drawn afresh.
                    const ScattererDesign& d = model_.Scatterer;
                    if (FieldScaleSteps(d) == fieldScale_) {
                        DrawFieldCurves(canvas, d, GraphOrigin, fieldScale_);
                    } else {
                        // The new scale is stored first, so that the next turn compares with it.
                        // Framing the area removes the curves of the old scale, and the page is
                        // painted again with its axes.
                        fieldScale_ = FieldScaleSteps(d);
                        Frame(canvas, GraphArea);
                        PaintFieldDistributionPage(canvas, d, GraphOrigin, false);
                    }
                },
            .MeritOverflow = [&overflow] { overflow = true; }};
        // Both searches take the same problem and the same reports and give the same kind of
        // outcome, so the code below need not know which one ran.
        outcome = simplex ? RunSimplexSearch(problem, reports) : RunDirectSearch(problem, reports);
    }
    running_ = false;
    // The width of three in the format supplies the space before the number: variable 5 is shown
    // as "variable  5".
    if (outcome.End == SearchEnd::LimitsTooTight) {
        platform::ShowMessage(*this, "EDIT",
                              fmt::format("Limits are too tight for variable{:3d}", outcome.BlockedVariable),
                              platform::Icon::Information);
    }
    // When no trial gave a finite merit, `overflow` separates the two causes: merits that were too
    // large, or no field at all. An overflow in a search that did find finite merits gives the
    // milder warning below.
    if (outcome.End == SearchEnd::NoFiniteMerit) {
        platform::ShowMessage(*this, "NO ACTION!",
                              overflow ? "The mismatch factor is too large for a number at every trial value: a "
                                         "weight is too large.  Nothing was changed."
                                       : "No trial value gave a field.  Nothing was changed.",
                              platform::Icon::Warning);
    } else if (overflow) {
        platform::ShowMessage(*this, "WARNING",
                              "Some trial values gave a mismatch factor too large for a number (a weight too large).  "
                              "They were taken as worse than any other.",
                              platform::Icon::Warning);
    }
    // Any other end leaves the status empty, as it was cleared at the start.
    if (outcome.End == SearchEnd::Matched) status_ = "Matched";
    if (outcome.End == SearchEnd::LocalMinimum) status_ = "Local minimum";
    // The merit is computed once more for the design that the search left in the model, so that
    // the head does not keep the value of the last trial reported.
    merit_ = problem.Merit();
    spreads_.clear();
    Invalidate();
}

// Framing the panel also covers the head, which is why the head is drawn again after it and not
// before.
void TScattererFitWindow::ClearProgress(platform::Canvas& canvas) const
{
    Frame(canvas, Panel);
    DrawHead(canvas);
}

// Fills the head before writing, since transparent text would leave the previous number visible
// beneath the new one.
void TScattererFitWindow::DrawHead(platform::Canvas& canvas) const
{
    Frame(canvas, Head);
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Yellow);
    canvas.Text(Rect{TraceLeft, Head.Top + S.S4, TraceLeft + 2 * S.S200, Head.Top + S.S4 + S.S20},
                "Mismatch Factor=" + MeritText(merit_), platform::Align::Left);
}

void TScattererFitWindow::DrawProgress(platform::Canvas& canvas) const
{
    // The fill stays one pixel inside the frame. It wipes the whole trace, so the trace must then
    // be drawn in full and not just its new part.
    canvas.Fill(Rect{Progress.Left + 1, Progress.Top, Progress.Right - 1, Progress.Bottom - 1}, NavyBrush);
    if (spreads_.empty()) {
        trace_.Draw(canvas);
    } else {
        DrawSimplexSpread(
            canvas, spreads_, best_,
            {.Left = P, .Foot = S.S500 - S.S100, .Rise = S.S100, .PerRow = ShapeFitVariableCount, .LabelDrop = S.S10});
    }
}

// The button's caption names the view that the next press brings up, not the one on display. Going
// back to the field needs just a repaint, while going to the shape first passes through the choice
// of the equaliser.
void TScattererFitWindow::ToggleView()
{
    if (shapeView_) {
        shapeView_ = false;
        SetCaption(B::B5, "Shape");
        Invalidate();
        return;
    }
    shapeView_ = true;
    SetCaption(B::B5, "Field");
    ShowShape();
}

void TScattererFitWindow::ShowShape()
{
    // The repaint is handed over as a callback, so it is up to the choice to call for it; nothing
    // is invalidated here.
    ChooseEnergyEqualiser(*this, model_, 7, [this] { Invalidate(); });
}

void TScattererFitWindow::EditSteps()
{
    // The dialog shows the drift step second, but it is the last element of the array. Its control
    // is therefore number 106, which lets the reader below list the numbers in array order: v[5]
    // comes from 106.
    const auto& s = settings_.Steps;
    Dialog dialog{
        "STEP SIZES",
        {platform::Edit{101, "Step size for search with thickness of shaped foil [m]", AsFixed(s[0], 6), 10, 10},
         platform::Edit{106, "Step size for search with inter-foil drift space [m]", AsFixed(s[5], 6), 10, 10},
         platform::Edit{102, "Step size for search with symmetric 2nd order coeffs", AsFixed(s[1], 6), 10, 10},
         platform::Edit{103, "Step size for search with asymmetric 2nd order coeffs", AsFixed(s[2], 6), 10, 10},
         platform::Edit{104, "Step size for search with symmetric 4th order coeffs", AsFixed(s[3], 6), 10, 10},
         platform::Edit{105, "Step size for search with asymmetric 4th order coeffs", AsFixed(s[4], 6), 10, 10},
         platform::Note{"[Typical values: 0.001, 10, 5, 1000, 500 in order given above]"}}};
    const auto steps = AskUntilValid(*this, dialog, [](Input& in) {
        const auto v = in.Reals("step", 101, 102, 103, 104, 105, 106);
        return std::array{v[0], v[1], v[2], v[3], v[4], v[5]};
    });
    // Cancel gives no value and leaves the steps as they were.
    if (steps) settings_.Steps = *steps;
}

void TScattererFitWindow::EditWeights()
{
    Dialog dialog{
        "WEIGHTS FOR MINIMISATION",
        {platform::Edit{101, "Weight for distribution on horizontal axis", AsFixed(settings_.WeightH, 4), 10, 10},
         platform::Edit{102, "Weight for dsitribution on vertical axis", AsFixed(settings_.WeightV, 4), 10, 10},
         platform::Edit{103, "Weight for efficiency (i.e. fraction within target)",
                        AsFixed(settings_.WeightEfficiency, 4), 10, 10}}};
    const auto weights = AskUntilValid(*this, dialog, [](Input& in) {
        const auto w = in.Reals("weight", 101, 102, 103);
        // A negative weight would make the merit fall as the field moves away from flat.
        in.RequireNonNegative("Weight", w[0], w[1], w[2]);
        return w;
    });
    if (!weights) return;
    std::tie(settings_.WeightH, settings_.WeightV, settings_.WeightEfficiency) =
        std::tuple{(*weights)[0], (*weights)[1], (*weights)[2]};
    // The weights enter the merit, so it is computed again and shown at once, although the design
    // itself has not changed.
    merit_ = ShapeMismatchFactor(model_.Scatterer, settings_);
    Invalidate();
}

// The dialog offers half the sum and half the difference of each pair of coefficients, while the
// model keeps the pair itself. With 30 and 10 in the model, the fields show S2 = 20 and D2 = 10.
void TScattererFitWindow::EditCoefficients()
{
    ScattererDesign& d = model_.Scatterer;
    auto& a = d.ScatterPolynomial;
    Dialog dialog{"SHAPE COEFFICIENTS",
                  {platform::Edit{101, "as0", AsFixed(a[0], 6), 10, 10},
                   platform::Edit{102, "S2 = 0.5*(as2+bs2)", AsFixed(0.5 * (a[1] + a[2]), 2), 10, 10},
                   platform::Edit{103, "D2 = 0.5*(as2-bs2)", AsFixed(0.5 * (a[1] - a[2]), 2), 10, 10},
                   platform::Edit{104, "S4 = 0.5*(as4+bs4)", AsFixed(0.5 * (a[3] + a[4]), 2), 10, 10},
                   platform::Edit{105, "D4 = 0.5*(as4-bs4)", AsFixed(0.5 * (a[3] - a[4]), 2), 10, 10}}};
    const auto read =
        AskUntilValid(*this, dialog, [](Input& in) { return in.Reals("coef.", 101, 102, 103, 104, 105); });
    if (!read) return;
    const auto& v = *read;
    // Turns the sums and differences back into pairs: S2 = 20 and D2 = 10 give 20 + 10 = 30 and 20
    // - 10 = 10. It must stay the inverse of the expressions in the dialog above.
    a = {v[0], v[1] + v[2], v[1] - v[2], v[3] + v[4], v[3] - v[4]};
    // The maps still belong to the old coefficients at this point. Both are computed again before
    // the merit, which is to be that of the new law.
    ComputeScatterAngleMap(model_);
    ComputeFieldMaps(model_);
    merit_ = ShapeMismatchFactor(d, settings_);
    // From the field view the switch shows the new shape and takes care of the repaint, so nothing
    // more is done here.
    if (!shapeView_) {
        ToggleView();
        return;
    }
    // The shape view shows the new law's profiles with the partition factor as it stands; only the switch from the
    // field view asks for a partition.
    ComputeProfilesAsking(*this, model_);
    Invalidate();
}

// Draws from the members and the model alone, so it can be called at any moment, also during a
// search. The background and the frames come first, because each fill covers what lies beneath it.
void TScattererFitWindow::Paint(platform::Canvas& canvas)
{
    const ScattererDesign& d = model_.Scatterer;
    const Lattice& l = model_.Lattice;
    canvas.Fill(canvas.Bounds(), NavyBrush);
    DrawTopStrip(canvas, status_);
    Frame(canvas, DataBlock);
    Frame(canvas, GraphArea);
    Frame(canvas, Panel);
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);

    // The data block: the law, the distances on the axis and the target.
    const auto label = [&](int x, int y, std::string_view text) {
        canvas.SetTextColor(White);
        canvas.Text(Point{x + 0.0, y + 0.0}, text);
    };
    const auto value = [&](int x, int y, const std::string& text) {
        canvas.SetTextColor(Yellow);
        canvas.Text(Point{x + 0.0, y + 0.0}, text);
    };
    const int top = S.S40;
    label(S.S20, top, "Polynomial coefficients for constructing scatterer");
    const auto& a = d.ScatterPolynomial;
    // The same half sums and half differences as in EditCoefficients, so the names here stand for
    // the numbers that can be edited there.
    const double shown[] = {a[0], 0.5 * (a[1] + a[2]), 0.5 * (a[1] - a[2]), 0.5 * (a[3] + a[4]), 0.5 * (a[3] - a[4])};
    const char* names[] = {"A0", "S2", "D2", "S4", "D4"};
    for (int i = 0; i < 5; ++i) {
        label(S.S20 + i * S.S100, top + S.S20, names[i]);
        value(S.S20 + i * S.S100, top + S.S40, FittedNumber(shown[i], 8, 5));
    }
    label(S.S500 + S.S50, top, "On-axis distances [m]");
    const std::pair<const char*, double> distances[] = {{"Flat foil", l.UnitLength[FlatFoil]},
                                                        {"Inter-drift", l.UnitLength[InterDrift]},
                                                        {"Shaped foil", l.UnitLength[ShapedFoil]},
                                                        {"Total length", l.UnitLength[NozzleUnitCount + 1]}};
    // The remainder of i picks the column and the quotient the row: item 2, the shaped foil, goes
    // to the left column of the second row.
    for (int i = 0; i < 4; ++i) {
        label(S.S500 + S.S50 + (i % 2) * S.S200, top + S.S20 * (1 + i / 2), distances[i].first);
        value(S.S500 + S.S50 + (i % 2) * S.S200 + S.S100, top + S.S20 * (1 + i / 2),
              FittedNumber(distances[i].second, 9, 6));
    }
    label(S.S500 + S.S50, top + S.S60 + S.S4, "Target parameters");
    const std::pair<const char*, double> target[] = {
        {"Diameter [m]", d.FieldDiameter}, {"Wanted +/- [%]", d.FieldUniformity}, {"Efficiency", d.FieldEfficiency}};
    for (int i = 0; i < 3; ++i) {
        label(S.S500 + S.S50 + i * (S.S100 + S.S50), top + S.S60 + S.S4 + S.S20, target[i].first);
        value(S.S500 + S.S50 + i * (S.S100 + S.S50), top + S.S100 + S.S4, FittedNumber(target[i].second, 9, 6));
    }

    // The panel: the merit, and the help or, while a search runs, its progress.
    DrawHead(canvas);
    if (running_) {
        DrawProgress(canvas);
    } else {
        static constexpr std::string_view help[] = {"HELP",
                                                    "",
                                                    "Scale   =   To scale graph axes.",
                                                    "Run-1   =   Direct minimisation.",
                                                    "Run-2   =   Simplex minimisation.",
                                                    "Field/Shape  =  Choice of graph",
                                                    "x  0.1   =   Divide steps by 10.",
                                                    "x 10    =   Multiply steps by 10.",
                                                    "Steps  =  Edit steps",
                                                    "Weights  =  Edit weights",
                                                    "",
                                                    "Stop matching before",
                                                    "selecting any of the above.",
                                                    "",
                                                    "Click BACK to edit variables, etc."};
        canvas.Select(ScreenFont2);
        int y = PanelTop + S.S50;
        for (const std::string_view line : help) {
            label(TraceLeft, y, line);
            y += S.S20;
        }
    }

    // Without a positive field value on both axes the graph area is left as an empty frame.
    if (shapeView_) {
        PaintScattererShapePage(canvas, d, GraphOrigin, false, true);
    } else if (d.FieldDistributionH[1] > 0 && d.FieldDistributionV[1] > 0) {
        // The scale is kept for the callbacks of a search: they lay further curves over this page
        // and compare their own scale with it.
        fieldScale_ = FieldScaleSteps(d);
        PaintFieldDistributionPage(canvas, d, GraphOrigin, false);
    }
}

// Tells one refusal from the other by testing for BeamStops alone, so a caller must not pass None:
// it would bring up the message about a missing field.
void ShowShapeFitRefusal(platform::Owner owner, ShapeFitRefusal refusal)
{
    platform::ShowMessage(owner, "NO ACTION",
                          refusal == ShapeFitRefusal::BeamStops
                              ? "The beam stops in the scatterers, so there is no field to fit.  Raise the energy or "
                                "thin the foils."
                              : "The design gives no field on the irradiated plane, so there is nothing to fit.",
                          platform::Icon::Stop);
}

void OpenScattererFitWindow(platform::Window& owner, Session& session)
{
    Model& model = session.Model;
    // A beam that stops gives no field to work on, so the window is refused before the field maps
    // are computed.
    if (BeamStopsInNozzle(model)) {
        ShowShapeFitRefusal(owner, ShapeFitRefusal::BeamStops);
        return;
    }
    ScattererDesign& d = model.Scatterer;
    // Written as a negated comparison so that a value that is not a number also counts as no
    // field. A field that is already there is used as it stands.
    if (!(d.FieldDistributionH[1] > 0) || !(d.FieldDistributionV[1] > 0)) {
        // The busy cursor lasts for this block, that is, for the computation and not for the life
        // of the window.
        const platform::BusyCursor busy;
        ComputeFieldMaps(model);
    }
    model.State.DisplayKind = DisplayKind::ScattererLayout;
    OpenGraphWindow<TScattererFitWindow>(owner, session, "UNIFORM SCATTERER DESIGN", "XS", std::nullopt);
}

}  // namespace kesta::ui
