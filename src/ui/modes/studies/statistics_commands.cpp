// The commands of the ring and line windows that run statistics over many random machines and show them in the
// statistics window: trajectories of a line, closed and corrected closed orbits of a ring, beta modulation of both.
#include "core/model/kicks.h"
#include "core/orbits/correction_units.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/kick_choice.h"
#include "ui/modes/studies/study_window.h"
#include "ui/orbits/correction_statistics_dialog.h"
#include "ui/orbits/equipment_dialog.h"
#include "ui/orbits/statistics_run.h"
#include "ui/orbits/statistics_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

// Decides which kicks a run works with: the two modulation kinds use quadrupole kicks, while
// trajectories and closed orbits, corrected or not, use dipole kicks.
bool IsGradientKind(StatisticsKind kind)
{
    return kind == StatisticsKind::LineModulation || kind == StatisticsKind::RingModulation;
}

/// Before the user prepares new errors in kick editing: no kicks and no random errors of the kind.
void ClearForNewErrors(Model& model, StatisticsKind kind)
{
    PurgeKicks(model.Orbit);
    KickErrorSettings& settings = model.Settings.KickErrorSettings;
    if (IsGradientKind(kind)) {
        // Only the three sigmas are taken from the fresh object, which gives them their default
        // values; the user's SigmaCount stays as it was.
        const RandomQuadrupoleErrors cleared{.SigmaCount = settings.RandomQuadrupole.SigmaCount};
        settings.RandomQuadrupole.DipoleSigma = cleared.DipoleSigma;
        settings.RandomQuadrupole.QuadrupoleSigma = cleared.QuadrupoleSigma;
        settings.RandomQuadrupole.SeriesSigma = cleared.SeriesSigma;
    } else {
        // The sigmas are zeroed one by one, so whatever else the dipole settings hold is kept.
        RandomDipoleErrors& e = settings.RandomDipole;
        e.KickSigmaH = e.KickSigmaV = e.AxialShiftSigma = e.TiltSigma = 0;
        e.QuadShiftSigmaH = e.QuadShiftSigmaV = e.SeriesKickSigmaH = e.SeriesKickSigmaV = 0;
    }
}

/// The lists of monitors and correctors of a plane, unless it has more than a correction can take.
struct PlaneCount {
    int Monitors = 0, Correctors = 0;
    // A correction needs both something to read the orbit and something to change it, so one empty
    // list rules the plane out.
    bool Equipped() const { return Monitors > 0 && Correctors > 0; }
};

}  // namespace

// The common end of the statistics commands, reached after a successful run or when a command
// resumes. It opens the window, marks the results as valid and only then refreshes the menu and
// the table.
void TStudyWindow::ShowStatistics(StatisticsKind kind)
{
    Model& m = model();
    OpenStatisticsWindow(*this, m, kind);
    const bool gradient = IsGradientKind(kind);
    // The kicks are marked along with the result made from them, in the kind that the run used.
    SetResultValid(m, gradient ? Result::QuadrupoleKicks : Result::DipoleKicks);
    switch (kind) {
        case StatisticsKind::Trajectories: SetResultValid(m, Result::Trajectory); break;
        case StatisticsKind::ClosedOrbits:
        case StatisticsKind::CorrectedOrbits: SetResultValid(m, Result::ClosedOrbit); break;
        // Takes both modulation kinds, of a line and of a ring; a new kind without its own case
        // would also be marked as betatron modulation.
        default: SetResultValid(m, Result::BetatronModulation); break;
    }
    if (!gradient) m.Orbit.LinearOpticsOrbit = true;
    EnableStudyMenu();
    tableView().TopRow = 0;
    CMTableTwiss();
}

