// Tracking one particle from the ring and line windows, the trajectory graphs, and the trajectories drawn in the
// plan view of the survey.
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/model/kicks.h"
#include "core/optics/survey.h"
#include "core/orbits/momentum_scaling.h"
#include "core/orbits/tracking_run.h"
#include "platform/busy_cursor.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/common/commands.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/graphs/survey_graph.h"
#include "ui/graphs/trajectory_graph.h"
#include "ui/modes/studies/kick_choice.h"
#include "ui/modes/studies/study_answers.h"
#include "ui/modes/studies/study_window.h"
#include "ui/modes/studies/tracking_input.h"
#include "ui/tracking/distribution_window.h"
#include "ui/tracking/maps_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

// The controls of the tracking dialogs.
constexpr int StartUnit = 101;
constexpr int PositionX = 102;
constexpr int SlopeX = 103;
constexpr int MomentumDeviation = 104;
constexpr int PositionZ = 105;
constexpr int SlopeZ = 106;
// The dialog below also gives the numbers 100 and 108 to groups as literals, so a new control must
// avoid those as well as the constants here.
constexpr int MultiTurnGroup = 107;
constexpr int EnvironmentGroup = 111;
constexpr int WithoutKicks = 112;
constexpr int WithKicks = 113;
constexpr int EditKicks = 114;
constexpr int TurnsThatFit = 115;
constexpr int FirstTurn = 116;
constexpr int TurnCount = 117;

std::string Fixed17(double value)
{
    return FittedNumber(value, 17, 10);
}

// Pairs the text with the double it was made from, since the text may hold fewer digits than the
// value.
NumberText Coordinate17(double value)
{
    return {Fixed17(value), value};
}

/// The survey of the lattice, if a command has left it invalid.
void EnsureGeometry(Model& model)
{
    if (model.State.ResultValid[Result::Geometry]) return;
    ComputeSurveyGeometry(model);
    // The flag is set after the computation, so a survey that ends in an exception stays marked
    // invalid and the next command computes it again.
    SetResultValid(model, Result::Geometry);
}

}  // namespace

