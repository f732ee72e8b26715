// The off-axis and distorted-orbit commands of the ring and line windows: the optics about an off-momentum closed orbit
// or trajectory and about the orbit of the dipole kicks, the stored off-axis runs, and the way back to the central
// orbit. Every run that fails or is cancelled after it has changed the lattice ends with the central-orbit reset.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/model/kicks.h"
#include "core/model/points.h"
#include "core/model/unit_kinds.h"
#include "core/optics/survey.h"
#include "core/orbits/momentum_scaling.h"
#include "core/orbits/off_axis_optics.h"
#include "core/orbits/off_momentum_orbit.h"
#include "core/orbits/tracking_run.h"
#include "core/studies/central_optics.h"
#include "core/studies/space_charge_study.h"
#include "platform/busy_cursor.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/common/commands.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/study_window.h"
#include "ui/modes/studies/tracking_input.h"
#include "ui/orbits/closure_loss.h"

namespace kesta::ui {
namespace {

using namespace platform;

// The same test words the closure box and decides in SearchUntilAccepted, so "Closure good" is
// shown exactly when Continue will be accepted.
bool Closed(const TurnClosure& closure)
{
    return IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure);
}

/// "OFF-MOMENTUM ORBITS": the dp/p of an off-axis run, at most 0.04 either way. With the store full, the user first
/// agrees to give up the last run; it goes only once a dp/p other than 0 is accepted, so that Cancel keeps it.
std::optional<double> AskOffAxisMomentum(Owner owner, Model& model)
{
    // The state of the store is read once, so the question asked here and the drop after the entry
    // rest on the same answer.
    const bool full = IsRunStoreFull(model);
    if (full && ShowMessage(owner, "OVERWRITE",
                            "The off-axis orbit memory can accept only 9 orbits.  The present orbit can be accepted by "
                            "deleting the last orbit entered. ",
                            Icon::Question, Buttons::OkCancel) != Answer::Ok) {
        return std::nullopt;
    }
    Dialog dialog{
        "OFF-MOMENTUM ORBITS",
        {Note{"To calculate the lattice functions on an off-momentum, closed  orbit, enter the fractional "
              "momentum deviation, dp/p :"},
         Edit{101, "dp/p", "0.0", 9, 8},
         Group{102,
               "NOTES:",
               {Note{"1.   A zero value will reset the original lattice."},
                Note{"2.   Routine cannot treat correctly horizontal and vertical dispersion when it occurs in "
                     "the same unit."},
                Note{"3.  Routine can only treat  horizontal excursions in sextupoles and higher non-linear "
                     "lenses."}}}}};
    const auto dpp = AskUntilValid(owner, dialog, [](Input& in) {
        const double value = in.Real("dp/p", 101);
        // The limit itself is allowed: 0.04 and -0.04 pass, 0.041 brings the message and another
        // try.
        in.Require(std::abs(value) <= MaxOffAxisMomentum,
                   {.Caption = "STOP",
                    .Text = "The relative momentum deviation, dp/p, is too large.  dp/p must be in the range -0.04 to "
                            "+0.04.",
                    .Field = 101});
        return value;
    });
    if (dpp && full && *dpp != 0) DropLastRun(model);
    return dpp;
}

// SearchUntilAccepted acts on these: Continue ends the search, Again repeats it from the present
// start, ByHand repeats it from typed seeds, and Cancel gives the run up.
enum class [[nodiscard]] ClosureChoice{Continue, Again, ByHand, Cancel};

enum ClosureIds { ManualButton = 106, AutoButton = 107 };

/// "OFF-AXIS  CLOSED  ORBIT": the closing errors of the search just made. "AUTO improve closure" searches again from
/// there; "Manual improve closure..." offers seeds, but only to an off-axis run. Escape and the close box cancel: were
/// they to search again, as the button of the Cancel id once did, a box that will not close would search for ever.
/// A turn that lost the particle is said so beneath: its closing errors are those of the loss limit.
ClosureChoice AskClosure(Owner owner, const Lattice& lattice, const TurnClosure& closure, bool offAxis)
{
    // Slopes get one decimal more in an off-axis run than in a distorted one, while the width
    // stays 11.
    const int slopeDecimals = offAxis ? 6 : 5;
    std::vector<Control> controls{
        Group{100,
              "Closing errors:",
              {Static{101, "Offset in x-coordinate, [m] =", FittedNumber(closure.X.Position, 11, 5)},
               Static{102, "Offset in z-coordinate, [m] =", FittedNumber(closure.Z.Position, 11, 5)},
               Static{103, "Offset in slope dx/ds, [rad] =", FittedNumber(closure.X.Angle, 11, slopeDecimals)},
               Static{104, "Offset in slope dz/ds, [rad] =", FittedNumber(closure.Z.Angle, 11, slopeDecimals)}}},
        Static{105, "", Closed(closure) ? "Closure good" : "Closure poor"}};
    if (const std::string loss = ClosureLossText(lattice, closure); !loss.empty()) controls.push_back(Note{loss});
    Dialog dialog{
        "OFF-AXIS  CLOSED  ORBIT",
        std::move(controls),
        {Button{IdOk, "Continue if \"closure good\", or Cancel if \"poor\"", true},
         Button{AutoButton, "AUTO improve closure", true}, Button{ManualButton, "Manual improve closure...", offAxis}}};
    // A distorted run can therefore never answer ByHand, and AskSeeds is reached from off-axis
    // runs alone.
    if (!offAxis) dialog.Disable(ManualButton);
    switch (dialog.Run(owner)) {
        case IdOk: return ClosureChoice::Continue;
        case AutoButton: return ClosureChoice::Again;
        case ManualButton: return ClosureChoice::ByHand;
        default: return ClosureChoice::Cancel;
    }
}

/// "MANUAL CONTROL OF C.O. CLOSURE": new seeds for the search, beside the start of the stored run nearest in dp/p.
/// False if the user gives up; the seeds are then left alone.
bool AskSeeds(Owner owner, Model& model)
{
    const OrbitRecord& nearest =
        model.OffAxis.EquilibriumOrbitStore[NearestStoredRun(model, model.Beam.MomentumDeviation)];
    // These are references into the model, so assigning to them below changes the start of the
    // orbit that the next search sets out from.
    Coordinate& x = model.Orbit.OrbitX[1];
    Coordinate& z = model.Orbit.OrbitZ[1];
    Dialog dialog{"MANUAL CONTROL OF C.O. CLOSURE",
                  {Note{"Edit the \"Current values\".  These act as \"seeds\" for the closed orbit search routine."},
                   Note{"It may be possible to \"walk\" the solution to the final orbit by using the nearest stable "
                        "orbit as \"seed\" and changing in small momentum steps."},
                   Columns{{{Group{109,
                                   "Nearest closed orbit that has been established",
                                   {Static{101, "x-coordinate [m] =", FittedNumber(nearest.X.Position, 11, 5)},
                                    Static{102, "z-coordinate [m] =", FittedNumber(nearest.Z.Position, 11, 5)},
                                    Static{103, "Slope dx/ds [rad] =", FittedNumber(nearest.X.Angle, 11, 6)},
                                    Static{104, "Slope dz/ds [rad] =", FittedNumber(nearest.Z.Angle, 11, 6)}}}},
                            {Group{110,
                                   "Current values/\"Seeds\" for search routine",
                                   {Edit{105, "x-coordinate [m] =", AsFixed(x.Position, 5), 12, 12},
                                    Edit{106, "z-coordinate [m] =", AsFixed(z.Position, 5), 12, 12},
                                    Edit{107, "Slope dx/ds [rad] =", AsFixed(x.Angle, 6), 12, 12},
                                    Edit{108, "Slope dz/ds [rad] =", AsFixed(z.Angle, 6), 12, 12}}}}}}},
                  {Button{IdOk, "Continue", true}, CancelButton}};
    const auto seeds = AskUntilValid(owner, dialog, [](Input& in) { return in.Reals("input", 105, 106, 107, 108); });
    if (!seeds) return false;
    // The fields are read in the order x, z, dx/ds, dz/ds, so each plane takes every second value.
    // Entries 0.001, 0.002, 0.0003 and 0.0004 give x the pair 0.001 and 0.0003, and z the pair
    // 0.002 and 0.0004.
    x = {(*seeds)[0], (*seeds)[2]};
    z = {(*seeds)[1], (*seeds)[3]};
    return true;
}

/// "SELECT  EQUILIBRIUM  ORBIT  TO  RE-RUN": the stored run to bring back, `current` if the user cancels. Only one box
/// is checked at a time, and the boxes of runs that do not exist stay grey.
int AskStoredRun(Owner owner, const Model& model, int current)
{
    // The central orbit counts as run 1, so a count of 3 means two off-axis runs, in boxes 2 and
    // 3.
    const int count = model.OffAxis.EquilibriumOrbitCount;
    std::vector<Control> boxes, values;
    for (int k = 1; k <= MaxEquilibriumOrbits; ++k) {
        const bool exists = k <= count;
        // Box 1 starts checked whatever run is current, so OK without a click returns 1, the
        // central orbit.
        const CheckState state = k == 1 ? CheckState::Checked : exists ? CheckState::Unchecked : CheckState::Greyed;
        boxes.push_back(Check{100 + k, k == 1 ? "Central orbit (1)" : fmt::format("Off-axis ({})", k), state, true});
        const std::string dpp = k == 1   ? std::string{"0.000"}
                                : exists ? FittedNumber(model.OffAxis.EquilibriumOrbitStore[k].MomentumDeviation, 10, 7)
                                         : std::string{"No data"};
        values.push_back(Static{k == 1 ? 110 : 110 + k, "Mom. dev. dp/p=", dpp});  // 111 shows the current run
    }
    Dialog dialog{"SELECT  EQUILIBRIUM  ORBIT  TO  RE-RUN",
                  {Group{100, "", {Columns{{boxes, values}}}},
                   Static{111, "Current calculation shows no.  ", fmt::format("{:2d}", current)}}};
    for (int k = 2; k <= MaxEquilibriumOrbits; ++k) {
        if (k > count) dialog.Disable(100 + k);
    }
    const int runs = model.Snapshots.RunRecordCount;
    for (int k = 1; k <= MaxEquilibriumOrbits; ++k) {
        // The loop variable is gone by the time the dialog runs, so each callback needs its own
        // copy of k.
        dialog.OnChange(100 + k, [k, runs](Dialog& shown) {
            // A box beyond the recorded runs goes back to grey and the others are left as they
            // are. With three records, box 4 is turned back because 3 <= 3, while box 3 passes
            // because 3 <= 2 is false.
            if (runs <= k - 1) {
                shown.SetState(100 + k, CheckState::Greyed);
                return;
            }
            for (int other = 1; other <= MaxEquilibriumOrbits; ++other) {
                // Other greyed boxes are passed over so that they stay grey. The box that changed
                // is exempt, and ends up checked even if it is grey at that moment.
                if (shown.State(100 + other) == CheckState::Greyed && other != k) continue;
                shown.SetState(100 + other, other == k ? CheckState::Checked : CheckState::Unchecked);
            }
        });
    }
    if (dialog.Run(owner) != IdOk) return current;
    // Starting from the current run makes it the answer if no box is checked, the same as for
    // Cancel.
    int chosen = current;
    for (int k = 1; k <= MaxEquilibriumOrbits; ++k) {
        if (dialog.State(100 + k) == CheckState::Checked) chosen = k;
    }
    return chosen;
}

enum DistortedIds { ExistingKicks = 101, NewKicks = 102, Environment = 103, Deviation = 104 };

// With EditKicks set, the caller stores the momentum deviation and opens kick editing instead of
// starting the calculation.
struct DistortedOrbitChoice {
    bool EditKicks = false;
    double MomentumDeviation = 0;
};

/// "DISTORTED CLOSED ORBIT": the kicks to use and the momentum deviation, which must be above −1.
std::optional<DistortedOrbitChoice> AskDistortedOrbit(Owner owner, double dpp)
{
    Dialog dialog{"DISTORTED CLOSED ORBIT",
                  {Group{Environment,
                         "CHOOSE ENVIRONMENT:",
                         {Radio{ExistingKicks, "Calculate with existing kicks", true},
                          Radio{NewKicks, "Edit or prepare new kick data ..."}}},
                   Group{105,
                         "SET MOMENTUM DEVIATION:",
                         {Edit{Deviation, "Relative momentum deviation (dp/p) = ", AsFixed(dpp, 5), 9, 8}}},
                   Group{106,
                         "NOTES:",
                         {Note{"1.  It is better to only add kicks in one plane at a time.  Routine cannot handle two "
                               "planes simultaneously without introducing  1st order approximations."},
                          Note{"2.  If lattice has mixed horizontal and vertical bending, the routine also has to make "
                               "additional approximations in the bends."}}}}};
    return AskUntilValid(owner, dialog, [](Input& in) {
        const double value = in.Real("dp/p", Deviation);
        // Only the physical bound is tested here; the limit of 0.04 that AskOffAxisMomentum sets
        // does not apply to distorted orbits.
        in.Require(IsValidMomentumDeviation(value),
                   {.Caption = "INPUT ERROR",
                    .Text = "The relative momentum deviation, dp/p, must be greater than -1.",
                    .Field = Deviation});
        return DistortedOrbitChoice{in.ChosenRadio(Environment) == NewKicks, value};
    });
}

}  // namespace

