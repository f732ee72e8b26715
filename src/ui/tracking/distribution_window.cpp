/*
 * Tracks a distribution of particles through the lattice, step by step, over a number of turns or
 * as a multi-turn injection, and draws the beam or its losses along the lattice. Button presses
 * reach Respond, which hands them to commands; the tracking commands advance progress_ through the
 * tracker, ramp the bumper kicks before a step and credit the momentum ramps after it. The flag
 * running_ keeps most commands out while a long run lets the window take input. Setup changes
 * shared parts of the model, and subdividing for space charge can replace the lattice, so GiveBack
 * has to undo both when the window closes.
 */
#include "ui/tracking/distribution_window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/editor/subdivision.h"
#include "core/files/snapshots.h"
#include "core/model/plot_limits.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/twiss.h"
#include "core/orbits/momentum_scaling.h"
#include "core/tracking/multi_turn_injection.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/long_run.h"
#include "platform/message_box.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/graphs/plotting.h"
#include "ui/tracking/space_charge_dialog.h"

namespace kesta::ui {

TDistributionWindow::TDistributionWindow(platform::Window& owner, Session& session, std::string_view title,
                                         ActionText code, std::optional<GraphFamily> family)
    : TParticleWindow(owner, session, title, code, family)
{
}

TDistributionWindow::~TDistributionWindow() = default;

namespace {

// Stricter than InRingMode: the lattice has to close as well. The ring captions, the runs of a
// given number of turns and the injection depend on this test.
bool IsRingWindow(const Model& model)
{
    return model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
}

/// The ramps and the bumper kicks belong to ring mode, whether the lattice closes or not: there "Ramp" may stand
/// blank, yet it still works.
bool InRingMode(const Model& model)
{
    return model.State.ModeName == Mode::Ring;
}

}  // namespace

// Prepares captions, view flags, axes and an empty beam, then makes the tracker. It alters the
// lattice path and the beam's momentum deviation in the shared model.
void TDistributionWindow::Setup()
{
    TGraphWindow::Setup();
    using B = GraphButton;
    const bool ring = IsRingWindow(model_);
    const std::pair<GraphButton, std::string_view> captions[] = {{B::B2, "Step"},
                                                                 {B::B3, "Run"},
                                                                 {B::B3L, ring ? "Run #" : ""},
                                                                 {B::B4, "Points"},
                                                                 {B::B5, "Beam"},
                                                                 {B::B6, ring ? "Ramp" : ""},
                                                                 {B::B7, "SpCh"},
                                                                 {B::B8, ring ? "MT-inj" : ""},
                                                                 {B::B9, "FitSig"},
                                                                 {B::B10, "FitEll"},
                                                                 {B::B10L, "Stats"},
                                                                 {B::B11, "NoWall"},
                                                                 {B::B11L, "Losses"},
                                                                 {B::B12, "Ph.Sp."},
                                                                 {B::B12L, ""},
                                                                 {B::B13, "Reset"},
                                                                 {B::B13L, "GoTo"},
                                                                 {B::B14, "Save"}};
    for (const auto& [button, caption] : captions) SetCaption(button, caption);
    DistanceView = true;
    Normalised = false;
    WallsShown = true;
    // The window's unit and that of the progress record have to agree, so the two are set together
    // here and after each tracking step or batch.
    CurrentUnit = progress_.CurrentUnit = 1;
    PointCount = model_.Lattice.UnitCount;

    // The lattice path marks the open window with a "*" before its extension, until Back.
    std::filesystem::path& path = model_.Settings.FilePaths[FileKind::Lattice];
    // Kept before the path is marked, because GiveBack restores the path from this copy.
    savedLatticePath_ = path;
    std::string text = path.string();
    // The character before a three-letter extension is overwritten: "ring.lat" becomes "rin*.lat".
    // A text of four characters or fewer is left alone, as the index size - 5 would wrap round.
    if (text.size() > 4) {
        text[text.size() - 5] = '*';
        path = text;
    }

    double farthest =
        std::max(ChamberApertureExtrema(model_, Plane::Horizontal), ChamberApertureExtrema(model_, Plane::Vertical));
    // Without a positive, finite aperture the axes would have no usable scale, so 0.05 stands in.
    if (!(farthest > 0) || !std::isfinite(farthest)) farthest = 0.05;
    const Twiss& t = model_.Twiss;
    // The axes reach a particle of that amplitude at unit 1, in each plane.
    const double hx = farthest / std::sqrt(t.BetaX[1]), hz = farthest / std::sqrt(t.BetaZ[1]);
    // With a reach of 0.05, a beta of 4 and an alpha of 0, hx is 0.025; the position axis then
    // reaches 0.05 and the angle axis 0.025 / 2 = 0.0125.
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

ActionText TDistributionWindow::ViewCode() const
{
    // The distance view takes precedence, so the normalised flag matters just in the phase space
    // view.
    return DistanceView ? "D1" : Normalised ? "D3" : "D2";
}

int TDistributionWindow::ViewSlot() const
{
    // The inner maximum keeps the upper bound at 1 or more even for an empty lattice, as
    // std::clamp needs bounds in the right order.
    return std::clamp(progress_.CurrentUnit, 1, std::max(1, model_.Lattice.UnitCount));
}

// The unit passed before the current one. In a lattice of 10 units, unit 4 gives 3; unit 1 gives
// 10 once a step has been made, and 0 while nothing has been tracked.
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
    // Whole turns, rounded down: 25 steps through 10 units are 2 turns. The maximum avoids a
    // division by zero for an empty lattice.
    return progress_.StepCount / std::max(1, model_.Lattice.UnitCount);
}

// Gathers the window's switches into a copy for the tracker. RunContinuously asks for it anew at
// each batch, so a changed setting takes effect there without restarting the run.
DistributionSettings TDistributionWindow::Settings() const
{
    return {.WallsOn = WallsShown,
            .SpaceChargeOn = spaceChargeOn_,
            .MacroParticleCurrent = macroParticleCurrent_,
            .MomentumRamp = momentumRamp_,
            .MultiTurnInjectionOn = multiTurnInjectionOn_,
            .LineMode = model_.State.ModeName == Mode::Line};
}

// Sends a button to its command. While the losses are shown the buttons have other meanings, so
// that case is settled first and does not fall through to the normal commands. Commands without a
// test of running_ of their own are guarded here.
void TDistributionWindow::Respond(GraphButton button)
{
    using B = GraphButton;
    if (lossesView_) {
        // Only these mean something over the loss plots; "Show" chooses the units drawn under them.
        switch (button) {
            case B::B3L:
                Show();
                Invalidate();
                return;
            case B::B15:
            case B::B15L:
            case B::B14L: return TGraphWindow::Respond(button);
            case B::B16: return ShowLosses(false);
            default: return;
        }
    }
    switch (button) {
        case B::B1: return ScaleAxes();
        case B::B2: return Step();
        case B::B3: return RunContinuously(0);
        case B::B3L: return RunTurns();
        case B::B4: AddPoints(manual_); return;
        case B::B5: return Beam();
        case B::B6:
            // Ramp has no guard of its own, because Inject also calls it directly as one of its
            // dialogs.
            if (!running_ && InRingMode(model_)) Ramp();
            return;
        case B::B7: return SpaceCharge();
        case B::B11L:
            if (!running_) ShowLosses(true);
            return;
        case B::B8: return Inject();
        case B::B9: return FitSigma();
        case B::B10: return FitEllipses();
        case B::B10L: return EllipseStatistics();
        case B::B11: return ToggleWalls();
        case B::B12: return SwitchView();
        case B::B12L: return ToggleNormalised();
        case B::B13: return Reset();
        case B::B13L: return GoTo();
        case B::B14: return SaveParticles();
        case B::B15:
            if (running_) return;
            if (HasBeam("NO  ACTION")) TGraphWindow::Respond(button);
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
    // The kicks have to be set before the step that uses them, and the turns credited after it,
    // when StepCount has moved on.
    RampBumpers();
    tracker_->Step(progress_, Settings(), random);
    CreditTurns();
    CurrentUnit = progress_.CurrentUnit;
    Invalidate();
    if (model_.Particles.LiveCount <= 0) platform::ShowMessage(*this, "NO  ACTION", "No beam", platform::Icon::Stop);
}

// Tracks the given number of turns, or until stopped when turns is 0. The run ends when the steps
// are used up, when the user stops it, or when Running is cleared in the progress record.
void TDistributionWindow::RunContinuously(long turns)
{
    if (running_) return;
    ClearEllipses();
    const int n = std::max(1, model_.Lattice.UnitCount);
    RandomGenerator random{platform::ClockSeed()};
    running_ = progress_.Running = true;
    // Counts steps, not turns: 3 turns of 10 units are 30 steps. The value -1 marks an open run,
    // whose count is left untouched below.
    long left = turns > 0 ? turns * n : -1;
    {
        // The block closes the long run before running_ is cleared and before the message about a
        // lost beam can open.
        platform::LongRun run{*this};
        while (progress_.Running) {
            // A batch of up to one turn; the look between batches shows the dots about 30 times a second.
            RampBumpers();
            const long done = tracker_->Advance(progress_, Settings(), left > 0 ? left : n, random);
            CreditTurns();
            // Advance returns how many steps it made, and just those are taken off, so a batch
            // shorter than asked for does not end the run too soon.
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

// Asks for the number of turns and runs them. It does nothing outside a closed ring, and a
// cancelled dialog starts nothing.
void TDistributionWindow::RunTurns()
{
    if (running_ || !IsRingWindow(model_)) return;
    if (const auto turns = AskTurnsPerRun()) RunContinuously(*turns);
}

// Puts the tracking back to step 0 at the current unit. The bumper settings and the momentum ramp
// stay, but the kicks in the lattice, the field and linac ramps and the loss counts are cleared.
// It returns at once during a run, so a caller that needs the reset must clear running_ first.
void TDistributionWindow::Reset()
{
    if (running_) return;
    progress_.StepCount = 0;
    progress_.Running = false;
    ResetTracking();
    fieldRamp_ = linacRamp_ = 0;
    // Has to go back together with StepCount. If 40 turns stayed credited, CreditTurns would add
    // nothing until the new run passed turn 40.
    creditedTurns_ = 0;
    ClearBumperKicks();
    model_.Particles.LossRecord.Fill({});
    Invalidate();
}

void TDistributionWindow::GoTo()
{
    if (running_) return;
    Dialog dialog{"GO  TO  LINE / ELEMENT",
                  {platform::Edit{101, "Enter line/element number", "1", 6, 6, platform::Holds::WholeNumber}}};
    const auto unit = AskUntilValid(*this, dialog, [](Input& in) { return in.Integer("line index", 101); });
    if (!unit) return;
    // A number out of range is moved to the nearest end and not refused: 500 in a lattice of 120
    // units gives 120. The unit is set before Reset, which leaves it alone, so tracking starts
    // from there.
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
        // The orbit arrays mean something just while the closed orbit result is valid; otherwise
        // the beam starts on the axis as in a line.
        if (!model_.State.ResultValid[Result::ClosedOrbit]) x = z = {};
    }
    RandomGenerator random{platform::ClockSeed()};
    AddBeam(x, z, random);
}

// Undoes what the window changed in the model and then closes it. The order matters: the bumpers
// go while their unit numbers still fit the lattice in use, the nominal strengths come back next,
// and the undivided lattice and its optics follow.
void TDistributionWindow::GiveBack()
{
    if (running_) return;
    ClearBumperKicks();
    tracker_->RestoreNominal();
    model_.Settings.FilePaths[FileKind::Lattice] = savedLatticePath_;
    Model& m = model_;
    if (undivided_) {
        // The lattice goes back whole, with the kicks that its first slices carry on their units.
        const UnitArray<Kick> kicks = m.Orbit.KickArray;
        RestoreSnapshot(m, *undivided_);
        m.Orbit.KickArray.Fill({});
        // If unit 2 of the undivided lattice begins at slice 4, it gets the kick of slice 4. Kicks
        // on later slices of a unit are not carried over.
        for (std::size_t k = 1; k < firstSlices_.size(); ++k) {
            m.Orbit.KickArray[static_cast<int>(k)] = kicks[firstSlices_[k]];
        }
    }
    // The steps depend on each other: the optics need the matrices of the restored lattice, a ring
    // needs its periodic starting values before they are propagated, and the chromaticity needs
    // the optics.
    BuildAllUnitMatrices(m);
    if (m.State.ModeName == Mode::Ring) ComputePeriodicTwiss(m);
    (void)PropagateTwiss(m, StudyOf(m.State.ModeName));  // the optics that the window was opened with
    ComputeChromaticity(m, StudyOf(m.State.ModeName));
    TGraphWindow::Back();
}

// Sets the bumpers' kicks to zero in their own plane and leaves the other plane's kicks as they
// are. It finds them through bumpers_ and bumperPlane_, so it has to run before either of these is
// changed.
void TDistributionWindow::ClearBumperKicks()
{
    for (const Bumper& b : bumpers_) {
        if (b.Unit >= 1) KickOf(model_.Orbit.KickArray[b.Unit], bumperPlane_) = 0;
    }
    tracker_->KicksChanged();
}

// Brings the bumper kicks to their values for the present turn, moving in a straight line from the
// start kick to the final kick. It is called before steps are made and tells the tracker when a
// kick has changed.
void TDistributionWindow::RampBumpers()
{
    const int n = model_.Lattice.UnitCount;
    if (!InRingMode(model_) || n < 1) return;
    // With 10 units, step counts 1 to 10 give turn 0 and 11 gives turn 1. A count of 0 gives -1 /
    // 10, which integer division rounds to 0.
    const long turn = (progress_.StepCount - 1) / n;
    if (turn <= 0) return;
    bool changed = false;
    for (const Bumper& b : bumpers_) {
        // After its last turn a bumper is left alone, so the kick written last remains. A bumper
        // with no unit or no turns has nothing to ramp.
        if (b.Unit < 1 || b.Turns <= 0 || turn > b.Turns) continue;
        // From 0.001 to 0 over 4 turns the kick is 0.00075 in turn 1, 0.0005 in turn 2 and 0 in
        // turn 4.
        const double kick = b.StartKick + (b.FinalKick - b.StartKick) * static_cast<double>(turn) / b.Turns;
        double& k = KickOf(model_.Orbit.KickArray[b.Unit], bumperPlane_);
        // The tracker is told of a change just when a value differs, so a call within the same
        // turn costs it nothing.
        if (k != kick) k = kick, changed = true;
    }
    if (changed) tracker_->KicksChanged();
}

// Asks for the ramp and the four bumpers and puts the start kicks into the lattice. Returns false
// when cancelled, with nothing changed; Inject takes that as the end of the injection. During an
// injection the first field is the field ramp of the machine, otherwise the momentum ramp.
bool TDistributionWindow::Ramp()
{
    using platform::AsFixed;
    using platform::AsInteger;
    using platform::Edit;
    using platform::Radio;
    std::vector<platform::Control> units, starts, finals, turns;
    for (int k = 0; k < 4; ++k) {
        const Bumper& b = bumpers_[k];
        units.push_back(Edit{102 + k, fmt::format("Unit of kick {}", k + 1), AsInteger(b.Unit), 6, 6,
                             platform::Holds::WholeNumber});
        starts.push_back(Edit{106 + k, "Initial kick [rad]", AsFixed(b.StartKick, 8), 12, 12});
        finals.push_back(Edit{110 + k, "Final kick [rad]", AsFixed(b.FinalKick, 8), 12, 12});
        turns.push_back(Edit{114 + k, "Number of turns", AsInteger(b.Turns), 6, 6, platform::Holds::WholeNumber});
    }
    const bool injection = multiTurnInjectionOn_;
    Dialog dialog{injection ? "RAMPING AND BUMP FOR MULTI-TURN INJECTION" : "RAMPING",
                  {Edit{101, injection ? "Relative field ramp of machine/turn" : "Relative momentum ramp/turn",
                        AsFixed(injection ? fieldRamp_ : momentumRamp_, 10), 14, 14},
                   platform::Columns{{units, starts, finals, turns}},
                   platform::Group{120,
                                   "",
                                   {Radio{118, "Horizontal kicks", bumperPlane_ == Plane::Horizontal},
                                    Radio{119, "Vertical kicks", bumperPlane_ == Plane::Vertical}}}}};
    const int unitCount = model_.Lattice.UnitCount;
    struct Entered {
        double Ramp;
        std::array<Bumper, 4> Bumpers;
        Plane BumperPlane;
    };
    const auto entered = AskUntilValid(*this, dialog, [unitCount](Input& in) {
        Entered e{.Ramp = in.Real("dp/dt", 101)};
        for (int k = 0; k < 4; ++k) e.Bumpers[k].Unit = in.Integer("index", 102 + k);
        for (int k = 0; k < 4; ++k) {
            const int unit = e.Bumpers[k].Unit;
            // Unit 0 is allowed and means that the bumper is not used.
            in.Require(unit >= 0 && unit <= unitCount, {.Code = 510, .Detail = "Bumper", .Field = 102 + k});
        }
        for (int k = 0; k < 4; ++k) {
            for (int j = k + 1; j < 4; ++j) {
                // Two bumpers on one unit would write the same kick and the later one would win,
                // so that is refused, while 0 may repeat. Units 5, 0, 5, 0 mark the third field,
                // the later one of the pair.
                in.Require(e.Bumpers[k].Unit == 0 || e.Bumpers[k].Unit != e.Bumpers[j].Unit,
                           {.Caption = "FAULT", .Text = "Two of the kick indices are equal.", .Field = 102 + j});
            }
        }
        for (int k = 0; k < 4; ++k) e.Bumpers[k].StartKick = in.Real("starting kick", 106 + k);
        for (int k = 0; k < 4; ++k) e.Bumpers[k].FinalKick = in.Real("final kick", 110 + k);
        for (int k = 0; k < 4; ++k) e.Bumpers[k].Turns = in.Integer("ramp", 114 + k);
        for (int k = 0; k < 4; ++k) {
            in.Require(e.Bumpers[k].Turns >= 0, {.Code = 502, .Detail = "# of turns,", .Field = 114 + k});
        }
        e.BumperPlane = in.Checked(119) ? Plane::Vertical : Plane::Horizontal;
        return e;
    });
    if (!entered) return false;
    // The kicks of the bumpers as they stood go, wherever the bumpers are now.
    ClearBumperKicks();
    (injection ? fieldRamp_ : momentumRamp_) = entered->Ramp;
    bumperPlane_ = entered->BumperPlane;
    bumpers_ = entered->Bumpers;
    Orbit& orbit = model_.Orbit;
    // While this result is valid the kicks of all units are wiped in both planes, so that the
    // bumpers' kicks alone remain. Otherwise the kicks on other units stay and act together with
    // the bumpers.
    if (model_.State.ResultValid[Result::QuadrupoleKicks]) {
        for (int k = 1; k <= unitCount; ++k) orbit.KickArray[k] = {};
    }
    for (Bumper& b : bumpers_) {
        if (b.Unit >= 1) {
            KickOf(orbit.KickArray[b.Unit], bumperPlane_) = b.StartKick;
        } else {
            // An unused bumper is emptied, and with 0 turns its final kick below becomes its start
            // kick, here 0.
            b.StartKick = 0, b.Turns = 0;
        }
        // No turns means a constant kick, so the final value is made to agree with the start.
        if (b.Turns == 0) b.FinalKick = b.StartKick;
    }
    tracker_->KicksChanged();
    Invalidate();
    return true;
}

// Runs a whole injection: main parameters, the beam of the first turn, the ramp and bumper dialog,
// and then the later turns in one long run. Cancelling at any dialog, or stopping the run, goes
// through abort, which clears the injection flags and resets the tracking.
void TDistributionWindow::Inject()
{
    if (running_ || !IsRingWindow(model_)) return;
    if (Normalised) ToggleNormalised();
    // Set before the dialogs, since Ramp reads the first flag to choose its wording and the ramp
    // that it edits. The second makes Paint show the explanatory sketches until there are
    // particles to see.
    multiTurnInjectionOn_ = injectionPictureShown_ = true;
    Invalidate();
    using platform::AsFixed;
    using platform::AsInteger;
    using platform::Edit;
    using platform::Note;
    kesta::Beam& beam = model_.Beam;
    Dialog dialog{
        "MULTI-TURN INJECTION",
        {platform::Group{
             90,
             "NOTES:",
             {Note{"- The injected beam can be built up from beamlets of macro-particles.  (  100 per beamlet)"},
              Note{"- Beamlets have a position, emittance, distribution and colour.  (maximum of    50)"},
              Note{"- If the momentum spread in the injected beam is zero then the beam will be represented by 1 "
                   "mono-energetic slice of the specified number of wavelets."},
              Note{"- If the momentum spread in the injected beam is non-zero then 3 mono-energetic slices of -dp/p, "
                   "0 and +dp/p will represent the beam."},
              Note{"- All particles in the same turn will have the same colour."},
              Note{"- The 6 available colours will be cycled over the injected turns."},
              Note{"- Vacuum chamber wall represents septum wall."},
              Note{"- The beam position, emittance, the bump etc. are in later dialogs."}}},
         platform::Group{
             91,
             "MAIN INJECTION PARAMETERS:",
             {Edit{105, "Index of unit DIRECTLY AFTER septum", AsInteger(septumUnit_), 5, 5,
                   platform::Holds::WholeNumber},
              Edit{101, "No. of beamlets in a mono-energetic slice of beam", AsInteger(beamletCount_), 3, 3,
                   platform::Holds::WholeNumber},
              Edit{102, "No. of turns to be injected", AsInteger(injectionTurns_), 3, 3, platform::Holds::WholeNumber},
              Edit{103, "Average dp/p of injected beam wrt central orbit", AsFixed(beam.MomentumDeviation, 6), 8, 8},
              Edit{104, "Full momentum spread in injected beam", AsFixed(momentumSpread_, 6), 8, 8},
              Edit{106, "Linac momentum ramp (dp/p per turn]", AsFixed(linacRamp_, 10), 12, 12}}}}};
    const int units = model_.Lattice.UnitCount;
    struct Entered {
        int Septum, Beamlets, Turns;
        double Momentum, Spread, Linac;
    };
    const auto entered = AskUntilValid(*this, dialog, [units](Input& in) {
        const InputFault unreadable{.Code = 500, .Detail = "input"};
        Entered e{in.Integer(105, unreadable), in.Integer(101, unreadable), in.Integer(102, unreadable),
                  in.Real(103, unreadable),    in.Real(104, unreadable),    in.Real(106, unreadable)};
        // Checked before the product below, because two negative numbers would multiply to a
        // positive particle count and pass.
        in.Require(e.Beamlets >= 1 && e.Turns >= 1, {.Code = 501, .Detail = "# beamlets/# turns", .Field = 101});
        // 5 beamlets over 10 turns are 5000 particles, or 15000 when a momentum spread calls for
        // three slices. The long factor comes first so that the product is not formed in int.
        const long particles = 100L * e.Beamlets * e.Turns * (e.Spread != 0 ? 3 : 1);
        in.Require(particles <= MaxParticles,
                   {.Caption = "FAULT",
                    .Text = "Reduce either the number of turns or the number of beamlets in a slice.  The maximum "
                            "number of particles has been exceeded.",
                    .Field = 102});
        in.Require(e.Septum >= 1 && e.Septum <= units, {.Code = 510, .Detail = "Position", .Field = 105});
        in.Require(std::abs(e.Linac) <= 0.02, {.Caption = "STOP",
                                               .Text = "Momentum ramp (dp/p per turn) from linac is too large.",
                                               .Field = 106,
                                               .Mark = platform::Icon::Information});
        // The lowest momentum is tested as well as the average: an average of 0.001 with a spread
        // of 0.004 also has to pass at -0.003. The absolute value makes the sign of the spread
        // irrelevant.
        in.Require(IsValidMomentumDeviation(e.Momentum) && IsValidMomentumDeviation(e.Momentum - std::abs(e.Spread)),
                   {.Code = 500, .Detail = "input", .Field = 103});
        return e;
    });
    // The flags go first so that the window repaints as an ordinary one. Reset does nothing during
    // a run, so running_ has to be false whenever this is called.
    const auto abort = [&] {
        multiTurnInjectionOn_ = injectionPictureShown_ = false;
        Reset();
        platform::ShowMessage(*this, "USER ABORT", "Multi-turn injection simulation stopped. Resetting.");
    };
    if (!entered) return abort();
    septumUnit_ = entered->Septum;
    progress_.CurrentUnit = CurrentUnit = septumUnit_;
    // Comes before the entered values are stored, because Reset sets the linac and field ramps to
    // 0. The unit has already been set, so tracking starts at the septum.
    Reset();
    beamletCount_ = entered->Beamlets;
    injectionTurns_ = entered->Turns;
    beam.MomentumDeviation = entered->Momentum;
    momentumSpread_ = entered->Spread;
    linacRamp_ = entered->Linac;
    // The tracker's settings and CreditTurns read momentumRamp_, so the linac's ramp has to be
    // copied there.
    momentumRamp_ = linacRamp_;

    // One command, one seed: every slice and turn of the injection continues the same numbers.
    RandomGenerator random{platform::ClockSeed()};
    const auto first = AddBeam({}, {}, random, true);
    if (!first) return abort();
    InjectionPlan plan{.SeptumUnit = septumUnit_,
                       .Turns = injectionTurns_,
                       .MomentumSpread = momentumSpread_,
                       .LinacRamp = linacRamp_,
                       .PaintingEndZ = paintingEndZ_,
                       .Beam = *first,
                       .Dispersion = beamTwiss_,
                       .ColourCode = colourCode_};
    // The first turn's beam is the pattern for the momentum slices; the side slices are added to
    // the particle store before anything is tracked.
    InjectionSlices slices = SlicesOf(plan, first->MomentumDeviation);
    InjectSideSlices(model_.Particles, plan, slices, *first, random);
    // The first turn is made: the particles take the picture's place.
    injectionPictureShown_ = false;
    Invalidate();
    if (!Ramp()) return abort();
    // The field ramp is known just now, because Ramp is the dialog that asks for it; the plan was
    // made before.
    plan.FieldRamp = fieldRamp_;
    int bumpTurns = 0;
    for (const Bumper& b : bumpers_) bumpTurns = std::max(bumpTurns, b.Turns);
    // Tracking goes on until the longest bump has ended, and for at least one turn after the
    // injection. A bump of 30 turns with 10 injected gives 20 extra turns, a bump of 5 turns gives
    // 1.
    plan.ExtraTurns = std::max(1, bumpTurns - plan.Turns);

    // Set after the last dialog, as from here on the window takes input while particles are
    // tracked.
    running_ = true;
    InjectionOutcome outcome;
    {
        platform::LongRun run{*this};
        // The stop hook refers to run, so the hooks must not outlive this block.
        const InjectionHooks hooks{
            .BeforeStep = [this](DistributionProgress&) { RampBumpers(); },
            .StopRequested = [&run] { return run.StopRequested(); },
            .Shown =
                [this] {
                    CreditTurns();
                    CurrentUnit = progress_.CurrentUnit;
                    Invalidate();
                },
            .NoBeam = [this] { platform::ShowMessage(*this, "NO  ACTION", "No beam", platform::Icon::Stop); }};
        // The settings are copied once for all the later turns, so the ramps and switches have to
        // be final by now.
        outcome = InjectLaterTurns(model_, *tracker_, progress_, Settings(), plan, slices, random, hooks);
    }
    // Cleared before a stopped injection reaches abort, whose Reset would otherwise return without
    // doing anything.
    running_ = false;
    // Catches turns finished since the last redraw. Turns already credited are not counted twice.
    CreditTurns();
    beam.MomentumDeviation = slices.Momenta[0];
    CurrentUnit = progress_.CurrentUnit;
    if (outcome == InjectionOutcome::Stopped) return abort();
    Invalidate();
}

// Works as a switch: with space charge on it goes off at once, otherwise a dialog asks for the
// current per macro-particle. A cancelled dialog leaves it off, with a current of 0.
void TDistributionWindow::SpaceCharge()
{
    if (running_) return;
    if (spaceChargeOn_) {
        spaceChargeOn_ = false;
        macroParticleCurrent_ = 0;
        SetCaption(GraphButton::B7, "SpCh");
        Invalidate();
        return;
    }
    // The dialog gets Subdivide as a function, so the lattice may already have been cut when it
    // returns, even if it is then cancelled.
    const SpaceChargeTrackingHelp help{
        .CurrentAid = currentAid_,
        .Subdivide = [this](platform::Owner owner, double target) { return Subdivide(owner, target); }};
    const std::optional<double> current = RunSpaceChargeTrackingDialog(*this, model_, help);
    macroParticleCurrent_ = current.value_or(0);
    if (!current) return;
    spaceChargeOn_ = true;
    SetCaption(GraphButton::B7, "NoSC");
    Invalidate();
}

// Cuts the units that are too long for the target step into slices, moves everything that refers
// to unit numbers over to the new lattice, and returns the figure of merit that results. When
// nothing needs cutting, or the cut fails, the figure is that of the lattice as it stands.
double TDistributionWindow::Subdivide(platform::Owner owner, double target)
{
    Model& m = model_;
    // The nominal strengths, not those of the last particle's momentum, are cut and kept.
    tracker_->RestoreNominal();
    Lattice& lattice = m.Lattice;
    const int n = lattice.UnitCount;
    const Twiss& t = m.Twiss;
    // Every unit of a name is cut into as many slices as the worst of them needs.
    std::map<std::string, int> slices;
    for (int k = 1; k <= n; ++k) {
        const double length = lattice.UnitLength[k];
        if (!(length > 0)) continue;
        // The larger of the two planes decides. A length of 2 with alpha 0 and beta 4 gives 2 *
        // 0.5 = 1.
        const double f = std::max(length * std::sqrt((1 + t.AlphaX[k] * t.AlphaX[k]) / t.BetaX[k]),
                                  length * std::sqrt((1 + t.AlphaZ[k] * t.AlphaZ[k]) / t.BetaZ[k]));
        if (f <= target) continue;
        // With f = 1 and a target of 0.3 the ratio 3.33 is cut to 3, and adding 1 gives 4 slices
        // of 0.25 each. The ratio is limited first, since a double too large for int must not be
        // converted.
        const int count = static_cast<int>(std::min(f / target, 30000.0)) + 1;
        int& family = slices[std::string(lattice.UnitName[k].View())];
        // Two units of one name that need 3 and 5 slices both get 5.
        family = std::max(family, count);
    }
    if (!slices.empty()) {
        UnitArray<int> counts;
        counts.Fill(1);
        for (int k = 1; k <= n; ++k) {
            const auto found = slices.find(std::string(lattice.UnitName[k].View()));
            // A unit without length keeps the count 1, even if it shares its name with one that is
            // cut.
            if (found != slices.end() && lattice.UnitLength[k] > 0) counts[k] = found->second;
        }
        // Taken before the cut, which changes the model in place.
        const LatticeSnapshot before = TakeSnapshot(m);
        if (const Subdivision cut = SubdivideUnits(m, counts); cut != SubdivisionResult::Ok) {
            if (cut == SubdivisionResult::NamesMeet) {
                platform::ShowMessage(owner, "NO ACTION!",
                                      fmt::format("The lattice cannot be sub-divided.  {}", SliceNamesMeetText(cut)),
                                      platform::Icon::Information);
            } else {
                ShowMessageCode(owner, MessageCode::MemoryLimitation);
            }
            return StepFigureOfMerit(m);
        }
        // Where each unit of the lattice before the cut now begins.
        std::vector<int> first(n + 2, 0);
        first[1] = 1;
        // Counts of 1, 3 and 1 give the beginnings 1, 2 and 5, and 6 for the slot after the last
        // unit.
        for (int k = 1; k <= n; ++k) first[k + 1] = first[k] + std::max(1, counts[k]);
        // Just the first cut stores the undivided lattice, so GiveBack returns to it after any
        // number of cuts. A later cut chains the numbers: if unit 3 began at slice 5 and slice 5
        // now begins at 9, unit 3 begins at 9.
        if (!undivided_) {
            undivided_ = before;
            firstSlices_ = first;
        } else {
            for (std::size_t k = 1; k < firstSlices_.size(); ++k) firstSlices_[k] = first[firstSlices_[k]];
        }
        // Numbers outside the lattice pass through unchanged, so an unused bumper keeps its 0.
        const auto moved = [&](int unit) { return unit >= 1 && unit <= n ? first[unit] : unit; };
        progress_.CurrentUnit = CurrentUnit = moved(progress_.CurrentUnit);
        septumUnit_ = moved(septumUnit_);
        for (Bumper& b : bumpers_) b.Unit = moved(b.Unit);
        UnitArray<UnitLosses> losses;
        // The losses of a unit go to its first slice. Slot n + 1 holds the end of the lattice and
        // moves to the slot behind the last slice, 6 in the example above.
        for (int k = 1; k <= n + 1; ++k)
            losses[k <= n ? first[k] : first[n] + std::max(1, counts[n])] = m.Particles.LossRecord[k];
        m.Particles.LossRecord = losses;
        BuildAllUnitMatrices(m);
        if (m.State.ModeName == Mode::Ring) ComputePeriodicTwiss(m);
        (void)PropagateTwiss(m, StudyOf(m.State.ModeName));  // slices carry the optics of their units on alike
        PointCount = m.Lattice.UnitCount;
    }
    ComputeChromaticity(m, StudyOf(m.State.ModeName));
    // The tracker is told last, once the lattice, its matrices and its optics are all in their new
    // state.
    tracker_->NominalChanged();
    Invalidate();
    return StepFigureOfMerit(m);
}

// Changes between the losses and the normal view by rewriting the captions. The buttons emptied
// here are those that Respond ignores in the losses view, apart from B3L, which becomes "Show".
void TDistributionWindow::ShowLosses(bool shown)
{
    using B = GraphButton;
    lossesView_ = shown;
    if (shown) {
        for (const B button : {B::B1, B::B2, B::B3, B::B4, B::B5, B::B6, B::B7, B::B8, B::B9, B::B10, B::B11, B::B12,
                               B::B13, B::B14, B::B10L, B::B11L, B::B12L, B::B13L}) {
            SetCaption(button, "");
        }
        SetCaption(B::B3L, "Show");
    } else {
        const bool ring = IsRingWindow(model_);
        // Rebuilt from the current flags and not from the captions of Setup, as space charge, the
        // walls or the view may have changed since the window opened.
        const std::pair<GraphButton, std::string_view> captions[] = {{B::B1, "Scale"},
                                                                     {B::B2, "Step"},
                                                                     {B::B3, "Run"},
                                                                     {B::B3L, ring ? "Run #" : ""},
                                                                     {B::B4, "Point"},
                                                                     {B::B5, "Beam"},
                                                                     {B::B6, ring ? "Ramp" : ""},
                                                                     {B::B7, spaceChargeOn_ ? "NoSC" : "SpCh"},
                                                                     {B::B8, ring ? "MT-inj" : ""},
                                                                     {B::B9, "FitSig"},
                                                                     {B::B10, "FitEll"},
                                                                     {B::B10L, "Stats"},
                                                                     {B::B11, WallsShown ? "NoWall" : "Wall"},
                                                                     {B::B11L, "Losses"},
                                                                     {B::B12, DistanceView ? "Ph.Sp." : "Re.Sp."},
                                                                     {B::B12L, DistanceView ? ""
                                                                               : Normalised ? "Unnor"
                                                                                            : "Norm"},
                                                                     {B::B13, "Reset"},
                                                                     {B::B13L, "GoTo"},
                                                                     {B::B14, "Save"}};
        for (const auto& [button, caption] : captions) SetCaption(button, caption);
    }
    Invalidate();
}

double TDistributionWindow::LossScale() const
{
    // At least 10 particles, or the most lost at one unit and side.
    const auto& losses = model_.Particles.LossRecord;
    double scale = 10;
    for (int k = 1; k <= model_.Lattice.UnitCount + 1; ++k) {
        const UnitLosses& l = losses[k];
        // Losses on the inner and lower sides are stored as negative numbers, hence the minus
        // signs. With -25 inner and 12 outer the scale is 25.
        scale = std::max({scale, -l.Inner, l.Outer, -l.Lower, l.Upper});
    }
    return scale;
}

// Draws the horizontal and the vertical losses one above the other, for screen and printer alike;
// sizes, pens and colours come in through the layout. The scale is read from lossScale_, which
// Paint has to set beforehand.
void TDistributionWindow::PaintLosses(platform::Canvas& canvas, const LossesLayout& l) const
{
    using platform::Align;
    using platform::Rect;
    const Lattice& lattice = model_.Lattice;
    const auto& losses = model_.Particles.LossRecord;
    const int left = l.Left, width = l.Width, half = l.Half, r = l.Row;
    // A lattice without length would give the distance axis an empty range, so 1 takes its place.
    const double total = lattice.TotalLength() > 0 ? lattice.TotalLength() : 1;
    const DistanceAxis axis = MakeDistanceAxis(lattice, 1, lattice.UnitCount, 0);
    struct PlotRow {
        int CentreY;
        double UnitLosses::*Low, UnitLosses::*High;
        std::array<std::string_view, 3> Caption;
        std::string_view Title;
    };
    // Pointers to members let one loop draw both rows; a row names the low and high side that it
    // reads from the losses.
    const PlotRow rows[] = {{l.CentreY[0],
                             &UnitLosses::Inner,
                             &UnitLosses::Outer,
                             {"Hor. losses", "+ outer", "- inner"},
                             "Horiz. Losses: + outer, - inner"},
                            {l.CentreY[1],
                             &UnitLosses::Lower,
                             &UnitLosses::Upper,
                             {"Ver. losses", "+ upper", "- lower"},
                             "Vert.  Losses: + upper, - lower"}};
    for (const PlotRow& row : rows) {
        DrawGraphGrid(canvas, l.GridPen, l.AxisPen, false, false, {left, row.CentreY, 0, width, half, half, 10, 4});
        const PlotFrame frame{.Left = double(left),
                              .Width = double(width),
                              .Base = double(row.CentreY),
                              .Height = double(half),
                              .RangeLow = 0,
                              .RangeHigh = total,
                              .Scale = lossScale_};
        canvas.Select(l.Font);
        canvas.SetTransparentText();
        canvas.SetTextColor(l.TextColour);
        const int below = row.CentreY + half + r / 5;
        canvas.Text(Rect{left - 5 * r / 2, below, left + 5 * r, below + r}, "0.0");
        canvas.Text(Rect{left + width - 10 * r, below, left + width, below + r}, FittedNumber(total, 12, 4),
                    Align::Right);
        canvas.Text(Rect{left + width / 2 - 5 * r, below, left + width / 2 + 5 * r, below + r}, "Dist. [m]",
                    Align::Centre);
        canvas.Text(Rect{left - 5 * r, row.CentreY - half, left - r / 5, row.CentreY - half + r},
                    AxisNumber(lossScale_), Align::Right);
        canvas.Text(Rect{left - 5 * r, row.CentreY + half - r, left - r / 5, row.CentreY + half},
                    AxisNumber(-lossScale_), Align::Right);
        canvas.Text(Rect{left - 5 * r, row.CentreY - r / 2, left - r / 5, row.CentreY + r / 2}, "[#]", Align::Right);
        if (l.Printed) {
            canvas.Text(Rect{left, row.CentreY - half - 2 * r, left + width, row.CentreY - half - r / 5}, row.Title,
                        Align::Centre);
        } else {
            DrawCaptionBox(canvas, row.Caption, left + width + LayoutStep100 + LayoutStep4, row.CentreY - LayoutStep25,
                           1);
        }
        // The units along the distance, on the axis line, under the bars of their losses.
        DrawLatticeBar(canvas, lattice, axis, frame, row.CentreY, r / 2.0, session_.SketchedUnits, l.Units);
        for (int k = 1; k <= lattice.UnitCount; ++k) {
            const UnitLosses& u = losses[k];
            for (const double value : {u.*row.Low, u.*row.High}) {
                if (value == 0) continue;
                // The two corners of a bar are the unit's start on the zero line and its end at
                // the loss. A bar with a corner that cannot be mapped is left out.
                const auto a = frame.Map(axis.At(k), 0), b = frame.Map(axis.At(k + 1), value);
                if (!a || !b) continue;
                // A short unit, or one without length, still gets a bar of the least width;
                // otherwise its losses could not be seen.
                const double x1 = a->X, x2 = std::max(b->X, a->X + l.LeastBar);
                // Pixels count downwards, so the upper edge is the smaller Y whichever sign the
                // loss has. The added 1 keeps a very small loss at least one pixel high.
                canvas.Fill(Rect{int(x1), int(std::min(a->Y, b->Y)), int(x2), int(std::max(a->Y, b->Y)) + 1},
                            platform::Brush{value < 0 ? l.Negative : l.Positive});
            }
        }
    }
}

// Prints the losses when they are on view and leaves the other views to the base class. In
// monochrome both signs are black, and the side of the axis alone tells them apart.
void TDistributionWindow::DrawGraph(platform::Canvas& page, const PrinterMetrics& m)
{
    if (!lossesView_) return TParticleWindow::DrawGraph(page, m);
    // The plots of the screen, with their titles above them, on the scale of the last screen painting.
    const bool mono = model_.Settings.GraphMonochrome;
    const platform::Color black = platform::Rgb(0x000000);
    PaintLosses(page, {.Printed = true,
                       .Left = m.PlotMetrics[4],
                       .Width = m.PlotMetrics[8],
                       .CentreY = {m.PlotMetrics[1], m.PlotMetrics[3]},
                       .Half = m.PlotMetrics[10],
                       .Row = 2 * m.Step100,
                       .LeastBar = std::max(1, m.Step100 / 5),
                       .Font = m.TableFont,
                       .TextColour = black,
                       .GridPen = ThinPens.Black,
                       .AxisPen = m.GraphPens[0],
                       .Units = {m.GraphPens[0], BlackBrush, std::nullopt},
                       .Positive = mono ? black : platform::Rgb(0x0000ff),
                       .Negative = mono ? black : platform::Rgb(0xff00ff)});
}

// Chooses one of three pictures: the injection sketches come before the losses, and these before
// the particles. The space charge note and the ramp panels are drawn over the particle view.
void TDistributionWindow::Paint(platform::Canvas& canvas)
{
    if (injectionPictureShown_) {
        canvas.Fill(canvas.Bounds(), NavyBrush);
        return DrawInjectionModes(canvas, Layout.RightSquareX, Layout.UpperBaseY - LayoutStep50);
    }
    if (lossesView_) {
        canvas.Fill(canvas.Bounds(), NavyBrush);
        // Stored and not just passed on, because printing uses the same scale later.
        lossScale_ = LossScale();
        return PaintLosses(canvas,
                           {.Printed = false,
                            .Left = Layout.PlotLeftX,
                            .Width = Layout.PlotWidth - LayoutStep100,
                            .CentreY = {LayoutStep100 + LayoutStep40, LayoutStep200 + LayoutStep200 + LayoutStep40},
                            .Half = LayoutStep100 + LayoutStep25,
                            .Row = LayoutStep20,
                            .LeastBar = 2,
                            .Font = ScreenFont3,
                            .TextColour = platform::Rgb(0xffffff),
                            .GridPen = platform::Pen{platform::Rgb(0xc0c0c0)},
                            .AxisPen = platform::Pen{platform::Rgb(0xffffff), 2},
                            .Units = {ThinPens.Silver, SilverBrush, std::nullopt},
                            .Positive = platform::Rgb(0xffff00),
                            .Negative = platform::Rgb(0xff00ff)});
    }
    TParticleWindow::Paint(canvas);
    if (spaceChargeOn_) {
        canvas.Select(ScreenFont2);
        canvas.SetTransparentText();
        canvas.SetTextColor(platform::Rgb(0xffff00));
        canvas.Text(platform::Rect{LayoutStep800 - LayoutStep100, LayoutStep700 - LayoutStep60,
                                   LayoutStep800 + LayoutStep200, LayoutStep700 - LayoutStep40},
                    "Space charge ON", platform::Align::Centre);
    }
    // The ramp and bumper panels belong to the ring window, whether its lattice closes or not.
    if (model_.State.ModeName != Mode::Ring) return;
    const GraphLayout& g = Layout;
    const int cy = g.UpperBaseY;
    // The distance view stacks the two panels, with one x for both; the phase space views set them
    // side by side, with one y.
    if (DistanceView) {
        const int x = g.CentreX - LayoutStep100 + g.LargeSquareHalfSize + LayoutStep20;
        DrawRampPanels(canvas, x, cy - LayoutStep100 - LayoutStep20, x, cy + LayoutStep60);
    } else {
        const int h = g.SquareHalfSize;
        DrawRampPanels(canvas, g.RightSquareX - h - LayoutStep100 - LayoutStep60, cy + h + LayoutStep10,
                       g.RightSquareX - LayoutStep50, cy + h + LayoutStep10);
    }
}

// Adds the momentum change of the turns completed since the last call. As creditedTurns_ remembers
// how far it got, it may be called at any moment and as often as needed.
void TDistributionWindow::CreditTurns()
{
    const long turns = progress_.StepCount / std::max(1, model_.Lattice.UnitCount);
    // After the last injected turn the linac's ramp has ended while the field goes on rising.
    const long injected = injectionTurns_ - 1;
    for (; creditedTurns_ < turns; ++creditedTurns_) {
        const bool linac = !multiTurnInjectionOn_ || creditedTurns_ < injected;
        netMomentum_ += (linac ? momentumRamp_ : 0) - fieldRamp_;
    }
}

void TDistributionWindow::DrawRampPanels(platform::Canvas& canvas, int rampX, int rampY, int bumperX, int bumperY) const
{
    DrawRampPanel(canvas, rampX, rampY, momentumRamp_, fieldRamp_, netMomentum_);
    std::vector<std::string> labels, values;
    const char* names[] = {"1st kick : unit", "2nd kick : unit", "3rd kick : unit", "4th kick : unit"};
    for (int k = 0; k < 4; ++k) {
        const Bumper& b = bumpers_[k];
        labels.push_back(fmt::format("{}{:5}", names[k], b.Unit));
        // Shows the kick that is in the lattice now, so the panel follows the ramp. The number
        // takes up to 12 characters and the plane 4, which is the limit of 16.
        values.push_back(b.Unit > 0 ? (FittedNumber(KickOf(model_.Orbit.KickArray[b.Unit], bumperPlane_), 12, 10) +
                                       (bumperPlane_ == Plane::Horizontal ? " (H)" : " (V)"))
                                          .substr(0, 16)
                                    : "No kick");
    }
    DrawValuePanel(canvas, bumperX, bumperY, labels, values);
}

void TDistributionWindow::DrawInjectionModes(platform::Canvas& canvas, int x, int y) const
{
    using platform::Point;
    using platform::Rect;
    // Each sketch is the horizontal phase plane of one of three turns, as a square of half side h: the septum's
    // blade on the outer side, the closed orbit bumped towards it and falling back turn by turn, and the beamlets of
    // the turns so far, each turning about the orbit by a quarter turn a turn. The second row adds the vertical
    // plane, where the injection point moves down turn by turn and so paints the beam out to its ellipse.
    const int h = LayoutStep50, pitch = 2 * h + LayoutStep20;
    const int turns = 3;
    const platform::Pen axisPen{platform::Rgb(0x808080)}, outline{platform::Rgb(0xffffff)};
    const platform::Brush blade{platform::Rgb(0xc0c0c0)};
    // Leaves the empty pen and its own brush selected, so whatever is drawn next has to select its
    // own.
    const auto beamlet = [&](double cx, double cy, double r, int turn) {
        // A beamlet as a hexagon in the colour of its turn.
        std::array<Point, 6> corners;
        for (int k = 0; k < 6; ++k) {
            const double a = k * std::numbers::pi / 3;
            corners[k] = {cx + r * std::cos(a), cy + r * std::sin(a)};
        }
        canvas.Select(platform::NullPen);
        canvas.Select(platform::Brush{ParticleScreenColour(ParticleColour(turn))});
        canvas.Polygon(corners);
    };
    const auto frame = [&](int cx, int cy) {
        canvas.Select(axisPen);
        canvas.Line({cx - h + 0.0, cy + 0.0}, {cx + h + 0.0, cy + 0.0});
        canvas.Line({cx + 0.0, cy - h + 0.0}, {cx + 0.0, cy + h + 0.0});
        canvas.Select(outline);
        canvas.Select(platform::HollowBrush);
        canvas.Rectangle(Rect{cx - h, cy - h, cx + h + 1, cy + h + 1});
    };
    const auto horizontal = [&](int cx, int cy, int turn) {
        frame(cx, cy);
        // The blade from the top down to the plane, its edge towards the beam.
        const double edge = cx + 0.55 * h, width = 0.12 * h;
        const Point septum[] = {
            {edge, cy - 0.9 * h}, {edge + width, cy - 0.9 * h}, {edge + width, cy + 0.9 * h}, {edge, cy + 0.9 * h}};
        canvas.Select(platform::NullPen);
        canvas.Select(blade);
        canvas.Polygon(septum);
        const double r = 0.1 * h;
        // In units of h the blade covers 0.55 to 0.67, and with a radius of 0.1 the beamlet's
        // centre comes in at 0.81, which leaves a small gap to the blade.
        const double injected = edge + width + 1.4 * r;  // where each beamlet comes in, just outside the blade
        // The orbit stands at 0.45 h in turn 1, 0.30 h in turn 2 and 0.15 h in turn 3.
        const auto bump = [&](int t) { return (0.45 - 0.15 * (t - 1)) * h; };
        const double orbit = cx + bump(turn);
        canvas.Select(outline);
        canvas.Line({orbit - r, cy + 0.0}, {orbit + r, cy + 0.0});
        canvas.Line({orbit, cy - r}, {orbit, cy + r});
        for (int t = 1; t <= turn; ++t) {
            // Its amplitude about the orbit of its own turn, turned on by the turns since.
            const double amplitude = injected - (cx + bump(t));
            const double phase = (turn - t) * std::numbers::pi / 2;
            beamlet(orbit + amplitude * std::cos(phase), cy - amplitude * std::sin(phase), r, t);
        }
    };
    const auto vertical = [&](int cx, int cy) {
        frame(cx, cy);
        canvas.Select(outline);
        canvas.Select(platform::HollowBrush);
        const int a = static_cast<int>(0.8 * h), b = static_cast<int>(0.5 * h);
        canvas.Ellipse(Rect{cx - a, cy - b, cx + a + 1, cy + b + 1});
        // The beamlets of the turns at the points where each came in: from the middle out to the ellipse.
        for (int t = 1; t <= turns; ++t) {
            // The three turns give 0, 0.5 and 1, which puts the beamlets at 0.15, 0.575 and 1
            // times the half height b.
            const double f = (t - 1) / double(turns - 1);
            beamlet(cx + 0.0, cy - (0.15 + 0.85 * f) * b, 0.1 * h, t);
        }
    };
    const auto title = [&](int top, std::string_view text) {
        canvas.Select(ScreenFont2);
        canvas.SetTransparentText();
        canvas.SetTextColor(platform::Rgb(0xffffff));
        canvas.Text(Rect{x - 2 * pitch, top, x + 2 * pitch, top + LayoutStep20}, text, platform::Align::Centre);
    };
    const int firstRow = y - LayoutStep100 - LayoutStep20, secondRow = y + LayoutStep100;
    title(firstRow - 2 * h, "Multi-turn injection with bump in plane of injection");
    for (int t = 1; t <= turns; ++t) horizontal(x + (t - 2) * pitch, firstRow, t);
    title(secondRow - 2 * h, "As above with 'painting' in the vertical plane");
    // Three horizontal sketches at -1.5, -0.5 and 0.5 pitches from x, and the vertical one at 1.5,
    // form a row of four centred on x.
    for (int t = 1; t <= turns; ++t) horizontal(x - 2 * pitch + pitch / 2 + (t - 1) * pitch, secondRow, t);
    vertical(x + pitch + pitch / 2, secondRow);
    canvas.Select(ScreenFont3);
    canvas.SetTextColor(platform::Rgb(0xffffff));
    const int note = secondRow + h + LayoutStep20;
    canvas.Text(Rect{x - 2 * pitch, note, x + 2 * pitch, note + LayoutStep20},
                "(With ramping main field and/or linac momentum)", platform::Align::Centre);
}

// Opens the window and hands it the function that helps with the current, which SpaceCharge later
// passes to its dialog. The result is marked valid on opening, before any particle has been
// tracked.
void OpenDistributionWindow(platform::Window& owner, Session& session, std::function<void(platform::Owner)> currentAid)
{
    Model& model = session.Model;
    auto& window = OpenGraphWindow<TDistributionWindow>(owner, session, "Distribution Tracking", "D1", std::nullopt);
    window.SetCurrentAid(std::move(currentAid));
    // The losses are kept apart from the survey, which stays valid.
    model.State.ResultValid[Result::DistributionTracking] = true;
}

}  // namespace kesta::ui