// Entries are collected in a local TrackingInput and reach the model only after the dialog is
// accepted. The kick choice is only returned: the caller must pass it to FollowTrackKickChoice
// before tracking.
std::optional<TrackingInput> RunTrackingInputDialog(Owner owner, Model& model, bool closed)
{
    Orbit& orbit = model.Orbit;
    orbit.MultiTurnDisplay = false;
    const int n = model.Lattice.UnitCount;
    const int maxTurns = MaxStoredTurns(n);

    // The start values of the present trajectory at its start unit, or the defaults while there is none.
    const int start = orbit.TrajectoryStartUnit >= 1 && orbit.TrajectoryStartUnit <= n ? orbit.TrajectoryStartUnit : 1;
    // A stored start unit outside 1..n, say 80 in a lattice of 50 units, has become 1 above, so
    // the orbit arrays are read at a unit of the present lattice. The position and slope come from
    // that unit, while dp/p is one value for the whole beam.
    TrackStart offered = model.Settings.DefaultTrackStart;
    if (model.State.ResultValid[Result::Trajectory]) {
        offered = {orbit.OrbitX[start], orbit.OrbitZ[start], model.Beam.MomentumDeviation};
    }

    std::vector<Control> data{
        Edit{StartUnit, "Start at entry to element number", NumberText{fmt::format("{:5}", start), double(start)}, 5, 5,
             platform::Holds::WholeNumber},
        Edit{PositionX, "Horizontal position, x     [m]", Coordinate17(offered.X.Position), 17, 17},
        Edit{SlopeX, "Horizontal slope, dx/ds", Coordinate17(offered.X.Angle), 17, 17},
        Edit{MomentumDeviation, "Rel. momentum deviation wrt central orbit, dp/p",
             Coordinate17(offered.MomentumDeviation), 17, 17},
        Edit{PositionZ, "Vertical position, z [m]", Coordinate17(offered.Z.Position), 17, 17},
        Edit{SlopeZ, "Vertical slope, dz/ds", Coordinate17(offered.Z.Angle), 17, 17},
    };
    std::vector<Control> controls{Group{100, "ENTER TRACKING DATA:", std::move(data)}};
    if (closed) {
        const long first = orbit.DisplayFirstTurn;
        const int turns = orbit.DisplayTurnCount;
        controls.push_back(
            Group{MultiTurnGroup,
                  "MULTI-TURN:",
                  {Note{"Lattice is closed."},
                   Static{TurnsThatFit, "Memory can store", fmt::format("{:4} turn(s).", maxTurns)},
                   Edit{FirstTurn, "Enter no. of first turn to be stored",
                        NumberText{fmt::format("{:6}", first), double(first)}, 6, 6, platform::Holds::WholeNumber},
                   Edit{TurnCount, "Enter no. of turns to be stored",
                        NumberText{fmt::format("{:4}", turns), double(turns)}, 4, 4, platform::Holds::WholeNumber}}});
    }
    // The first button is preselected at each opening, whatever was chosen last. Accepting it
    // unchanged makes FollowTrackKickChoice purge the kicks.
    controls.push_back(
        Group{EnvironmentGroup,
              "CHOOSE ENVIRONMENT:",
              {Radio{WithoutKicks, "Track without kicks", true}, Radio{WithKicks, "Track with current kicks (if any)"},
               Radio{EditKicks, "Edit or prepare new dipole kick data .."}}});
    controls.push_back(Group{108, "NOTES:", {Note{"- Beam envelopes can be calculated after tracking."}}});
    Dialog dialog{closed ? "TRACKING  IN  A  CLOSED  LATTICE" : "TRACKING  INPUT  DATA", std::move(controls)};

    const auto input = AskUntilValid(owner, dialog, [&](Input& in) {
        TrackingInput entered;
        entered.StartUnit = in.LongInteger("starting index", StartUnit);
        in.RequireIndex("Starting", entered.StartUnit, 1, n);
        const auto [x, xp, dpp, z, zp] =
            in.Reals("position, angle or dp/p", PositionX, SlopeX, MomentumDeviation, PositionZ, SlopeZ);
        // A momentum of zero or below scales every magnet by 1/(1 + dp/p) into nonsense.
        in.Require(IsValidMomentumDeviation(dpp), {.Caption = "INPUT ERROR",
                                                   .Text = "The momentum deviation dp/p must be greater than -1.",
                                                   .Field = MomentumDeviation});
        // The fields are read in dialog order, with dp/p third, but TrackStart takes the
        // horizontal pair, the vertical pair and then dp/p. Both orders must be kept in step with
        // the names bound above.
        entered.Start = {{x, xp}, {z, zp}, dpp};
        // The turn fields exist only in the closed-lattice dialog, so they are read under the same
        // condition that added them. Otherwise the struct keeps its defaults of first turn 1 and
        // one turn.
        if (closed) {
            entered.FirstTurn = in.LongInteger("Starting turn", FirstTurn);
            entered.TurnCount = in.Integer("# to store", TurnCount);
            in.RequirePositive("Starting turn", entered.FirstTurn);
            in.RequirePositive("# of turns", entered.TurnCount);
            // The memory limits how many turns are kept, not which one comes first: with room for
            // 20, storing 10 turns from turn 5000 passes.
            in.Require(entered.TurnCount <= maxTurns,
                       {.Caption = "FAULT",
                        .Text = "The number of turns requested is too large for the memory (Limit = Max. no. of "
                                "units/no. of units in the lattice).",
                        .Field = TurnCount});
        }
        const int choice = in.ChosenRadio(EnvironmentGroup);
        entered.Kicks = choice == WithKicks   ? TrackKicks::Current
                        : choice == EditKicks ? TrackKicks::Edit
                                              : TrackKicks::None;
        return entered;
    });
    if (!input) return std::nullopt;

    // Tracking receives only the model, so the start unit and the values at that unit are its
    // input. They must be stored before RunTracking or a detour to the kick editor.
    orbit.TrajectoryStartUnit = input->StartUnit;
    orbit.OrbitX[input->StartUnit] = input->Start.X;
    orbit.OrbitZ[input->StartUnit] = input->Start.Z;
    model.Beam.MomentumDeviation = input->Start.MomentumDeviation;
    if (closed) {
        orbit.DisplayFirstTurn = input->FirstTurn;
        orbit.DisplayTurnCount = input->TurnCount;
        // Storing turn 1 alone counts as a single pass. First turn 1 with 3 turns, or first turn 5
        // with 1 turn, switches the multi-turn display on; an open lattice keeps the false set at
        // the start.
        orbit.MultiTurnDisplay = !(input->FirstTurn == 1 && input->TurnCount == 1);
    }
    return input;
}

bool FollowTrackKickChoice(TModeWindow& window, Model& model, TrackKicks kicks)
{
    switch (kicks) {
        case TrackKicks::None: PurgeKicks(model.Orbit); break;
        case TrackKicks::Current:
            // The user is told only when the call reports that it purged something; the dipole
            // kicks are the kind that is kept.
            if (PurgeKicksOfOtherKind(model, Result::DipoleKicks)) {
                ShowMessageCode(window, MessageCode::KicksPurged, "gradient");
            }
            break;
        case TrackKicks::Edit: window.Perform(Command::EditDipoleKicks); return false;
    }
    return true;
}