// The common way out of a failed run: the reason is shown first, then the central orbit is
// restored. Callers return straight after it, since the state their run had built up no longer
// holds.
void TStudyWindow::FailOffAxisRun(std::string_view reason, MessageCode code)
{
    ShowMessageCode(*this, code, reason);
    CMResetCentralOrbitTwiss();
}

// Repeats search and question until the user accepts or gives up. The start of the orbit lives in
// the model between rounds, which is how a repeated search carries on from the last result or from
// the seeds. On false the caller must restore the central orbit, as this method does not.
bool TStudyWindow::SearchUntilAccepted(bool distorted)
{
    Model& m = model();
    while (true) {
        TurnClosure closure;
        {
            // The inner block ends the busy cursor before the closure box opens. The other blocks
            // around long calculations in these commands do the same ahead of their messages and
            // dialogs.
            const BusyCursor busy;
            closure = SearchOffAxisOrbit(m, distorted);
        }
        // The turn tracked from the start found shows behind the closing errors.
        SetResultValid(m, Result::Trajectory);
        m.Orbit.LinearOpticsOrbit = false;
        // The view is reset and the table chosen before the panes are redrawn, so that the user
        // sees the new trajectory while judging the closing errors.
        ResetView(tableView());
        m.State.DisplayKind = TableOf(Result::Trajectory);
        EnableStudyMenu();
        RedrawPanes(false);
        switch (AskClosure(*this, m.Lattice, closure, !distorted)) {
            // Continue does not override a poor closure: it returns false then, and the caller
            // treats the run as failed.
            case ClosureChoice::Continue: return Closed(closure);
            case ClosureChoice::Again: continue;
            case ClosureChoice::ByHand:
                if (!AskSeeds(*this, m)) return false;
                // Inside the switch, continue applies to the enclosing while loop, so the search
                // runs again with the new seeds.
                continue;
            case ClosureChoice::Cancel: return false;
        }
    }
}

