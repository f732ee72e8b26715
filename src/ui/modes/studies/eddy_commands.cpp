// The eddy currents of a linear ramp in the ring, and their summary.

#include <cmath>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/aids/eddy_ring.h"
#include "platform/busy_cursor.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/aids/ramp_dialog.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {

// Switches the eddy currents of a ramp on and shows the resulting Twiss table. The order is closed
// ring, eddy currents off, consistent data, ramp dialog, calculation; each refusal returns before
// the next step.
void TStudyWindow::CMEddyCurrentsOn()
{
    Model& m = model();
    if (!m.Survey.IsCircularMachine) {
        ShowMessageCode(*this, MessageCode::NotClosedRing);
        return;
    }
    // A new ramp starts from the lattice without eddy currents, so those of an earlier ramp are
    // taken off first. If the user then cancels the ramp dialog, they remain off.
    if (m.Options.EddyCurrentsOn) {
        CMEddyCurrentsOff();
        // Switching off can end in a return to the main window when the lattice is unstable, and
        // then this window must not go on to open a dialog.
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
    // Stored before the calculation, so the next dialog starts from these values even if this
    // attempt fails.
    ramp_ = *ramp;
    // The beam has to be copied before the switch, which may change its energy to that of the
    // ramp. The copy moves into the member only after success, so a failed attempt leaves the
    // member as it was.
    const BeamParticle before = m.Beam.Particle;
    EddyOutcome outcome;
    {
        const platform::BusyCursor busy;
        outcome = SwitchEddyCurrentsOn(m, StudyOf(m.State.ModeName), *ramp);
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
    beamBeforeEddyCurrents_ = before;
    EnableStudyMenu();
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    CMTableTwiss();
}

namespace {

/// The beam keeps the energy of the ramp's calculation time when the eddy currents go off; the user is told when
/// that differs from the energy that the lattice had before they went on.
void TellEnergyKept(const platform::Window& window, const BeamParticle& before, const BeamParticle& now)
{
    // The tolerance is relative: for a momentum of 10 GeV/c per nucleon, a change up to 1e-8
    // passes silently. Because equality counts as unchanged, two zero momenta give no notice
    // either.
    if (std::abs(now.Momentum - before.Momentum) <= 1e-9 * std::abs(before.Momentum)) return;
    platform::ShowMessage(window, "NOTICE",
                          fmt::format("The beam stays at the energy of the ramp: K.E. = {} GeV/nucleon, "
                                      "momentum = {} GeV/c/nucleon.  Before the eddy currents were on it had "
                                      "K.E. = {} GeV/nucleon, momentum = {} GeV/c/nucleon.",
                                      ShownNumber(now.KineticEnergy, 6), ShownNumber(now.Momentum, 6),
                                      ShownNumber(before.KineticEnergy, 6), ShownNumber(before.Momentum, 6)),
                          platform::Icon::Information);
}

}  // namespace

// Takes the eddy currents off and shows the Twiss table, or goes back to the main window if the
// lattice is then unstable. It does nothing if they are already off. It is also called when a new
// ramp is started over an old one.
void TStudyWindow::CMEddyCurrentsOff()
{
    Model& m = model();
    if (!m.Options.EddyCurrentsOn) return;
    bool stable = false;
    {
        const platform::BusyCursor busy;
        stable = SwitchEddyCurrentsOff(m, StudyOf(m.State.ModeName));
    }
    // The notice comes before the stability test, so the user learns of the kept energy even when
    // the window is about to close.
    if (beamBeforeEddyCurrents_) TellEnergyKept(*this, *beamBeforeEddyCurrents_, m.Beam.Particle);
    // Emptied once used, so the same earlier energy is not compared again after a later switch.
    beamBeforeEddyCurrents_.reset();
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
