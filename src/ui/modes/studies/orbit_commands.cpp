// The closed-orbit commands of the ring window, and the betatron modulation of the ring and line windows.
#include <fmt/format.h>

#include "core/model/kicks.h"
#include "core/orbits/betatron_modulation.h"
#include "core/orbits/closed_orbit.h"
#include "core/orbits/measured_orbit_file.h"
#include "platform/busy_cursor.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/common/file_dialog.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

enum ClosedOrbitIds { ExistingKicks = 101, NewKicks = 102, Environment = 103, Notes = 104 };

enum class [[nodiscard]] OrbitChoice{Cancelled, ExistingKicks, EditKicks};

/// Calculate with the kicks in memory, or edit or prepare them first; `notes` follow under "NOTES:".
OrbitChoice AskKickEnvironment(Owner owner, const char* caption, std::vector<Control> notes)
{
    std::vector<Control> controls{Group{Environment,
                                        "CHOOSE ENVIRONMENT:",
                                        {Radio{ExistingKicks, "Calculate with existing kicks", true},
                                         Radio{NewKicks, "Edit or prepare new kick data ..."}}}};
    if (!notes.empty()) controls.push_back(Group{Notes, "NOTES:", std::move(notes)});
    Dialog dialog{caption, std::move(controls)};
    if (dialog.Run(owner) != IdOk) return OrbitChoice::Cancelled;
    return dialog.ChosenRadio(Environment) == NewKicks ? OrbitChoice::EditKicks : OrbitChoice::ExistingKicks;
}

/// "CLOSED  ORBIT".
OrbitChoice AskClosedOrbitEnvironment(Owner owner)
{
    return AskKickEnvironment(owner, "CLOSED  ORBIT",
                              {Note{"- Beam envelopes can be calculated after tracking has finished."},
                               Note{"- Closed orbits are calculated with linear optics."},
                               Note{"- To include non-linearities used the \"Distorted Orbit\" routine."}});
}

/// The correction is made in the closed-orbit graph window; the commands only say so, or that there is nothing to
/// correct.
void PointToCorrection(Owner owner, bool orbitExists, std::string_view missing)
{
    const std::string_view text =
        orbitExists ? "To correct orbit.  First display orbit in Graph Mode.  The correction routines are available on "
                      "buttons in the Graph Window."
                    : missing;
    ShowMessage(owner, "INFORMATION", text, Icon::Information);
}

}  // namespace

void TStudyWindow::CMCorrectClosedOrbit()
{
    PointToCorrection(*this, model().State.ResultValid[Result::ClosedOrbit], "There is no closed orbit to correct.");
}

void TStudyWindow::CMCorrectMeasuredClosedOrbit()
{
    PointToCorrection(*this, model().State.ResultValid[Result::MeasuredOrbit],
                      "There is no measured closed orbit to correct.");
}

void TStudyWindow::CMImportMeasuredOrbit()
{
    Model& m = model();
    TFileDialog files{FileTemplate::ImportOrbit, m.Settings.FilePaths[FileKind::MeasuredOrbit]};
    if (!files.Run(*this)) return;
    const Plane plane = files.FormatOption() == VerticalReadings ? Plane::Vertical : Plane::Horizontal;
    // Only a file that suits the monitors replaces the orbit in memory.
    const std::filesystem::path path = m.Settings.FilePaths[FileKind::MeasuredOrbit];
    const MeasuredOrbit read = ReadMeasuredOrbitFile(m, plane, path);
    // Every fault is one of the file, named with it.
    const auto refuse = [&](std::string_view text) {
        ShowMessage(*this, "FAULT", fmt::format("{}\n{}", text, TextOfPath(path).Text), Icon::Stop);
    };
    switch (read.Fault) {
        case MeasuredOrbitFault::None: break;
        case MeasuredOrbitFault::Io: return ShowFileError(*this, read.Io, path);
        case MeasuredOrbitFault::NotANumber:
            return refuse(
                fmt::format("Invalid numeric format.  Reading {} is not a number.", read.Readings.size() + 1));
        case MeasuredOrbitFault::TooManyReadings: return refuse("Number of data points exceeds number of monitors.");
        case MeasuredOrbitFault::TooFewReadings: return refuse("There are more monitors than orbit readings.");
    }
    SetActionCode(m.State, "IC");
    ShowMessage(*this, "INFORMATION",
                "The measured orbit has been loaded.  To correct, display orbit as a graph.  Removed invalid "
                "readings by editing orbit, Button 10A (horizonmtal) and 10B (vertical) in Gaph Window.",
                Icon::Information);
    EnableStudyMenu();
    tableView().TopRow = 0;
    CMTableClosedOrbits();
}

void TStudyWindow::CMClosedOrbit()
{
    Model& m = model();
    if (!IsResuming()) {
        if (!m.Survey.IsCircularMachine) {
            ShowMessageCode(*this, MessageCode::NotClosedRing);
            return;
        }
        const OrbitChoice choice = AskClosedOrbitEnvironment(*this);
        if (choice == OrbitChoice::Cancelled) return;
        SetActionCode(m.State, "CO");
        if (choice == OrbitChoice::EditKicks) {
            // The kick window's return performs this command again, with the kicks edited meanwhile.
            Perform(Command::EditDipoleKicks);
            return;
        }
        if (PurgeKicksOfOtherKind(m, Result::DipoleKicks)) {
            ShowMessageCode(*this, MessageCode::KicksPurged, "gradient");
        }
    }
    {
        const BusyCursor busy;
        if (ComputeClosedOrbitFromKicks(m) != Status::Ok) {
            // An integer tune has no closed orbit.
            ShowMessageCode(*this, 0);
            return;
        }
        SetLatticeDate(m.Header);
        SetLatticeTime(m.Header);
        m.Orbit.MultiTurnDisplay = false;
        m.Orbit.DisplayTurnCount = 1;
        SetResultValid(m, Result::DipoleKicks);
        SetResultValid(m, Result::ClosedOrbit);
        m.Orbit.LinearOpticsOrbit = true;
    }
    EnableStudyMenu();
    tableView().TopRow = 0;
    CMTableClosedOrbits();
}

void TStudyWindow::CMBetatronModulation()
{
    Model& m = model();
    const bool ring = IsRing();
    if (!IsResuming()) {
        const OrbitChoice choice = AskKickEnvironment(*this, "BETATRON  MODULATION", {});
        if (choice == OrbitChoice::Cancelled) return;
        SetActionCode(m.State, ring ? "CB" : "CN");
        if (choice == OrbitChoice::EditKicks) {
            // The kick window's return performs this command again, with the gradient errors edited meanwhile.
            Perform(Command::EditQuadrupoleKicks);
            return;
        }
        if (PurgeKicksOfOtherKind(m, Result::QuadrupoleKicks)) {
            ShowMessageCode(*this, MessageCode::KicksPurged, "dipole or skew");
        }
    }
    {
        const BusyCursor busy;
        const Status outcome = ComputeBetatronModulation(m, StudyOf(m.State.ModeName));
        SetLatticeDate(m.Header);
        SetLatticeTime(m.Header);
        // A line has its start values whatever its errors; only a ring can lose its periodic solution.
        if (ring && outcome == Status::Unstable) {
            ShowMessage(*this, "NO ACTION!", "Lattice became unstable with gradient errors.", Icon::Information);
            return;
        }
        SetResultValid(m, Result::QuadrupoleKicks);
        SetResultValid(m, Result::BetatronModulation);
    }
    EnableStudyMenu();
    tableView().TopRow = 0;
    CMTableBetatronModulation();
}

}  // namespace kesta::ui