/// What the optics of a ring run, on or off axis, ends with once it has its Twiss functions.
void TStudyWindow::KeepRingRun(bool distorted)
{
    // Both ring commands come here, after the optics have proved stable. The flags and result
    // marks are set before the menu is refreshed and the orbit table opened, because both come
    // after the state they are to reflect.
    Model& m = model();
    if (m.Options.EddyCurrentsOn) m.State.ResultValid[Result::EddyCurrents] = true;
    session().Graphs.ForgetOrbitGraphs();
    SetActionCode(m.State, "R");
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    m.Header.MachineKind = "circular machine";
    (distorted ? m.Options.DistortedOrbitOn : m.Options.OffAxisOpticsOn) = true;
    SetResultValid(m, Result::ClosedOrbit);
    SetResultValid(m, distorted ? Result::DistortedOrbit : Result::OffAxisOrbit);
    EnableStudyMenu();
    CMTableEquilibriumOrbit();
}

// Checks and questions come first, and the lattice is changed for the new run only from
// BeginOffAxisRun on. A ring then searches for a closed orbit and completes the optics about it; a
// line has no closure to find, so it tracks one trajectory, rebuilds the lattice along it and asks
// for the start values. From that point, each failure or cancellation restores the central orbit.
void TStudyWindow::CMCreateOffAxisTwiss()
{
    Model& m = model();
    const bool ring = IsRing();
    if (ring && !m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return;
    }
    if (ring && HasCouplingUnits(m.Lattice)) {
        ShowMessageCode(*this, MessageCode::TreatedAsDrifts, "Skew & solenoid");
    }
    const std::optional<double> dpp = AskOffAxisMomentum(*this, m);
    if (!dpp) return;
    // Zero asks for the central orbit. A ring just says that it is set, while a line runs the
    // reset command.
    if (*dpp == 0) {
        if (ring) {
            ShowMessage(*this, "NO ACTION!", "The central orbit is already set.", Icon::Information);
        } else {
            CMResetCentralOrbitTwiss();
        }
        return;
    }
    // A new run has to start from the central lattice and not from one already rebuilt about
    // another off-axis orbit, so an active run is undone first.
    if (m.Options.OffAxisOpticsOn) {
        CMResetCentralOrbitTwiss();
        // The reset can end with the window closing, and then the command must not go on.
        if (IsClosing()) return;
    }
    if (!ring && m.SpaceCharge.IncoherentSpaceChargeOn && m.SpaceCharge.SpaceChargeImageForces) {
        if (ShowMessage(*this, "INFORMATION",
                        "Only self-space charge forces are valid off-axis.  Image forces will be switched off.",
                        Icon::Information, Buttons::OkCancel) != Answer::Ok) {
            return;
        }
        // The image forces are switched off only once the user has agreed; Cancel leaves the
        // setting alone and starts no run.
        m.SpaceCharge.SpaceChargeImageForces = false;
    }

    OffAxisStatus status;
    {
        const BusyCursor busy;
        status = BeginOffAxisRun(m, StudyOf(m.State.ModeName), *dpp, false);
    }
    // Lack of room is told apart from the other failures because it has a message of its own; the
    // rest are reported as unstable.
    if (status == OffAxisStatus::NoRoom) return FailOffAxisRun("", MessageCode::NoSpaceForThinLenses);
    if (status != OffAxisStatus::Ok) return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);

    if (ring) {
        if (!SearchUntilAccepted(false)) {
            return FailOffAxisRun("Cannot find closed orbit", MessageCode::ResettingCentralOrbit);
        }
        OffAxisOptics optics;
        {
            const BusyCursor busy;
            optics = CompleteOffAxisRun(m, false);
        }
        if (optics.Status != OffAxisStatus::Ok) {
            // The cosine of the phase advance of one turn is half the trace of the plane's matrix.
            // A trace of 2.2 gives 1.1, which no real phase advance can have, so that plane is
            // unstable.
            dialogs_.ShowUnstableRing({.CosMuX = optics.TraceX / 2, .CosMuZ = optics.TraceZ / 2});
            return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);
        }
        if (m.SpaceCharge.IncoherentSpaceChargeOn) {
            // Space charge is iterated only once the optics about the orbit are known to be
            // stable. Reset is the user's choice and not a failure, so it goes to the central
            // orbit without a failure message.
            if (RunSpaceChargeConvergence(m, StudyOf(m.State.ModeName), dialogs_) == ConvergenceAnswer::Reset)
                return CMResetCentralOrbitTwiss();
            // The matrices are those of the converged optics, which stayed finite.
            (void)PropagateTwiss(m, StudyOf(m.State.ModeName));
            // This comes last because it is to be worked out from the converged optics.
            ComputeChromaticityAndTransition(m, StudyOf(m.State.ModeName));
        }
        KeepRingRun(false);
        return;
    }

    {
        const BusyCursor busy;
        // The order matters: the trajectory must exist before the lattice can be rebuilt along it,
        // and the start values asked for next belong to that rebuilt line.
        TrackOffAxisTrajectory(m, false);
        RebuildAlongOrbit(m, StudyOf(m.State.ModeName), false);
    }
    // By now the lattice follows the trajectory, so cancelling the start values cannot simply
    // return; it has to restore the central orbit.
    if (!dialogs_.EditLineStart(LineStartKind::Uncoupled)) return CMResetCentralOrbitTwiss();
    if (FinishLineOffAxisRun(m, false) != Status::Ok) {
        return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);
    }
    if (m.SpaceCharge.IncoherentSpaceChargeOn) {
        if (RunSpaceChargeConvergence(m, StudyOf(m.State.ModeName), dialogs_) == ConvergenceAnswer::Reset)
            return CMResetCentralOrbitTwiss();
        ComputeChromaticityAndTransition(m, StudyOf(m.State.ModeName));
    }
    KeepLineRun();
}

