// The design aids of the main window: the magnet estimates and their cost chart, and the coil and vacuum calculators.

#include "base/number_text.h"
#include "core/aids/magnet_design.h"
#include "core/studies/relativistic_data.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/aids/coil_dialog.h"
#include "ui/aids/vacuum_dialog.h"
#include "ui/common/beam_dialogs.h"
#include "ui/common/commands.h"
#include "ui/modes/main/main_window.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

using platform::Dialog;

/// Shows the particle and its energy, which the estimates depend on; false if the user cancels.
bool ConfirmBeam(TMainWindow& window, Model& model)
{
    constexpr int ParticleText = 101, EnergyText = 102, ChangeParticle = 103, ChangeEnergy = 104;
    const BeamParticle& particle = model.Beam.Particle;
    Dialog dialog{
        "CHANGE ?",
        {platform::Static{ParticleText, "Beam particle is:", particle.ParticleName.String()},
         platform::Static{EnergyText, "K.E. per nucleon is [Gev/u]:", FittedNumber(particle.KineticEnergy, 12, 6)},
         platform::Button{ChangeParticle, "Change particle?"},
         platform::Button{ChangeEnergy, "Change Kinetic Energy?"}},
        {platform::Button{platform::IdOk, "Continue", true}, platform::CancelButton}};
    // This button only explains where the particle is changed; the dialog stays open and the model
    // is not touched.
    dialog.OnChange(ChangeParticle, [](Dialog& d) {
        platform::ShowMessage(d, "CHANGE",
                              "To change beam particle: Quit this dialog box and click on \"Select Beam Particle...\" "
                              "in the Options Menu.",
                              platform::Icon::Information);
    });
    dialog.OnChange(ChangeEnergy, [&model, &window](Dialog& d) {
        // The lattice is marked as changed only when the energy dialog reports a change. That
        // change stays in the model even if the user then cancels this dialog.
        if (RunChangeKineticEnergyDialog(d, model)) window.MarkLatticeChanged("BE");
        // The text was filled once, when the dialog was built, so it has to be renewed here to
        // show the energy now in force.
        d.SetText(EnergyText, FittedNumber(model.Beam.Particle.KineticEnergy, 12, 6));
    });
    return dialog.Run(window) == platform::IdOk;
}

}  // namespace

void TMainWindow::CMMagnetDesignAid()
{
    Model& m = model();
    const MissingGaps missing = FindMissingGaps(m.Lattice);
    const auto tell = [this](std::string_view text) {
        platform::ShowMessage(*this, "NO ACTION", text, platform::Icon::Stop);
    };
    // Each kind without data gets a message of its own, so up to three may follow one another;
    // whether the command stops is decided by All() alone.
    if (missing.Dipoles) tell("Lattice file has no data for the dipole magnet (half) gaps.");
    if (missing.Quadrupoles) tell("Lattice file has no data for the inscribed radii of the quadrupoles");
    if (missing.Sextupoles) tell("Lattice has no data for the inscribed radii of the sextupoles.");
    if (missing.All()) return;
    ComputeRelativisticData(m);
    if (!ConfirmBeam(*this, m)) return;
    // Must follow the confirmation, since the user may have changed the energy there. The result
    // is marked valid before its table is asked for.
    ComputeMagnetDesign(m);
    SetResultValid(m, Result::MagnetDesign);
    ShowTable(TableOf(Result::MagnetDesign), "ME", true);
}

void TMainWindow::CMMagnetCostAid()
{
    Model& m = model();
    // Done before the redraw, so that the cost page is painted with the view already reset.
    ResetView(tableView());
    m.State.DisplayKind = DisplayKind::MagnetCostPage;
    RedrawPanes(false);
    SetActionCode(m.State, "MP");
}

void TMainWindow::CMCoilDesignAid()
{
    Model& m = model();
    // Clears the panes behind the calculator; they get a table again at the end, when Perform
    // calls up the lattice elements from their first row.
    m.State.DisplayKind = DisplayKind::Cleared;
    RedrawPanes(false);
    RunCoilDesignDialog(*this);
    SetActionCode(m.State, "CD");
    tableView().TopRow = 0;
    Perform(ui::Command::TableLatticeElements);
}

void TMainWindow::CMVacuumDesignAid()
{
    Model& m = model();
    // The same sequence as for the coil calculator: clear, run the dialog, set the code, then
    // return to the lattice elements at the top row.
    m.State.DisplayKind = DisplayKind::Cleared;
    RedrawPanes(false);
    RunVacuumDesignDialog(*this);
    SetActionCode(m.State, "VD");
    tableView().TopRow = 0;
    Perform(ui::Command::TableLatticeElements);
}

void TMainWindow::CMScattererDesignMode()
{
    Model& m = model();
    // An unset code makes the mode unavailable whatever the access code is. It must be tested
    // first, because the comparison dereferences the optional.
    if (!m.Settings.ScattererCode || m.Settings.AccessCode != *m.Settings.ScattererCode) {
        platform::ShowMessage(*this, "INFO", "Sorry, this routine is not available.", platform::Icon::Information);
        return;
    }
    // Nothing in the state has changed up to here, so a user who stops at the question stays in
    // the main window as it was.
    if (!SaveBeforeDiscard(DiscardReason::Purge)) return;
    SetActionCode(m.State, "X");
    SetMode(m.State, Mode::ScattererDesign);
    SetActionCode(m.State, "DS");
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    // Mode, action code and display kind are all in the model before Close, so that what comes
    // after this window finds them complete.
    m.State.DisplayKind = DisplayKind::ScattererLayout;
    Close();
}

void TMainWindow::CMAnalyticMatchingMode()
{
    Model& m = model();
    // Has to come before the first change of the state, for the same reason as in
    // CMScattererDesignMode.
    if (!SaveBeforeDiscard(DiscardReason::Purge)) return;
    SetActionCode(m.State, "X");
    EnableMainMenu();
    SetMode(m.State, Mode::AnalyticMatching);
    SetActionCode(m.State, "A");
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    m.State.DisplayKind = DisplayKind::AnalyticInputPage;
    Close();
}

}  // namespace kesta::ui