// Works in one pass or two. With existing errors it runs the machines and shows them at once; if
// the user edits the errors first, it returns after opening the kick window and is entered again
// as resuming, when only the display is left to do.
void TStudyWindow::RunStatisticsCommand(StatisticsKind kind)
{
    Model& m = model();
    if (!IsResuming()) {
        SetActionCode(m.State, StatisticsCode(kind));
        const KickAnswer answer = AskStatisticsRun(*this, m);
        if (answer == KickAnswer::Cancelled) return;
        if (answer == KickAnswer::EditKicks) {
            // The kick window's return runs the machines with the errors prepared there, and this command then
            // shows them.
            ClearForNewErrors(m, kind);
            // The clearing above must come first, or the kick window would open with the old kicks
            // and errors. The kind decides which of the two editors is opened.
            Perform(IsGradientKind(kind) ? Command::EditQuadrupoleKicks : Command::EditDipoleKicks);
            return;
        }
        // A run that reports false ends the command before any result is marked as valid.
        if (!RunStatistics(*this, m, kind)) return;
    }
    ShowStatistics(kind);
}

void TStudyWindow::CMTrackStatistics()
{
    RunStatisticsCommand(StatisticsKind::Trajectories);
}

void TStudyWindow::CMClosedOrbitStatistics()
{
    RunStatisticsCommand(StatisticsKind::ClosedOrbits);
}

void TStudyWindow::CMBetatronModulationStatistics()
{
    // The same command serves both windows; the kind chosen here also fixes the action code and
    // what is run.
    RunStatisticsCommand(IsRing() ? StatisticsKind::RingModulation : StatisticsKind::LineModulation);
}

