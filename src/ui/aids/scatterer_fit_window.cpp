#include "ui/aids/scatterer_fit_window.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/aids/scatterer_design.h"
#include "platform/long_run.h"
#include "platform/message_box.h"
#include "ui/aids/equaliser_choice.h"
#include "ui/aids/scatterer_pages.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/input.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using B = GraphButton;
using platform::AsFixed;
using platform::Point;
constexpr const auto& S = Steps;

/// The plots stand below the data block, left of the panel.
const Point GraphOrigin{-30, ScreenWidth / 6.4 + S.S10 + S.S2};
constexpr int PanelX = S.S700 + S.S50 - S.S20, PanelTop = static_cast<int>(ScreenWidth / 6.4 + 0.5) + S.S10;

}  // namespace

TScattererFitWindow::TScattererFitWindow(platform::Window& owner, Model& model, std::string_view title, ActionText code,
                                         std::optional<GraphFamily> family)
    : TGraphWindow(owner, model, title, code, family)
{
}

void TScattererFitWindow::Setup()
{
    TGraphWindow::Setup();
    static constexpr std::pair<GraphButton, std::string_view> captions[] = {
        {B::B1, ""},      {B::B2, ""},     {B::B3, "Run-1"}, {B::B3L, "Run-2"},  {B::B4, ""},       {B::B5, "Shape"},
        {B::B6, "x 0.1"}, {B::B7, "x 10"}, {B::B8, "Steps"}, {B::B9, "Weights"}, {B::B10, "Coeff"}, {B::B10L, ""},
        {B::B11, ""},     {B::B11L, ""},   {B::B12, ""},     {B::B12L, ""},      {B::B13, ""},      {B::B13L, ""},
        {B::B14, ""},     {B::B14L, ""},   {B::B15, ""},     {B::B15L, ""}};
    for (const auto& [button, caption] : captions) SetCaption(button, caption);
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
            for (double& step : settings_.Steps) step *= button == B::B6 ? 0.1 : 10;
            return;
        case B::B8: return EditSteps();
        case B::B9: return EditWeights();
        case B::B10: return EditCoefficients();
        case B::B16: return TGraphWindow::Respond(button);
        default: return;  // blank here: the wall, graph memory, print and write buttons
    }
}

void TScattererFitWindow::Run(bool simplex)
{
    Model& m = model_;
    if (shapeView_) ToggleView();
    PrepareShapeFit(m, settings_);
    status_.clear();
    const SearchProblem problem = ShapeFitProblem(m, settings_);
    SearchOutcome outcome;
    {
        platform::LongRun run{*this};
        const auto showMerit = [this](double merit) {
            merit_ = merit;
            platform::Canvas canvas = Draw();
            canvas.Fill({PanelX, PanelTop, ScreenWidth - S.S20, PanelTop + S.S40}, NavyBrush);
            canvas.Select(ScreenFont2);
            canvas.SetTextColor(platform::Rgb(0xffff00));
            canvas.SetTransparentText();
            canvas.Text(Point{PanelX + 4.0, PanelTop + 4.0}, "Mismatch Factor=" + Scientific(merit, 5));
        };
        SearchReports reports{.StopRequested = [&run] { return run.StopRequested(); },
                              .CycleStart = showMerit,
                              .PassDone = [&showMerit](int, double merit) { showMerit(merit); },
                              .Turn = [&showMerit](const Simplex&, double best) { showMerit(best); }};
        outcome = simplex ? RunSimplexSearch(problem, reports) : RunDirectSearch(problem, reports);
    }
    if (outcome.End == SearchEnd::LimitsTooTight) {
        platform::ShowMessage(*this, "EDIT",
                              fmt::format("Limits are too tight for variable{:3d}", outcome.BlockedVariable),
                              platform::Icon::Information);
    }
    if (outcome.End == SearchEnd::Matched) status_ = "Matched";
    if (outcome.End == SearchEnd::LocalMinimum) status_ = "Local minimum";
    merit_ = problem.Merit();
    Invalidate();
}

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
    ChooseEnergyEqualiser(*this, model_, 7, [this] { Invalidate(); });
}

