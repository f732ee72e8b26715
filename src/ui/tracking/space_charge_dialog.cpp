/*
 * Sets up tracking with space charge and turns the entered beam current into the current of one
 * macro-particle. The step figure of merit is worked out first from the lattice and Twiss values
 * and prefilled in the dialog, whose buttons act on the model while it is open. After OK the
 * entries are checked in turn; a wrong one brings a message, and Retry shows the dialog again.
 * Good entries store the current in the model.
 */
#include "ui/tracking/space_charge_dialog.h"

#include <cmath>

#include "base/number_text.h"
#include "platform/dialog.h"
#include "ui/common/beam_dialogs.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"

namespace kesta::ui {

double StepFigureOfMerit(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    const Twiss& t = model.Twiss;
    double largest = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const double length = lattice.UnitLength[k];
        // Written this way round, the test also skips a NaN length, along with zero and negative
        // ones.
        if (!(length > 0)) continue;
        // A unit of length 0.5 with alpha 0 and beta 4 gives 0.5 · √(1/4) = 0.25, the value that
        // the dialog asks the user to get below.
        const double fx = length * std::sqrt((1 + t.AlphaX[k] * t.AlphaX[k]) / t.BetaX[k]);
        const double fz = length * std::sqrt((1 + t.AlphaZ[k] * t.AlphaZ[k]) / t.BetaZ[k]);
        largest = std::max({largest, fx, fz});
    }
    return largest;
}

std::optional<double> RunSpaceChargeTrackingDialog(platform::Owner owner, Model& model,
                                                   const SpaceChargeTrackingHelp& help)
{
    using platform::AsFixed;
    using platform::AsInteger;
    using platform::Button;
    using platform::Edit;
    using platform::Note;
    using platform::Static;
    const double figure = StepFigureOfMerit(model);
    // Each pass builds the dialog anew, so after Retry the current field shows the model's value
    // and the beamlets start at 1 again, whatever was typed.
    for (;;) {
        const BeamParticle& particle = model.Beam.Particle;
        Dialog dialog{
            "TRACKING WITH INCOHERENT SPACE CHARGE",
            {platform::Group{90,
                             "BEAM PARTICLE PARAMETERS:",
                             {Static{101, "Current beam particle is a", std::string(particle.ParticleName.View())},
                              Static{103, "Av. K.E./nucleon [GeV/u] =", FittedNumber(particle.KineticEnergy, 12, 7)},
                              Static{104, "Av. momentum/nucleon [GeV/c/u] =", FittedNumber(particle.Momentum, 12, 7)},
                              Button{102, "Change beam particle?"}, Button{105, "Change KE/momentum ?"}}},
             platform::Group{
                 91,
                 "CALIBRATION OF A MACRO-PARTICLE:",
                 {Edit{106, "Beam current (if bunched, use peak )  [A]=", AsFixed(model.Beam.BeamCurrent, 7), 12, 12},
                  Button{128, "Aid -  Converts # particles > [A]"},
                  Edit{107, "No. of beamlets of 100 macro-particles equivalent to current declared above.",
                       AsInteger(1), 5, 5, platform::Holds::WholeNumber},
                  Note{"The final beam current is calculated from this calibration."}}},
             platform::Group{
                 92,
                 "LATTICE SUB-DIVISION:",
                 {Edit{108, "Figure of merit for step size", AsFixed(figure, 4), 8, 8}, Button{109, "SUB-DIVIDE ?"},
                  Note{"If needed - Edit figure of merit and click button"}, Note{"TRY TO REDUCE VALUE BELOW 0.25"},
                  Note{"- Accuracy depends critically on element (step) size, but unnecessary "
                       "sub-division costs too much time."},
                  Note{"- The automatic subdivision of the lattice grades the step size to the rate of "
                       "parameter change."},
                  Note{"- However, the division is based on the normal lattice and in extreme cases it "
                       "may be necessary to do this manually.  See Help"}}},
             Note{"[Self-space-charge, electric and magnetic forces are included.  Images forces are NOT included]"}}};
        ConnectBeamParticleButtons(dialog, model);
        // The aid is handed the dialog as owner and answers nothing, so its result reaches field
        // 106 through the model's BeamCurrent, read back here.
        dialog.OnChange(128, [&](Dialog& d) {
            if (help.CurrentAid) help.CurrentAid(d);
            d.SetNumber(106, AsFixed(model.Beam.BeamCurrent, 7));
        });
        dialog.OnChange(109, [&](Dialog& d) {
            const std::optional<double> target = d.Real(108);
            if (!target) {
                ShowMessageCode(d, MessageCode::CannotDecipher, "fig of merit");
                return;
            }
            // A target of 0 is ignored, and a negative one counts by its size: -0.2 asks for 0.2.
            // The figure reached then replaces the target in the field, ready for another go.
            if (*target == 0 || !help.Subdivide) return;
            d.SetNumber(108, AsFixed(help.Subdivide(d, std::abs(*target)), 4));
            d.Focus(108);
        });
        // Leaving without OK undoes nothing that the buttons have already done to the model.
        if (dialog.Run(owner) != platform::IdOk) return std::nullopt;
        const std::optional<double> current = dialog.Real(106);
        const std::optional<int> beamlets = dialog.Integer(107);
        platform::Answer answer = platform::Answer::Ok;
        if (!current) {
            answer = ShowMessageCode(owner, MessageCode::CannotDecipher, "current");
        } else if (*current < 0) {
            answer = ShowMessageCode(owner, 502, "Current");
            // Giving up on a negative current leaves the model with none; Retry leaves the stored
            // current as it was.
            if (answer != platform::Answer::Retry) model.Beam.BeamCurrent = 0;
        } else if (!beamlets) {
            answer = ShowMessageCode(owner, MessageCode::CannotDecipher, "# of beamlets");
        } else if (*beamlets <= 0) {
            // Zero must be stopped here, as the number of beamlets is a divisor below.
            answer = ShowMessageCode(owner, 501, "# of beamlets");
        } else {
            model.Beam.BeamCurrent = *current;
            // With beamlets of 100 macro-particles, 2 A on 4 beamlets gives 2 / 400 = 0.005 A
            // each.
            return *current / (BeamletSize * *beamlets);
        }
        if (answer != platform::Answer::Retry) return std::nullopt;
    }
}

}  // namespace kesta::ui
