/*
 * Lets the user pick the beam particle, define an ion, set the energy per nucleon and confirm both
 * before a study. The dialogs are built from numbered controls; handlers given to OnChange keep
 * the texts in step with a ParticleChoice or with the model's particle, and the answer from Run
 * decides what is kept. The particle dialog works on a copy and writes to the model only on OK.
 * The relativistic data dialog writes to the model at each computation and puts a saved copy back
 * unless OK follows one. Handlers refer to locals of the function that runs the dialog, so these
 * must live until Run returns.
 */
#include "ui/common/beam_dialogs.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/studies/relativistic_data.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"

namespace kesta::ui {
namespace {

using platform::Button;
using platform::Columns;
using platform::Dialog;
using platform::Edit;
using platform::Group;
using platform::IdCancel;
using platform::IdOk;
using platform::List;
using platform::Note;
using platform::Radio;
using platform::Static;

// The controls of the particle list.
enum : int {
    // These numbers tie the controls built in ParticleDialog to ShowChoice and to the handlers in
    // RunSelectParticleDialog. DefineUser1 and DefineUser2 also come back as answers from Run, so
    // they must stay distinct from IdOk and IdCancel.
    ParticleList = 100,
    ChargeUp = 101,
    ChargeDown = 102,
    NeutronUp = 103,
    NeutronDown = 104,
    ChargeText = 105,
    NeutronText = 106,
    NameText = 107,
    MassText = 108,
    NoteText = 109,
    DefineUser1 = 110,
    DefineUser2 = 111,
};

// Items count from 1 and rows from 0, so item n stands in row n - 1. The selected row in
// ParticleDialog and the list's handler both rely on this offset.
std::vector<std::string> ParticleTexts(const ParticleDefinition& user1, const ParticleDefinition& user2)
{
    std::vector<std::string> texts;
    for (int item = 1; item <= ParticleItemCount; ++item) texts.push_back(ParticleListText(item, user1, user2));
    return texts;
}

/// Shows the state of the choice in the dialog's texts.
void ShowChoice(Dialog& dialog, const ParticleChoice& choice)
{
    dialog.SetText(ChargeText, fmt::format("{:4}", choice.ChargeState()));
    dialog.SetText(NeutronText, fmt::format("{:4}", choice.NeutronNumber()));
    dialog.SetText(NameText, choice.Name());
    dialog.SetText(MassText, FittedNumber(choice.RestMass(), 10, 6));
    // A user's item reads "User definable" even when its mass is estimated, because the range is
    // tested first. The empty text in the last case wipes a remark left by the item chosen before.
    const int item = choice.Item();
    dialog.SetText(NoteText, item >= FirstUserItem && item <= LastUserItem ? "User definable"
                             : choice.Estimated()                          ? "(Estimated)"
                                                                           : "");
}

// Builds the controls from the choice as it stands now. The texts for charge, neutrons, name and
// mass start empty, so the caller has to run ShowChoice before the dialog is shown. The names of
// the user's particles are copied into the list here, so a new definition shows only after the
// dialog is built again.
Dialog ParticleDialog(const ParticleChoice& choice)
{
    // The two steppers share their columns, so that their buttons stand one above the other.
    const Columns steppers{{{Static{ChargeText, "Charge state", ""}, Static{NeutronText, "No. of neutrons", ""}},
                            {Button{ChargeUp, "+"}, Button{NeutronUp, "+"}},
                            {Button{ChargeDown, "-"}, Button{NeutronDown, "-"}}}};
    return Dialog{
        "SELECT  BEAM  PARTICLE",
        {Columns{
            {{List{ParticleList, "Particles",
                   ParticleTexts(choice.UserParticle(FirstUserItem), choice.UserParticle(LastUserItem)),
                   choice.Item() - 1, 14, 16}},
             {steppers, Static{NameText, "Selected ion", ""}, Static{MassText, "Equiv. mass in [GeV]", ""},
              Static{NoteText, "", ""},
              Columns{{{Button{DefineUser1, "Define User 1", true}}, {Button{DefineUser2, "Define User 2", true}}}},
              Note{"[Electron binding energies are neglected.]"}}}}}};
}

}  // namespace

ParticleDefinition RunUserIonDialog(platform::Owner owner, const ParticleDefinition& definition)
{
    Dialog dialog{"USER  DEFINITION  OF  ION",
                  {Edit{201, "Name of ion  [14 char. max.]", definition.Name.View(), 14, 14, platform::Holds::Text},
                   Edit{202, "Mass equiv.  [GeV/c]",
                        platform::NumberText{Fixed(definition.RestMass, 10, 7), definition.RestMass}, 14},
                   Edit{203, "Charge state [e.g.+4,-1]", fmt::format("{:4}", definition.ChargeState), 14},
                   Edit{204, "Number of neutrons ", fmt::format("{:4}", definition.NeutronNumber), 14}}};
    // Mass must be above 0, charge may have either sign but not be 0, and 0 neutrons is accepted.
    // A mass of 0.938 with charge +1 and no neutrons passes, while the same mass with charge 0 is
    // refused.
    const auto entered = AskUntilValid(owner, dialog, [](Input& in) {
        const double mass = in.Real("", 202);
        const int charge = in.Integer("", 203);
        const int neutrons = in.Integer("", 204);
        in.RequirePositive("Mass", mass);
        in.RequireNonZero("Charge", charge);
        in.RequireNonNegative("Neutron", neutrons);
        return ParticleDefinition{in.Text(201), mass, charge, neutrons};
    });
    return entered.value_or(definition);
}

// Keeps one choice across several dialogs: a Define button ends the dialog, the definition is
// asked for, and the loop opens a new dialog from the updated choice. The model is touched only
// after OK, so leaving in another way needs no undoing.
bool RunSelectParticleDialog(platform::Owner owner, Model& model)
{
    // The user's particles last for this choice only.
    ParticleChoice choice{model.Beam.Particle, DefaultUserParticle(FirstUserItem), DefaultUserParticle(LastUserItem)};
    for (;;) {
        Dialog dialog = ParticleDialog(choice);
        ShowChoice(dialog, choice);
        dialog.Focus(ParticleList);
        dialog.OnChange(ParticleList, [&](Dialog& d) {
            // Row -1 would otherwise become item 0, which lies below the first item.
            if (d.Row(ParticleList) < 0) return;
            choice.SelectItem(d.Row(ParticleList) + 1);
            ShowChoice(d, choice);
        });
        // Connects one stepper button to one method of the choice. The action is captured by value
        // because it is a parameter that ends when this helper returns, whereas the choice lives
        // on in the enclosing function until Run is over.
        const auto step = [&](int id, void (ParticleChoice::*action)()) {
            dialog.OnChange(id, [&choice, action](Dialog& d) {
                (choice.*action)();
                ShowChoice(d, choice);
            });
        };
        step(ChargeUp, &ParticleChoice::ChargeUp);
        step(ChargeDown, &ParticleChoice::ChargeDown);
        step(NeutronUp, &ParticleChoice::NeutronUp);
        step(NeutronDown, &ParticleChoice::NeutronDown);

        const int answer = dialog.Run(owner);
        if (answer == DefineUser1 || answer == DefineUser2) {
            const int item = answer == DefineUser1 ? FirstUserItem : LastUserItem;
            const ParticleDefinition defined = RunUserIonDialog(owner, choice.UserParticle(item));
            // The user's particles enter a choice through its constructor, so it is built anew
            // with the defined one replaced and the other carried over. After DefineUser2, for
            // example, the first keeps its old definition and the last becomes the new one. The
            // right-hand side is complete before the assignment, so it can still read the old
            // choice.
            choice =
                ParticleChoice{BeamParticle{}, item == FirstUserItem ? defined : choice.UserParticle(FirstUserItem),
                               item == LastUserItem ? defined : choice.UserParticle(LastUserItem)};
            // Replaces the blank BeamParticle given above with the user's item. This also happens
            // when the definition was cancelled; the item is then selected with its former values.
            choice.SelectItem(item);
            continue;
        }
        if (answer != IdOk) return false;
        choice.ApplyTo(model.Beam.Particle);
        // Must follow ApplyTo, since the derived values depend on the particle just written.
        ComputeRelativisticData(model);
        return true;
    }
}

// The model changes in one place, the SetBeamEnergy call after a valid entry, so a cancelled
// dialog has nothing to restore.
bool RunChangeKineticEnergyDialog(platform::Owner owner, Model& model)
{
    BeamParticle& particle = model.Beam.Particle;
    Dialog dialog{"CHANGE K.E. AND MOMENTUM",
                  {Group{103,
                         "Enter the average value per nucleon for the:",
                         {Radio{101, "Kinetic energy [GeV/u]", true}, Radio{102, "Momentum [GeV/c/u]"}}},
                   Edit{104, "Value", platform::AsFixed(particle.KineticEnergy, 8), 15, 14}},
                  {Button{IdOk, "Update current values", true}, Button{IdCancel, "Reset original values", true}}};
    dialog.Focus(104);
    // Switching between energy and momentum replaces whatever was typed with the model's present
    // value of that kind, so a number is not carried over to the wrong quantity.
    dialog.OnChange(101, [&](Dialog& d) {
        d.SetNumber(104, platform::AsFixed(particle.KineticEnergy, 8));
        d.Focus(104);
    });
    dialog.OnChange(102, [&](Dialog& d) {
        d.SetNumber(104, platform::AsFixed(particle.Momentum, 8));
        d.Focus(104);
    });
    const auto entered = AskUntilValid(owner, dialog, [](Input& in) {
        const double value = in.Real("KE/p", 104);
        in.RequirePositive("KE/p", value);
        // The radio button decides what the number means: 0.5 is a kinetic energy in GeV/u while
        // 101 is checked, and otherwise a momentum in GeV/c/u.
        return std::pair{in.Checked(101) ? EnergyFrom::KineticEnergy : EnergyFrom::Momentum, value};
    });
    if (!entered) return false;
    SetBeamEnergy(model, entered->first, entered->second);
    return true;
}

// Each pass of the loop runs one dialog, and only a change of particle leads to another pass, so
// that the name, the energy and the saved copy are taken from the new particle. The flag
// `computed` tells whether the results shown belong to the number in the field; OK is accepted
// only while it is set.
bool RunRelativisticDataDialog(platform::Owner owner, Model& model)
{
    enum : int { ChangeParticle = 100, Value = 104, Compute = 115, TimeValue = 114 };
    // Same order as the array `shown` in the Compute handler, which fills these controls by index.
    // The time stands apart because it is scaled and written with fewer decimals.
    constexpr int Results[] = {106, 107, 108, 109, 110, 111};
    for (;;) {
        ComputeRelativisticData(model);
        // Copied after the computation above, so a reset brings back derived values that match the
        // energy. It is taken anew on each pass, so a reset returns to the particle chosen last.
        const BeamParticle saved = model.Beam.Particle;
        BeamParticle& particle = model.Beam.Particle;
        // Only the label depends on this; the number shown is RevolutionTime in both cases. Ring
        // mode alone is not enough, the surveyed machine must be circular too.
        const bool revolution = model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
        const std::string time = revolution ? "Revolution time [1E-6 s]" : "Transit time [1E-6 s]";

        Dialog dialog{"RELATIVISTIC  DATA",
                      {Columns{{{Static{101, "Beam particle", particle.ParticleName.String()}},
                                {Button{ChangeParticle, "Change beam particle ?", true}}}},
                       Group{105,
                             "Enter the average value per nucleon for the:",
                             {Radio{102, "Kinetic energy [GeV/u]", true}, Radio{103, "Momentum [GeV/c/u]"}}},
                       Columns{{{Edit{Value, "Value", platform::AsFixed(particle.KineticEnergy, 8), 15, 14}},
                                {Button{Compute, "(Re) Compute"}}}},
                       Group{116,
                             "Results",
                             {Static{106, "Average K.E.  [GeV/u]", "empty"},
                              Static{107, "Average momentum [GeV/c/u]", "empty"}, Static{108, "Beta = v/c", "empty"},
                              Static{109, "Gamma = m/m0", "empty"}, Static{110, "Beta*Gamma", "empty"},
                              Static{111, "Magnetic rigidity [Tm]", "empty"}, Static{TimeValue, time, "empty"}}}},
                      {Button{IdOk, "Update current values", true}, Button{IdCancel, "Reset original values", true}}};

        bool computed = false;
        // An edited number no longer matches the results, so they are blanked and OK counts as not
        // computed until Compute runs again.
        const auto clearResults = [&](Dialog& d) {
            for (const int id : Results) d.SetText(id, "empty");
            d.SetText(TimeValue, "empty");
            computed = false;
        };
        dialog.Focus(Value);
        dialog.OnChange(102, [&](Dialog& d) {
            d.SetNumber(Value, platform::AsFixed(particle.KineticEnergy, 8));
            d.Focus(Value);
        });
        dialog.OnChange(103, [&](Dialog& d) {
            d.SetNumber(Value, platform::AsFixed(particle.Momentum, 8));
            d.Focus(Value);
        });
        dialog.OnChange(Value, clearResults);
        dialog.OnChange(Compute, [&](Dialog& d) {
            // No value means that the field could not be read; a value of 0 or below was read but
            // is refused. The message follows from that, and both cases return before the model is
            // changed.
            const std::optional<double> value = d.Real(Value);
            if (!value || *value <= 0) {
                ShowMessageCode(d, value ? MessageCode::MustBePositive : MessageCode::CannotDecipher,
                                value ? "Input" : "input");
                d.Focus(Value);
                return;
            }
            // Writes to the model at once. As `particle` refers to the model's own particle, the
            // values gathered next are already the new ones.
            SetBeamEnergy(model, d.Checked(102) ? EnergyFrom::KineticEnergy : EnergyFrom::Momentum, *value);
            const double shown[] = {particle.KineticEnergy,
                                    particle.Momentum,
                                    particle.RelativisticBeta,
                                    particle.RelativisticGamma,
                                    particle.RelativisticBeta * particle.RelativisticGamma,
                                    particle.MagneticRigidity};
            // The bound 6 is the length of both Results and `shown`; a further value needs all
            // three changed together.
            for (int k = 0; k < 6; ++k) d.SetText(Results[k], FittedNumber(shown[k], 14, 8));
            // Seconds become microseconds to suit the label, so 2.5e-6 is shown as 2.5.
            d.SetText(TimeValue, FittedNumber(particle.RevolutionTime * 1e6, 14, 6));
            computed = true;
        });

        const int answer = dialog.Run(owner);
        if (answer == ChangeParticle) {
            // The result can be ignored, because the next pass reads the model again whether or
            // not a particle was chosen.
            RunSelectParticleDialog(owner, model);
            continue;
        }
        if (answer == IdOk && computed) return true;
        if (answer == IdOk) {
            platform::ShowMessage(owner, "ERROR", "The original data will be reset.", platform::Icon::Stop);
        }
        // Reached by Cancel and by OK without a current computation. An earlier Compute may
        // already have changed the model, even if a later edit cleared `computed`, so the copy is
        // put back in both cases.
        RestoreBeamParticle(model, saved);
        return false;
    }
}

bool RunScatteringBeamDialog(platform::Owner owner, Model& model, bool coupled)
{
    // Brings the derived values up to date before the energy and momentum are turned into text
    // below.
    ComputeRelativisticData(model);
    const BeamParticle& particle = model.Beam.Particle;
    std::vector<platform::Control> notes;
    if (coupled) {
        notes = {Note{"- There are scatterers and coupling units in the lattice."},
                 Note{"- The lattice will analysed using the sigma matrix formalism."}};
    } else {
        notes = {Note{"- There are scatterers in the lattice."},
                 Note{"- The Twiss functions can be used for envelope calculations with the scattered emittance, but "
                      "not for tracking."}};
    }
    notes.push_back(Note{"- Check particle and beam energy/momentum are correct."});
    notes.push_back(Note{"- Routine will not accept electrons, H minus or H2 plus."});
    notes.push_back(Static{101, "Beam particle", particle.ParticleName.String()});
    notes.push_back(Static{103, "Kinetic energy [GeV/u]", FittedNumber(particle.KineticEnergy, 12, 7)});
    notes.push_back(Static{104, "Momentum [GeV/c/u]", FittedNumber(particle.Momentum, 12, 7)});
    notes.push_back(Columns{{{Button{102, "Change beam particle?"}}, {Button{105, "Change KE/momentum ?"}}}});
    Dialog dialog{coupled ? "BEAM  PARAMETERS  SCATTERING  AND  COUPLING" : "BEAM  PARAMETERS  FOR  SCATTERING",
                  std::move(notes),
                  {Button{IdOk, "Continue", true}, Button{IdCancel, "Cancel", true}}};
    // The buttons 102 and 105 and the texts 103 and 104 above carry the numbers this call expects.
    // An energy taken through 105 goes straight into the model and stays there even if this dialog
    // is then cancelled.
    ConnectBeamParticleButtons(dialog, model);
    return dialog.Run(owner) == IdOk;
}

// The second handler keeps a reference to the model, so the model must outlive the dialog's run.
void ConnectBeamParticleButtons(Dialog& dialog, Model& model)
{
    dialog.OnChange(102, [](Dialog& d) {
        platform::ShowMessage(d, "CHANGE",
                              "To change beam particle: Quit this dialog box and click on \"Select Beam Particle...\" "
                              "in the Options Menu.",
                              platform::Icon::Information);
    });
    dialog.OnChange(105, [&model](Dialog& d) {
        // Needs no test of the result: after a cancel the model is unchanged and the same numbers
        // are written again.
        RunChangeKineticEnergyDialog(d, model);
        d.SetText(103, FittedNumber(model.Beam.Particle.KineticEnergy, 12, 7));
        d.SetText(104, FittedNumber(model.Beam.Particle.Momentum, 12, 7));
    });
}

}  // namespace kesta::ui