void TScattererFitWindow::EditSteps()
{
    const auto& s = settings_.Steps;
    Dialog dialog{
        "Dialog_167",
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
    if (steps) settings_.Steps = *steps;
}

void TScattererFitWindow::EditWeights()
{
    Dialog dialog{
        "Dialog_168",
        "WEIGHTS FOR MINIMISATION",
        {platform::Edit{101, "Weight for distribution on horizontal axis", AsFixed(settings_.WeightH, 4), 10, 10},
         platform::Edit{102, "Weight for dsitribution on vertical axis", AsFixed(settings_.WeightV, 4), 10, 10},
         platform::Edit{103, "Weight for efficiency (i.e. fraction within target)",
                        AsFixed(settings_.WeightEfficiency, 4), 10, 10}}};
    const auto weights = AskUntilValid(*this, dialog, [](Input& in) { return in.Reals("weight", 101, 102, 103); });
    if (!weights) return;
    std::tie(settings_.WeightH, settings_.WeightV, settings_.WeightEfficiency) =
        std::tuple{(*weights)[0], (*weights)[1], (*weights)[2]};
    merit_ = ShapeMismatchFactor(model_.Scatterer, settings_);
    Invalidate();
}

void TScattererFitWindow::EditCoefficients()
{
    ScattererDesign& d = model_.Scatterer;
    auto& a = d.ScatterPolynomial;
    Dialog dialog{"Dialog_170",
                  "SHAPE COEFFICIENTS",
                  {platform::Edit{101, "as0", AsFixed(a[0], 6), 10, 10},
                   platform::Edit{102, "S2 = 0.5*(as2+bs2)", AsFixed(0.5 * (a[1] + a[2]), 2), 10, 10},
                   platform::Edit{103, "D2 = 0.5*(as2-bs2)", AsFixed(0.5 * (a[1] - a[2]), 2), 10, 10},
                   platform::Edit{104, "S4 = 0.5*(as4+bs4)", AsFixed(0.5 * (a[3] + a[4]), 2), 10, 10},
                   platform::Edit{105, "D4 = 0.5*(as4-bs4)", AsFixed(0.5 * (a[3] - a[4]), 2), 10, 10}}};
    const auto read =
        AskUntilValid(*this, dialog, [](Input& in) { return in.Reals("coef.", 101, 102, 103, 104, 105); });
    if (!read) return;
    const auto& v = *read;
    a = {v[0], v[1] + v[2], v[1] - v[2], v[3] + v[4], v[3] - v[4]};
    ComputeScatterAngleMap(model_);
    ComputeFieldMaps(model_);
    merit_ = ShapeMismatchFactor(d, settings_);
    if (!shapeView_) {
        ToggleView();
    } else {
        ShowShape();
    }
}

void TScattererFitWindow::Paint(platform::Canvas& canvas)
{
    const ScattererDesign& d = model_.Scatterer;
    const Lattice& l = model_.Lattice;
    canvas.Fill(canvas.Bounds(), NavyBrush);
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    const platform::Color white = platform::Rgb(0xffffff), yellow = platform::Rgb(0xffff00);
    canvas.SetTextColor(white);
    canvas.Text(platform::Rect{0, S.S4, ScreenWidth, S.S25}, "PRESS RIGHT MOUSE BUTTON TO STOP !",
                platform::Align::Centre);
    canvas.SetTextColor(yellow);
    canvas.Text(platform::Rect{PanelX, S.S4, ScreenWidth - S.S20, S.S25}, status_, platform::Align::Centre);

    // The data block: the law, the distances on the axis and the target.
    const auto label = [&](int x, int y, std::string_view text) {
        canvas.SetTextColor(white);
        canvas.Text(Point{x + 0.0, y + 0.0}, text);
    };
    const auto value = [&](int x, int y, const std::string& text) {
        canvas.SetTextColor(yellow);
        canvas.Text(Point{x + 0.0, y + 0.0}, text);
    };
    const int top = S.S40;
    label(S.S20, top, "Polynomial coefficients for constructing scatterer");
    const auto& a = d.ScatterPolynomial;
    const double shown[] = {a[0], 0.5 * (a[1] + a[2]), 0.5 * (a[1] - a[2]), 0.5 * (a[3] + a[4]), 0.5 * (a[3] - a[4])};
    const char* names[] = {"A0", "S2", "D2", "S4", "D4"};
    for (int i = 0; i < 5; ++i) {
        label(S.S20 + i * S.S100, top + S.S20, names[i]);
        value(S.S20 + i * S.S100, top + S.S40, Fixed(shown[i], 8, 5));
    }
    label(S.S500 + S.S50, top, "On-axis distances [m]");
    const std::pair<const char*, double> distances[] = {{"Flat foil", l.UnitLength[FlatFoil]},
                                                        {"Inter-drift", l.UnitLength[InterDrift]},
                                                        {"Shaped foil", l.UnitLength[ShapedFoil]},
                                                        {"Total length", l.UnitLength[NozzleUnitCount + 1]}};
    for (int i = 0; i < 4; ++i) {
        label(S.S500 + S.S50 + (i % 2) * S.S200, top + S.S20 * (1 + i / 2), distances[i].first);
        value(S.S500 + S.S50 + (i % 2) * S.S200 + S.S100, top + S.S20 * (1 + i / 2), Fixed(distances[i].second, 9, 6));
    }
    label(S.S500 + S.S50, top + S.S60 + S.S4, "Target parameters");
    const std::pair<const char*, double> target[] = {
        {"Diameter [m]", d.FieldDiameter}, {"Wanted +/- [%]", d.FieldUniformity}, {"Efficiency", d.FieldEfficiency}};
    for (int i = 0; i < 3; ++i) {
        label(S.S500 + S.S50 + i * (S.S100 + S.S50), top + S.S100 - S.S10, target[i].first);
        value(S.S500 + S.S50 + i * (S.S100 + S.S50), top + S.S100 + S.S10, Fixed(target[i].second, 9, 6));
    }

    // The panel: the merit and the help.
    value(PanelX + 4, PanelTop + 4, "Mismatch Factor=" + Scientific(merit_, 5));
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
    int y = PanelTop + S.S50;
    for (const std::string_view line : help) {
        label(PanelX + 4, y, line);
        y += S.S20;
    }

    if (shapeView_) {
        PaintScattererShapePage(canvas, d, GraphOrigin);
    } else if (d.FieldDistributionH[1] > 0 && d.FieldDistributionV[1] > 0) {
        PaintFieldDistributionPage(canvas, d, GraphOrigin);
    }
}

void OpenScattererFitWindow(platform::Window& owner, Model& model)
{
    ScattererDesign& d = model.Scatterer;
    if (!(d.FieldDistributionH[1] > 0) || !(d.FieldDistributionV[1] > 0)) {
        const platform::BusyCursor busy;
        ComputeFieldMaps(model);
    }
    model.State.DisplayKind = DisplayKind::ScattererLayout;
    OpenGraphWindow<TScattererFitWindow>(owner, model, "UNIFORM SCATTERER DESIGN", "XS", std::nullopt);
}

}  // namespace kesta::ui
