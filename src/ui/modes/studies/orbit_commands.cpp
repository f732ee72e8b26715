// The closed-orbit commands of the ring window.
#include "core/model/kicks.h"
#include "core/orbits/closed_orbit.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

enum ClosedOrbitIds { ExistingKicks = 101, NewKicks = 102, Environment = 103, Notes = 104 };

enum class OrbitChoice { Cancelled, ExistingKicks, EditKicks };

/// "CLOSED  ORBIT": calculate with the kicks in memory, or edit or prepare them first.
OrbitChoice AskClosedOrbitEnvironment(Owner owner)
{
    Dialog dialog{"Dialog_26",
                  "CLOSED  ORBIT",
                  {Group{Environment,
                         "CHOOSE ENVIRONMENT:",
                         {Radio{ExistingKicks, "Calculate with existing kicks", true},
                          Radio{NewKicks, "Edit or prepare new kick data ..."}}},
                   Group{Notes,
                         "NOTES:",
                         {Note{"- Beam envelopes can be calculated after tracking has finished."},
                          Note{"- Closed orbits are calculated with linear optics."},
                          Note{"- To include non-linearities used the \"Distorted Orbit\" routine."}}}}};
    if (dialog.Run(owner) != IdOk) return OrbitChoice::Cancelled;
    return dialog.ChosenRadio(Environment) == NewKicks ? OrbitChoice::EditKicks : OrbitChoice::ExistingKicks;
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
    m.View.TopRow = 0;
    CMTableClosedOrbits();
}

}  // namespace kesta::ui