/// What a line's run ends with once it has its Twiss functions.
void TStudyWindow::KeepLineRun()
{
    // Off-axis and distorted runs of a line both end here. The line has no closed orbit, so the
    // trajectory is the result marked valid, yet the same table command shows it.
    Model& m = model();
    session().Graphs.ForgetOrbitGraphs();
    SetActionCode(m.State, "L");
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    m.Header.MachineKind = "transfer line";
    SetResultValid(m, Result::Trajectory);
    EnableStudyMenu();
    CMTableEquilibriumOrbit();
}

void TStudyWindow::CMResetStoredOffAxisTwiss()
{
    Model& m = model();
    const bool ring = IsRing();
    // The central orbit is run 1, so a count of 1 leaves nothing to choose from.
    if (m.OffAxis.EquilibriumOrbitCount <= 1) {
        ShowMessage(*this, ring ? "NO ACTION!" : "NO ACTION",
                    "No off-axis orbits. have been created yet.  Only the central orbit exists.", Icon::Warning);
        return;
    }
    const int current = m.OffAxis.EquilibriumOrbitCurrent;
    const int chosen = AskStoredRun(*this, m, current);
    // Cancel in the selection gives the current run too, so it takes this branch as well: a ring
    // reports that the orbit is set, and a line is asked whether to revise its Twiss input.
    if (chosen == current) {
        if (ring) {
            ShowMessageCode(*this, MessageCode::OrbitAlreadySet, "Selected");
            return;
        }
        if (ShowMessage(*this, "ORBIT IS ALREADY SET", "Would you like to revise the Twiss input data for the line?",
                        Icon::Question, Buttons::YesNo) != Answer::Yes) {
            return;
        }
    } else if (chosen == 1) {
        // Run 1 goes through the reset command, not through ResetStoredRun, so there is one way
        // back to the central orbit from every command here.
        CMResetCentralOrbitTwiss();
        return;
    } else {
        const BusyCursor busy;
        const Status status = ResetStoredRun(m, StudyOf(m.State.ModeName), chosen);
        if (status == Status::Unstable) {
            ShowMessageCode(*this, MessageCode::ReturningToMainWindow, "Unstable.");
            CMBackToMain();
            return;
        }
        if (status != Status::Ok) ShowMessageCode(*this, MessageCode::DataCorrupted, "Lattice");
    }

    if (ring) {
        // No closed orbit is searched for, since the run was stored with its orbit; only the
        // space-charge iteration and what depends on it are repeated.
        if (m.SpaceCharge.IncoherentSpaceChargeOn) {
            if (RunSpaceChargeConvergence(m, StudyOf(m.State.ModeName), dialogs_) == ConvergenceAnswer::Reset)
                return CMResetCentralOrbitTwiss();
            // The matrices are those of the converged optics, which stayed finite.
            (void)PropagateTwiss(m, StudyOf(m.State.ModeName));
            ComputeChromaticityAndTransition(m, StudyOf(m.State.ModeName));
        }
        SetActionCode(m.State, "R");
        m.Options.OffAxisOpticsOn = true;
        SetResultValid(m, Result::OffAxisOrbit);
        if (m.Options.EddyCurrentsOn) m.State.ResultValid[Result::EddyCurrents] = true;
        m.Header.MachineKind = "circular machine";
    } else {
        // The panes are redrawn before the dialog opens, so that it stands in front of the run
        // chosen and not of the previous one.
        RedrawPanes(false);
        if (!dialogs_.EditLineStart(LineStartKind::Uncoupled)) {
            ShowMessageCode(*this, MessageCode::ReturningToMainWindow, "User abort.");
            CMBackToMain();
            return;
        }
        const BusyCursor busy;
        if (m.SpaceCharge.IncoherentSpaceChargeOn) {
            if (RunSpaceChargeConvergence(m, StudyOf(m.State.ModeName), dialogs_) == ConvergenceAnswer::Reset)
                return CMResetCentralOrbitTwiss();
        }
        if (FinishLineStoredRun(m) != Status::Ok) {
            return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);
        }
        SetActionCode(m.State, "L");
        m.Header.MachineKind = "transfer line";
    }
    session().Graphs.ForgetOrbitGraphs();
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    EnableStudyMenu();
    // The table starts at its first row, whatever row an earlier table was scrolled to.
    tableView().TopRow = 0;
    CMTableTwiss();
}