// Collects the equipment of both planes, settles on one plane, lets the user edit its equipment,
// asks for the options and then runs or prepares kicks. The choices are stored in the model,
// because RunStatistics receives only the window, the model and the kind.
void TStudyWindow::CMCorrectedOrbitStatistics()
{
    Model& m = model();
    constexpr StatisticsKind kind = StatisticsKind::CorrectedOrbits;
    // Must come before the equipment is collected: on resuming, the machines have been run, and
    // collecting again would overwrite the lists in m.Correction.
    if (IsResuming()) return ShowStatistics(kind);
    if (!m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return;
    }

    // Every monitor and corrector of the lattice in normal use, as the closed-orbit graph starts its corrections.
    m.Correction = {CollectPlaneEquipment(m.Lattice, Plane::Horizontal),
                    CollectPlaneEquipment(m.Lattice, Plane::Vertical)};
    // Index 0 is the horizontal plane and 1 the vertical, as in the loop below.
    PlaneCount counts[2];
    // Indexed by 2 * p for monitors and 2 * p + 1 for correctors, so too many vertical correctors,
    // with p = 1, take the text at index 3.
    static constexpr const char* TooMany[4] = {"Too many horizontal beam monitors for the correction routines.  Max.= ",
                                               "Too many horizontal correctors for the correction routines.  Max.= ",
                                               "Too many vertical beam monitors for the correction routines.  Max.= ",
                                               "Too many vertical correctors for the correction routines.  Max.= "};
    for (int p = 0; p < 2; ++p) {
        const PlaneEquipment& e = p == 0 ? m.Correction.H : m.Correction.V;
        const int monitors = static_cast<int>(e.Pickups.size()), correctors = static_cast<int>(e.Correctors.size());
        counts[p] = {monitors, correctors};
        // One limit serves both monitors and correctors. A count equal to it is still accepted.
        const int limit = MaxPickups;
        if (monitors > limit) {
            ShowMessage(*this, "INFORMATION", TooMany[2 * p] + CountText(limit, 5), Icon::Information);
            // A zero count makes Equipped() false, so the plane is not offered. The list in
            // m.Correction keeps its entries.
            counts[p].Monitors = 0;
        }
        if (correctors > limit) {
            ShowMessage(*this, "INFORMATION", TooMany[2 * p + 1] + CountText(limit, 5), Icon::Information);
            counts[p].Correctors = 0;
        }
    }

    Plane plane = Plane::Horizontal;
    bool edit = false;
    // With both planes usable the user has to choose, as the run treats one plane; the dialog
    // starts with the horizontal one.
    if (counts[0].Equipped() && counts[1].Equipped()) {
        enum { Horizontal = 101, Vertical = 102, EditEquipment = 103, PlaneGroup = 100 };
        Dialog dialog{
            "STATISTICS  FOR CORRECTED  CLOSED  ORBITS",
            {Note{"ONLY ONE PLANE CAN BE TREATED AT A TIME."},
             Group{PlaneGroup,
                   "CHOOSE PLANE:",
                   {Radio{Horizontal, "Correct HORIZONTAL orbit", true}, Radio{Vertical, "Correct VERTICAL orbit"}}},
             Group{104, "EDIT MONITORS/CORRECTORS:", {Check{EditEquipment, "Remove/edit monitors and/or correctors"}}}},
            {Button{IdOk, "Continue", true}, CancelButton}};
        if (dialog.Run(*this) != IdOk) return;
        plane = dialog.ChosenRadio(PlaneGroup) == Vertical ? Plane::Vertical : Plane::Horizontal;
        edit = dialog.Checked(EditEquipment);
    } else if (counts[0].Equipped() || counts[1].Equipped()) {
        // Exactly one plane is equipped here, since the case of both was taken above; if it is not
        // the horizontal one, it is the vertical.
        plane = counts[0].Equipped() ? Plane::Horizontal : Plane::Vertical;
        const char* text = plane == Plane::Horizontal
                               ? "Only horizontal plane is suitably equipped.  Would you like to edit/remove any "
                                 "elements before calculating ?"
                               : "Only vertical plane is suitably equipped.  Would you like to edit/remove any "
                                 "elements before calculating?";
        const Answer answer = ShowMessage(*this, "INFORMATION", text, Icon::Information, Buttons::YesNoCancel);
        // Yes edits the equipment first, No goes on with it as collected, and any other answer
        // ends the command.
        if (answer != Answer::Yes && answer != Answer::No) return;
        edit = answer == Answer::Yes;
    } else {
        ShowMessage(*this, "NO ACTION",
                    "Lattice has no monitors or correctors in either plane.  Please add monitors and correctors for "
                    "this routine.",
                    Icon::Information);
        return;
    }
    // Comes before the list sizes are read below, so the options dialog gets the counts as they
    // stand in the model after editing.
    if (edit) EditPickupsAndCorrectors(*this, m, plane);

    SetActionCode(m.State, StatisticsCode(kind));
    const PlaneEquipment& equipment = InPlane(plane, m.Correction.H, m.Correction.V);
    const CorrectionStatisticsOptions options = RunCorrectionStatisticsDialog(
        *this, static_cast<int>(equipment.Pickups.size()), static_cast<int>(equipment.Correctors.size()));
    // Leaving here keeps the earlier statistics settings, as none of them has been written yet.
    if (options.Answer == CorrectionStatisticsAnswer::Cancelled) return;
    StatisticsData& data = m.Statistics;
    // Stored before the branch below, so that the choices are in the model whether the machines
    // run now or after the kick window.
    data.CorrectionPlane = plane;
    data.MachineCount = options.MachineCount;
    data.ObservationUnit = 0;
    data.StatisticsMaxCorrectors = options.StatisticsMaxCorrectors;
    data.CorrectionWithSvd = options.Method == CorrectionMethod::Svd;
    if (options.Answer == CorrectionStatisticsAnswer::PrepareKicks) {
        ClearForNewErrors(m, kind);
        Perform(Command::EditDipoleKicks);
        return;
    }
    // Reached only when the existing kicks are used. Gradient kicks do not belong in an orbit run,
    // so they are purged before it starts and the user is told if there were some.
    if (PurgeKicksOfOtherKind(m, Result::DipoleKicks)) ShowMessageCode(*this, MessageCode::KicksPurged, "gradient");
    if (!RunStatistics(*this, m, kind)) return;
    ShowStatistics(kind);
}

}  // namespace kesta::ui
