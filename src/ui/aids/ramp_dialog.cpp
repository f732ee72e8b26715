/*
 * Asks for the levels and times of a linear ramp, and lists the magnets that have eddy-current
 * data. The ramp dialog checks what was typed, converts the levels to momenta where needed and
 * returns them in a RampInput, leaving the model as it was. The list is built from the validity
 * flags of the eddy-current table and is for display alone.
 */
#include "ui/aids/ramp_dialog.h"

#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using platform::AsFixed;
using platform::Check;
using platform::Edit;
using platform::Group;
using platform::Note;
using platform::Radio;
using platform::Static;

constexpr int MomentumButton = 103, EnergyButton = 104, InjectionEdit = 105, ExtractionEdit = 106, DurationEdit = 107,
              TimeEdit = 108, UpButton = 109, DownButton = 110, AlignBox = 112;

/// The momentum per nucleon of the beam's particle at a kinetic energy per nucleon.
double MomentumAt(const Model& model, double kineticEnergy)
{
    // The work is done on a copy, so the model's beam keeps its own energy. The energy has to be
    // set before the call, which derives the momentum from it.
    BeamParticle particle = model.Beam.Particle;
    particle.KineticEnergy = kineticEnergy;
    ComputeRelativisticData(particle, EnergyFrom::KineticEnergy, model.Lattice.TotalLength());
    return particle.Momentum;
}

}  // namespace

std::optional<RampInput> RunRampDataDialog(platform::Owner owner, const Model& model, const RampInput& last)
{
    // Momentum is preselected and the levels returned are momenta, so a result passed in again as
    // `last` appears in the unit that the button names.
    Dialog dialog{
        "RAMP  DATA",
        {Static{101, "Current beam particle is a", model.Beam.Particle.ParticleName.String()},
         Group{102,
               "Select type of data:",
               {Radio{MomentumButton, "Momentum [GeV/c/nucleon]", true},
                Radio{EnergyButton, "Kinetic energy [GeV/nucleon]"}}},
         Group{111,
               "Ramp levels:",
               {Edit{InjectionEdit, "Bottom of ramp/Injection", AsFixed(last.InjectionLevel, 6), 9},
                Edit{ExtractionEdit, "Top of ramp/Extraction", AsFixed(last.ExtractionLevel, 6), 9}}},
         Group{113,
               "Ramp:",
               {Edit{DurationEdit, "Ramp duration [s]", AsFixed(last.RampDuration, 6), 9},
                Edit{TimeEdit, "Time after start for calculation [s]", AsFixed(last.CalculationTime, 6), 9}}},
         Group{114, "", {Radio{UpButton, "Ramp Up", true}, Radio{DownButton, "Ramp Down"}}},
         Check{AlignBox, "Suppress dipole and quad. errors by aligning ramps"},
         Note{"To change beam particle, press 'Cancel', select 'Choose beam particle...' in the Options Menu and "
              "then restart."},
         Note{"NOTE: A linear ramp is assumed."}}};
    return AskUntilValid(owner, dialog, [&model](Input& in) {
        RampInput ramp;
        const auto [injection, extraction] = in.Reals("injection/extraction", InjectionEdit, ExtractionEdit);
        const auto [duration, time] = in.Reals("ramp/start time", DurationEdit, TimeEdit);
        in.RequirePositive("Injection level", injection);
        in.RequirePositive("Extraction level", extraction);
        // The level at the calculation time divides by the duration, and no field error is defined off the ramp.
        in.RequirePositive("Ramp duration", duration);
        // Both ends of the ramp are allowed: with a duration of 2 s, the times 0 and 2 pass and
        // 2.1 is refused.
        in.Require(time >= 0 && time <= duration,
                   {.Caption = "FAULT",
                    .Text = "The time for the calculation must lie within the duration of the ramp i.e. 0 <= T <= "
                            "T_ramp.",
                    .Field = TimeEdit});
        // One button settles how both levels are read, so they cannot be mixed. The checks above
        // apply to the numbers as typed, before the conversion.
        const bool energies = in.Checked(EnergyButton);
        ramp.InjectionLevel = energies ? MomentumAt(model, injection) : injection;
        ramp.ExtractionLevel = energies ? MomentumAt(model, extraction) : extraction;
        ramp.RampDuration = duration;
        ramp.CalculationTime = time;
        ramp.RampUp = in.Checked(UpButton);
        ramp.AlignRamps = in.Checked(AlignBox);
        return ramp;
    });
}

void ShowEddyCurrentSummary(platform::Owner owner, const Model& model)
{
    std::vector<std::string> items;
    for (const EddyCurrentRecord& entry : model.Tables.EddyCurrentTable) {
        // One valid part is enough for a unit to be listed; the item then says which part is
        // absent.
        if (!entry.PipeDataValid && !entry.YokeDataValid) continue;
        // Each step of the item is cut to 30 characters, as the list has always shown it.
        const auto cut = [](std::string text) { return text.substr(0, 30); };
        // A unit named QF1 with pipe data alone becomes "QF1_pipe_no yoke_". The text only grows
        // at its end, so cutting at each step gives the same as one cut at the end, and a long
        // name loses the yoke part first.
        std::string item = cut(std::string{entry.UnitName.View()} + "_");
        item = cut(item + (entry.PipeDataValid ? "pipe_" : "no pipe_"));
        item = cut(item + (entry.YokeDataValid ? "yoke" : "no yoke_"));
        items.push_back(item);
    }
    Dialog dialog{"EDDY CURRENT SUMMARY",
                  {Note{"Units with valid data for pipe or yoke"}, platform::List{101, "", items, -1, 10, 32},
                   Note{"Data can be created in the Main Window"}, Note{"See Help"}},
                  {platform::Button{102, "Close", true}}};
    // The dialog has nothing to return, so the button that closed it is not looked at.
    dialog.Run(owner);
}

}  // namespace kesta::ui
