/*
 * Refuses lattices the calculation cannot take, then runs a dialog around the beam particle held
 * in the model. Two of its buttons change that particle or its energy in the model itself, and a
 * third calculates on request. Results are blanked whenever the particle is shown again, so that
 * old figures do not stand beside a new particle or energy.
 */
#include "ui/modes/studies/radiation_dialog.h"

#include "base/number_text.h"
#include "core/studies/synchrotron_radiation.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/beam_dialogs.h"
#include "ui/common/messages.h"

namespace kesta::ui {
namespace {

using namespace platform;

// Padded to 12 characters, the width the numbers are fitted to, so a blank field is as wide as a
// filled one.
constexpr const char* Empty = "   Empty    ";
// Ids of the result fields. They must stay contiguous, because the fields are blanked and partly
// filled by counting up from the first.
constexpr int FirstResult = 104, LastResult = 118;

// Also blanks the results, since they were calculated for the particle or energy shown before.
void ShowParticle(Dialog& dialog, const BeamParticle& particle)
{
    dialog.SetText(101, particle.ParticleName.String());
    dialog.SetText(102, FittedNumber(particle.KineticEnergy, 12, 7));
    dialog.SetText(103, FittedNumber(particle.Momentum, 12, 7));
    for (int id = FirstResult; id <= LastResult; ++id) dialog.SetText(id, Empty);
}

void ShowResults(Dialog& dialog, const RadiationIntegrals& i, const RadiationData& data)
{
    // The order must follow the field ids: I1 goes to 104, Jx at index 5 to 109 and Ts at index 10
    // to 114. The four fields after these are set one by one.
    const double values[] = {i.I1, i.I2, i.I3, i.I4, i.I5, data.Jx, data.Jz, data.Js, data.Tx, data.Tz, data.Ts};
    // In the field's 12 characters: the long damping times of protons with fewer decimals, or in scientific notation.
    for (int k = 0; k < std::ssize(values); ++k) dialog.SetText(FirstResult + k, FittedNumber(values[k], 12, 6));
    dialog.SetText(115, FittedNumber(data.EnergyLoss, 12, 8));
    dialog.SetText(116, FittedNumber(data.DampingConstant, 12, 6));
    // The energy spread is optional; without a value the field says so in a text of the same 12
    // characters.
    dialog.SetText(117, data.EnergySpread ? FittedNumber(*data.EnergySpread, 12, 6) : "  undamped  ");
    dialog.SetText(118, FittedNumber(data.Emittance, 12, 6));
}

void RunSynchrotronRadiationDialog(Owner owner, Model& model)
{
    // Done before the particle is first shown, so the dialog opens with the replacement if there
    // was one. No message tells of it here, unlike after a change of particle.
    ReplaceUnsupportedRadiator(model);
    const auto result = [](int id, const char* label) { return Static{id, label, Empty}; };
    Dialog dialog{
        "SYNCHROTRON RADIATION DATA",
        {Static{101, "Current beam particle is a", ""}, Static{102, "Kinetic energy per particle [GeV] =", ""},
         Static{103, "Momentum per particle [GeV/c] =", ""},
         Columns{{{Button{100, "Change particle ?"}},
                  {Button{200, "Change KE/momentum ?"}},
                  {Button{300, "(Re-) Calculate"}}}},
         Group{
             400,
             "SR data:",
             {Columns{
                 {{Group{401,
                         "SR integrals:",
                         {result(104, "I1[m] ="), result(105, "I2[m-1] ="), result(106, "I3[m-2] ="),
                          result(107, "I4[m-2] ="), result(108, "I5[m-1] =")}},
                   Group{402, "Partition numbers:", {result(109, "Jx ="), result(110, "Jz ="), result(111, "Js =")}}},
                  {Group{
                       403, "Damping constants [s] :", {result(112, "Tx ="), result(113, "Tz ="), result(114, "Ts =")}},
                   Group{404,
                         "Other parameters:",
                         {result(115, "Energy loss/particle/turn           [keV]"),
                          result(116, "Lattice damping constant, D~"),
                          result(117, "Sigma-E/E                                      [o/oo]  "),
                          result(118, "Equilibrium emittance [Pi mm mrad]")}}}}}}}},
        {OkButton}};
    ShowParticle(dialog, model.Beam.Particle);
    dialog.OnChange(100, [&model](Dialog& d) {
        RunSelectParticleDialog(d, model);
        // The selection may have left an unsupported particle in the model, so the check is
        // repeated before the fields are refreshed.
        if (ReplaceUnsupportedRadiator(model)) {
            ShowMessage(d, "SETTING DEFAULT",
                        "Sorry, only electrons (default), protons and muons are accepted by the synchrotron radiation "
                        "routine.",
                        Icon::Stop);
        }
        // The new particle's momentum too, not the old one's.
        ShowParticle(d, model.Beam.Particle);
    });
    dialog.OnChange(200, [&model](Dialog& d) {
        RunChangeKineticEnergyDialog(d, model);
        // Runs whatever came of the energy dialog, so the results are blanked even if the energy
        // was left as it was.
        ShowParticle(d, model.Beam.Particle);
    });
    dialog.OnChange(300, [&model](Dialog& d) {
        // Each press starts again from the model: first the integrals of the lattice, then the
        // data that follow from them and the current particle.
        const RadiationIntegrals integrals = ComputeRadiationIntegrals(model);
        ShowResults(d, integrals, ComputeRadiationData(integrals, model.Beam.Particle));
    });
    dialog.Run(owner);
}

}  // namespace

void RunSynchrotronRadiationCommand(Owner owner, Model& model)
{
    if (!model.Survey.IsCircularMachine) {
        ShowMessageCode(owner, MessageCode::NotClosedRing);
        return;
    }
    bool horizontal = false, vertical = false;
    // Units are numbered from 1 to UnitCount inclusive. One nonzero angle, of either sign, is
    // enough to set a flag.
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        horizontal = horizontal || model.Lattice.BendAngleH[k] != 0;
        vertical = vertical || model.Lattice.BendAngleV[k] != 0;
    }
    if (!horizontal) {
        ShowMessage(owner, "STOP", "There are no horizontal bends. Routine can only calculate horizontal rings.",
                    Icon::Stop);
        return;
    }
    // The question is put only if a vertical bend was found; any answer but OK ends the command.
    if (vertical && ShowMessage(owner, "PROBLEM",
                                "There is a vertical bend in the lattice.  The routine ignores vertical bends.  "
                                "Continue anyway?",
                                Icon::Question, Buttons::OkCancel) != Answer::Ok) {
        return;
    }
    RunSynchrotronRadiationDialog(owner, model);
    // Set once the dialog has closed, so a command that ends at one of the checks above leaves the
    // previous action code in place.
    SetActionCode(model.State, "SS");
}

}  // namespace kesta::ui