// Runs in one pass, or in two when the kicks are edited: the first pass then ends at the kick
// window, and the resumed one goes straight to RunTracking with the stored start values.
void TStudyWindow::CMTracking()
{
    Model& m = model();
    if (!IsResuming()) {
        // The next line reads the survey data, so an invalid survey is computed first.
        EnsureGeometry(m);
        // Both conditions count: a transfer line whose survey closes still gets the dialog without
        // turn fields.
        const bool closed = IsRing() && m.Survey.IsCircularMachine;
        const auto input = RunTrackingInputDialog(*this, m, closed);
        if (!input) return;
        SetLatticeDate(m.Header);
        SetLatticeTime(m.Header);
        // The action code must be set before the kick window can open, because Resume uses it to
        // find the command to perform again.
        SetActionCode(m.State, "CH");
        // After kick editing the track starts from the start values stored here, with the kicks edited meanwhile.
        if (!FollowTrackKickChoice(*this, m, input->Kicks)) return;
        SetResultValid(m, Result::DipoleKicks);
    }
    RunTracking();
}

void TStudyWindow::CMTrackingDistributions()
{
    Model& m = model();
    if (!IsResuming()) {
        SetActionCode(m.State, "D1");
        switch (AskDipoleKickChoice(*this, m)) {
            case KickAnswer::Cancelled: return;
            // The kicks stay as they are for the editor, which the note asks the user to check.
            case KickAnswer::EditKicks: Perform(Command::EditDipoleKicks); return;
            case KickAnswer::GoOn: break;
        }
    }
    // This stands outside the branch because a resumed pass skips the questions but still needs a
    // valid survey.
    EnsureGeometry(m);
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    // Overwrites the start unit of an earlier single track, so the tracking dialog offers unit 1
    // next time.
    m.Orbit.TrajectoryStartUnit = 1;
    // The lambda refers to the session's model and does not copy it, so it may be called only
    // while that model exists.
    OpenDistributionWindow(*this, session(), [&m](platform::Owner owner) { RunParticleCurrentDialog(owner, m); });
    UpdateMenu();
}

void TStudyWindow::CMMaps()
{
    Model& m = model();
    if (!m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return;
    }
    const auto choice = RunPoincareMapDialog(*this, m, mapUnit_);
    if (!choice) return;
    // Kept only once the dialog is accepted; a Cancel has already returned and leaves the earlier
    // position.
    mapUnit_ = choice->Unit;
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    OpenMapsWindow(*this, session(), *choice);
    UpdateMenu();
}

void TStudyWindow::RunTracking()
{
    Model& m = model();
    TrackingRun run;
    {
        // The inner block ends the busy cursor before any message box below opens.
        const BusyCursor busy;
        // The qualifier is needed: inside the class the plain name finds this member function,
        // which takes no argument, and hides the one in the outer namespace.
        run = kesta::RunTracking(m);
    }
    if (run.Refusal != TrackingRefusal::None) {
        // Only a lattice changed behind the stored start values gets here: the dialog refuses the rest.
        ShowMessageCode(*this, 0);
        return;
    }
    // Unlike a refusal, this does not end the command: after the message the menu and the
    // trajectory table are still brought up to date.
    if (run.Outcome.Scatter == ScatterOutcome::NoMaterial) {
        ShowMessage(*this, "ERROR",
                    "Stopping.  Cannot find data for one of the scatterers, or Particle has been scattered at 90 deg "
                    "or more.",
                    Icon::Stop);
    }
    EnableStudyMenu();
    TableView& view = tableView();
    // The reset comes before the top row is set, as it would wipe it otherwise. With start unit 12
    // the table opens at row 12, and nothing of the previous table's view remains.
    view = {};
    view.TopRow = m.Orbit.TrajectoryStartUnit;
    m.State.DisplayKind = TableOf(Result::Trajectory);
    RedrawPanes(false);
}

void TStudyWindow::CMTrajectoriesPlanView()
{
    EnsureGeometry(model());
    // A survey computed just now is a new result, so the menu is refreshed before the graph opens.
    EnableStudyMenu();
    ShowSurveyTrajectoryGraph();
}

// Opens the graph without checking the survey; CMTrajectoriesPlanView does that before calling it,
// and another caller must do the same.
void TStudyWindow::ShowSurveyTrajectoryGraph()
{
    OpenSurveyTrajectories(*this, session());
}

void TStudyWindow::CMGraphTrajectories()
{
    OpenTrajectoryGraph(*this, session());
}

}  // namespace kesta::ui
