#include "ui/tracking/distribution_window.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "core/model/plot_limits.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/twiss.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/long_run.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"

namespace kesta::ui {

TDistributionWindow::TDistributionWindow(platform::Window& owner, Model& model, std::string_view title, ActionText code,
                                         std::optional<GraphFamily> family)
    : TParticleWindow(owner, model, title, code, family)
{
}

TDistributionWindow::~TDistributionWindow() = default;

namespace {

bool IsRingWindow(const Model& model)
{
    return model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
}

}  // namespace

void TDistributionWindow::Setup()
{
    TGraphWindow::Setup();
    using B = GraphButton;
    const bool ring = IsRingWindow(model_);
    const std::pair<GraphButton, std::string_view> captions[] = {
        {B::B2, "Step"},    {B::B3, "Run"},     {B::B3L, ring ? "Run #" : ""},
        {B::B4, "Points"},  {B::B5, "Beam"},    {B::B6, ""},
        {B::B7, ""},        {B::B8, ""},        {B::B9, "FitSig"},
        {B::B10, "FitEll"}, {B::B10L, "Stats"}, {B::B11, "NoWall"},
        {B::B11L, ""},      {B::B12, "Ph.Sp."}, {B::B12L, ""},
        {B::B13, "Reset"},  {B::B13L, "GoTo"},  {B::B14, "Save"}};
    for (const auto& [button, caption] : captions) SetCaption(button, caption);
    DistanceView = true;
    Normalised = false;
    WallsShown = true;
    CurrentUnit = progress_.CurrentUnit = 1;
    PointCount = model_.Lattice.UnitCount;

    // The lattice path marks the open window with a "*" before its extension, until Back.
    std::filesystem::path& path = model_.Settings.FilePaths[FileKind::Lattice];
    savedLatticePath_ = path;
    std::string text = path.string();
    if (text.size() > 4) {
        text[text.size() - 5] = '*';
        path = text;
    }

    double farthest =
        std::max(ChamberApertureExtrema(model_, Plane::Horizontal), ChamberApertureExtrema(model_, Plane::Vertical));
    if (!(farthest > 0) || !std::isfinite(farthest)) farthest = 0.05;
    const Twiss& t = model_.Twiss;
    // The axes reach a particle of that amplitude at unit 1, in each plane.
    const double hx = farthest / std::sqrt(t.BetaX[1]), hz = farthest / std::sqrt(t.BetaZ[1]);
    Upper = PlotRecord{0, hx * std::sqrt(t.BetaX[1]),
                       hx * std::sqrt(1 + t.AlphaX[1] * t.AlphaX[1]) / std::sqrt(t.BetaX[1])};
    Lower = PlotRecord{0, hz * std::sqrt(t.BetaZ[1]),
                       hz * std::sqrt(1 + t.AlphaZ[1] * t.AlphaZ[1]) / std::sqrt(t.BetaZ[1])};

    model_.Particles.Reset();
    model_.Particles.LossRecord.Fill({});
    model_.Beam.MomentumDeviation = 0;
    tracker_ = std::make_unique<DistributionTracker>(model_);
    StartEllipses(true);
}

int TDistributionWindow::ViewSlot() const
{
    return std::clamp(progress_.CurrentUnit, 1, std::max(1, model_.Lattice.UnitCount));
}

int TDistributionWindow::PreviousSlot() const
{
    const int n = model_.Lattice.UnitCount;
    return progress_.CurrentUnit > 1 ? progress_.CurrentUnit - 1 : (progress_.StepCount > 0 ? n : 0);
}

std::string TDistributionWindow::PositionText() const
{
    return Fixed(ViewSlot(), 6, 0);
}

long TDistributionWindow::Turns() const
{
    return progress_.StepCount / std::max(1, model_.Lattice.UnitCount);
}

DistributionSettings TDistributionWindow::Settings() const
{
    return {.WallsOn = WallsShown, .LineMode = model_.State.ModeName == Mode::Line};
}

void TDistributionWindow::Respond(GraphButton button)
{
    using B = GraphButton;
    switch (button) {
        case B::B1: return ScaleAxes();
        case B::B2: return Step();
        case B::B3: return RunContinuously(0);
        case B::B3L: return RunTurns();
        case B::B4: AddPoints(manual_); return;
        case B::B5: return Beam();
        case B::B9: return FitSigma();
        case B::B10: return FitEllipses();
        case B::B10L: return EllipseStatistics();
        case B::B11: return ToggleWalls();
        case B::B12:
            SwitchView();
            SetCode(DistanceView ? "D1" : Normalised ? "D3" : "D2");
            return;
        case B::B12L:
            ToggleNormalised();
            SetCode(DistanceView ? "D1" : Normalised ? "D3" : "D2");
            return;
        case B::B13: return Reset();
        case B::B13L: return GoTo();
        case B::B14: return SaveParticles();
        case B::B15:
            if (running_) return;
            if (HasBeam()) TGraphWindow::Respond(button);
            return;
        case B::B15L: return TGraphWindow::Write();
        case B::B16: return GiveBack();
        case B::B14L: return TGraphWindow::Respond(button);
        default: return;
    }
}

void TDistributionWindow::Step()
{
    if (running_) return;
    ClearEllipses();
    RandomGenerator random{platform::ClockSeed()};
    tracker_->Step(progress_, Settings(), random);
    CurrentUnit = progress_.CurrentUnit;
    Invalidate();
    if (model_.Particles.LiveCount <= 0) platform::ShowMessage(*this, "NO  ACTION", "No beam", platform::Icon::Stop);
}

void TDistributionWindow::RunContinuously(long turns)
{
    if (running_) return;
    ClearEllipses();
    const int n = std::max(1, model_.Lattice.UnitCount);
    RandomGenerator random{platform::ClockSeed()};
    running_ = progress_.Running = true;
    long left = turns > 0 ? turns * n : -1;
    {
        platform::LongRun run{*this};
        while (progress_.Running) {
            // A batch of up to one turn; the look between batches shows the dots about 30 times a second.
            const long done = tracker_->Advance(progress_, Settings(), left > 0 ? left : n, random);
            if (left > 0) {
                left -= done;
                if (left <= 0) progress_.Running = false;
            }
            CurrentUnit = progress_.CurrentUnit;
            Invalidate();
            if (run.StopRequested()) progress_.Running = false;
        }
    }
    running_ = false;
    Invalidate();
    if (model_.Particles.LiveCount <= 0) platform::ShowMessage(*this, "NO  ACTION", "No beam", platform::Icon::Stop);
}

void TDistributionWindow::RunTurns()
{
    if (running_ || !IsRingWindow(model_)) return;
    Dialog dialog{"Dialog_161",
                  "# OF TURNS",
                  {platform::Edit{101, "Enter number of turns to be tracked", platform::AsInteger(turnsPerRun_), 5, 5},
                   platform::Note{"NOTE:  This number of turns will be added to the turns already tracked from the "
                                  "current position.  The distribution is NOT reset."}}};
    const auto turns = AskUntilValid(*this, dialog, [](Input& in) {
        const int n = in.Integer("# of turns", 101);
        in.RequirePositive("# of turns", n);
        return n;
    });
    if (!turns) return;
    turnsPerRun_ = *turns;
    RunContinuously(*turns);
}

void TDistributionWindow::Reset()
{
    if (running_) return;
    progress_.StepCount = 0;
    progress_.Running = false;
    ClearEllipses();
    model_.Particles.Reset();
    model_.Particles.LossRecord.Fill({});
    Invalidate();
}

void TDistributionWindow::GoTo()
{
    if (running_) return;
    Dialog dialog{"Dialog_6", "GO  TO  LINE / ELEMENT", {platform::Edit{101, "Enter line/element number", "1", 6, 6}}};
    const auto unit = AskUntilValid(*this, dialog, [](Input& in) { return in.Integer("line index", 101); });
    if (!unit) return;
    progress_.CurrentUnit = CurrentUnit = std::clamp(*unit, 1, std::max(1, PointCount));
    Reset();
}

void TDistributionWindow::Beam()
{
    if (running_) return;
    // The beam starts on the closed orbit of the kicks in a ring, and on the axis of a line.
    Coordinate x, z;
    if (IsRingWindow(model_)) {
        const int u = ViewSlot();
        x = model_.Orbit.OrbitX[u];
        z = model_.Orbit.OrbitZ[u];
        if (!model_.State.ResultValid[Result::ClosedOrbit]) x = z = {};
    }
    AddBeam(x, z);
}

void TDistributionWindow::GiveBack()
{
    if (running_) return;
    tracker_->RestoreNominal();
    model_.Settings.FilePaths[FileKind::Lattice] = savedLatticePath_;
    Model& m = model_;
    BuildAllUnitMatrices(m);
    if (m.State.ModeName == Mode::Ring) ComputePeriodicTwiss(m);
    PropagateTwiss(m);
    ComputeChromaticity(m);
    TGraphWindow::Back();
}

void OpenDistributionWindow(platform::Window& owner, Model& model)
{
    OpenGraphWindow<TDistributionWindow>(owner, model, "Distribution Tracking", "D1", std::nullopt);
    // The losses are kept apart from the survey, which stays valid.
    model.State.ResultValid[Result::DistributionTracking] = true;
}

}  // namespace kesta::ui
