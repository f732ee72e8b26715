// The eddy currents of a linear ramp in the ring, and their summary.

#include "core/aids/eddy_ring.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/aids/ramp_dialog.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {

void TStudyWindow::CMEddyCurrentsOn()
{
    Model& m = model();
    if (!m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return;
    }
    if (m.Options.EddyCurrentsOn) {
        CMEddyCurrentsOff();
        if (IsClosing()) return;
    }
    switch (CheckEddyCurrentTable(m)) {
        case EddyTableCheck::NoTimeConstants:
            platform::ShowMessage(*this, "NO ACTION!",
                                  "There are no eddy current time constants , although data may exist.  Data can be "
                                  "created/checked and time constants calculated in the Main Window - See HELP.",
                                  platform::Icon::Information);
            return;
        case EddyTableCheck::Inconsistent:
            platform::ShowMessage(*this, "ABORTING",
                                  "The eddy current data is internally inconsistent ,or inconsistent with the present "
                                  "lattice structure.",
                                  platform::Icon::Stop);
            return;
        case EddyTableCheck::Ok: break;
    }
    const std::optional<RampInput> ramp = RunRampDataDialog(*this, m, ramp_);
    if (!ramp) return;
    ramp_ = *ramp;
    EddyOutcome outcome;
    {
        const platform::BusyCursor busy;
        outcome = SwitchEddyCurrentsOn(m, *ramp);
    }
    if (outcome == EddyOutcome::NoRoom) {
        ShowMessageCode(*this, MessageCode::NoSpaceForThinLenses);
        return;
    }
    if (outcome == EddyOutcome::Unstable) {
        platform::ShowMessage(*this, "STOP", "Unstable.  The lattice stays without eddy currents.",
                              platform::Icon::Stop);
        RedrawPanes(false);
        return;
    }
    EnableStudyMenu();
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    CMTableTwiss();
}

void TStudyWindow::CMEddyCurrentsOff()
{
    Model& m = model();
    if (!m.Options.EddyCurrentsOn) return;
    bool stable = false;
    {
        const platform::BusyCursor busy;
        stable = SwitchEddyCurrentsOff(m);
    }
    if (!stable) {
        ShowMessageCode(*this, MessageCode::ReturningToMainWindow, "Unstable.");
        CMBackToMain();
        return;
    }
    EnableStudyMenu();
    m.OffAxis.EquilibriumOrbitCurrent = 1;
    SetActionCode(m.State, "R");
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    m.Header.MachineKind = "circular machine";
    CMTableTwiss();
}

void TStudyWindow::CMEddyCurrentSummary()
{
    ShowEddyCurrentSummary(*this, model());
}

}  // namespace kesta::ui