// For a ring this command can run in two passes. The first asks for kicks and momentum deviation
// and, if the kicks are to be edited, leaves for the kick window. The second, recognised by
// IsResuming, skips the questions and goes straight to the calculation. Whatever the second pass
// needs must therefore be in the model before the first one leaves.
void TStudyWindow::CMCreateDistortedOrbitTwiss()
{
    Model& m = model();
    if (!IsRing()) return CreateLineDistortedOrbit();
    if (HasCouplingUnits(m.Lattice)) ShowMessageCode(*this, MessageCode::TreatedAsDrifts, "Skew & solenoid");
    if (!IsResuming()) {
        if (!m.Survey.IsCircularMachine) {
            ShowMessageCode(*this, MessageCode::NotClosedRing);
            return;
        }
        const auto choice = AskDistortedOrbit(*this, m.Beam.MomentumDeviation);
        if (!choice) return CMResetCentralOrbitTwiss();
        // The deviation and the action code are stored before the kick window can open: the
        // resumed pass does not ask again and reads the deviation from the model.
        m.Beam.MomentumDeviation = choice->MomentumDeviation;
        SetActionCode(m.State, "DO");
        if (choice->EditKicks) {
            // The kick window's return performs this command again, with the kicks edited meanwhile.
            Perform(Command::EditDipoleKicks);
            return;
        }
        // This is reached only when existing kicks are used. They may include another kind, which
        // is purged so that dipole kicks alone distort the orbit.
        if (PurgeKicksOfOtherKind(m, Result::DipoleKicks)) {
            ShowMessageCode(*this, MessageCode::KicksPurged, "gradient");
        }
    }

    OffAxisStatus status;
    {
        const BusyCursor busy;
        status = BeginOffAxisRun(m, StudyOf(m.State.ModeName), m.Beam.MomentumDeviation, true);
    }
    if (status == OffAxisStatus::NoRoom) return FailOffAxisRun("", MessageCode::NoSpaceForThinLenses);
    // The dialog already keeps dp/p above -1, but a resumed pass takes the value from the model
    // without that dialog, so the status is tested here as well.
    if (status == OffAxisStatus::InvalidMomentum) {
        ShowMessage(*this, "INPUT ERROR", "The relative momentum deviation, dp/p, must be greater than -1.",
                    Icon::Stop);
        return;
    }
    if (status != OffAxisStatus::Ok) return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);
    // True marks the run as distorted, which also takes the manual seeds out of the closure box.
    if (!SearchUntilAccepted(true)) {
        return FailOffAxisRun("Cannot find closed orbit", MessageCode::ResettingCentralOrbit);
    }
    OffAxisOptics optics;
    {
        const BusyCursor busy;
        optics = CompleteOffAxisRun(m, true);
    }
    if (optics.Status != OffAxisStatus::Ok) {
        dialogs_.ShowUnstableRing({.CosMuX = optics.TraceX / 2, .CosMuZ = optics.TraceZ / 2});
        return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);
    }
    KeepRingRun(true);
}

/// The line's distorted orbit is the trajectory of the tracking input through its kicks, from the start unit on.
void TStudyWindow::CreateLineDistortedOrbit()
{
    // Like the ring command, this skips its questions when resumed after kick editing. The kick
    // choice can end the first pass, so the action code is set before it.
    Model& m = model();
    if (!IsResuming()) {
        const auto input = RunTrackingInputDialog(*this, m, false);
        if (!input) return;
        SetActionCode(m.State, "DO");
        if (!FollowTrackKickChoice(*this, m, input->Kicks)) return;
    }

    OffAxisStatus status;
    TrackingRun track;
    // Read before the line is cut and kept for the start values further down. A start at unit 5
    // gives true; a start at unit 1 needs no cut and gives false.
    const bool cut = m.Orbit.TrajectoryStartUnit > 1;
    {
        const BusyCursor busy;
        SetResultValid(m, Result::DipoleKicks);
        // The survey is computed before the cut, while the line still has all its units, and the
        // off-axis run begins only on the cut line.
        ComputeSurveyGeometry(m);
        SetResultValid(m, Result::Geometry);
        CutLineAtStartUnit(m);
        status = BeginOffAxisRun(m, StudyOf(m.State.ModeName), m.Beam.MomentumDeviation, true);
        // Tracking needs a lattice that was set up successfully. Otherwise the track keeps its
        // default state, and the tests below look at the status first.
        if (status == OffAxisStatus::Ok) track = kesta::RunTracking(m);
    }
    if (status == OffAxisStatus::NoRoom) return FailOffAxisRun("", MessageCode::NoSpaceForThinLenses);
    if (status != OffAxisStatus::Ok || track.Refusal != TrackingRefusal::None) {
        return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);
    }
    // The lattice along a trajectory that ends in the wall would have no meaning.
    if (track.Outcome.Lost) return FailOffAxisRun("Particle lost.", MessageCode::ResettingCentralOrbit);
    {
        const BusyCursor busy;
        RecordLineTrajectory(m, true);
        RebuildAlongOrbit(m, StudyOf(m.State.ModeName), true);
    }
    RedrawPanes(false);
    // A line cut at its start unit is offered the Twiss values that moved to its first unit; the central start values
    // stay for the way back.
    const StartValues central = m.Start;
    // The replacement is temporary and serves only as what the dialog offers. After a cut at unit
    // 5, the values that belonged there are found at point 1, so point 1 is the one to read.
    if (cut) {
        m.Start.TwissStartUnit = 1;
        m.Start.TwissStartValues = GetTwissPoint(m.Twiss, 1);
    }
    const bool entered = dialogs_.EditLineStart(LineStartKind::Uncoupled);
    // The start values are put back before the answer is tested, so that both the cancelled and
    // the completed run leave the central ones in the model.
    m.Start = central;
    if (!entered) return CMResetCentralOrbitTwiss();
    if (FinishLineOffAxisRun(m, true) != Status::Ok) {
        return FailOffAxisRun("Unstable.", MessageCode::ResettingCentralOrbit);
    }
    KeepLineRun();
}

// Distorted and off-axis runs are undone by the same reset, so a change to that command affects
// both.
void TStudyWindow::CMResetUndistortedOrbit()
{
    CMResetCentralOrbitTwiss();
}

}  // namespace kesta::ui
