/*
 * Computes the scatterer profiles and lets the user tune the partition factor by trial.
 * ChooseEnergyEqualiser first deals with the two cases that need no factor from the user, then
 * repeats computing, showing and asking. All results are kept in model.Scatterer, so the show
 * callback must run after a computation to display the current state.
 */
#include "ui/aids/equaliser_choice.h"

#include "core/aids/scatterer_design.h"
#include "platform/busy_cursor.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using namespace platform;

/// Whether the map asks for no scattering somewhere on an axis.
bool HasZeroThicknessRegion(const ScattererDesign& d)
{
    // The grid is indexed from 1, so index 1 of each dimension is the line tested. Writing !(x >
    // 0) also catches a NaN, which x <= 0 would let pass.
    for (int i = 1; i <= ScattererGridPoints; ++i) {
        if (!(d.ScatterAngleMap[i][1] > 0) || !(d.ScatterAngleMap[1][i] > 0)) return true;
    }
    return false;
}

bool IsUniformLaw(const ScattererDesign& d)
{
    // The constant term a[0] is not tested, as it does not make the law vary.
    const auto& a = d.ScatterPolynomial;
    return a[1] == 0 && a[2] == 0 && a[3] == 0 && a[4] == 0;
}

bool AskDegenerate(Owner owner)
{
    return ShowMessage(owner, "DEGENERATE",
                       "Two different materials are needed for energy compensation.  OK to Continue without energy "
                       "compensation or Quit?",
                       Icon::Question, Buttons::OkCancel) == Answer::Ok;
}

}  // namespace

bool ComputeProfilesAsking(Window& owner, Model& model)
{
    const BusyCursor busy;
    return ComputeScattererProfiles(model, [&owner] { return AskDegenerate(owner); });
}

void ChooseEnergyEqualiser(Window& owner, Model& model, int typed, const std::function<void()>& show)
{
    ScattererDesign& d = model.Scatterer;
    if (HasZeroThicknessRegion(d)) {
        ShowMessage(owner, "INFORMATION",
                    "Main (shaped) scatterer has zero thickness region.  Energy equalisation cannot be applied in "
                    "this case.",
                    Icon::Information);
        // The factor must be cleared before computing, as 0 means no equaliser. The callback
        // agrees without asking, so no question appears here.
        d.PartitionFactor = 0;
        ComputeScattererProfiles(model, [] { return true; });
        show();
        return;
    }
    if (IsUniformLaw(d)) {
        SetUniformScattererProfiles(model);
        show();
        return;
    }
    // Each round computes with the factor stored by the round before, so the dialog opens over
    // matching profiles, and "Finished" leaves the last computed factor in place.
    for (;;) {
        if (!ComputeProfilesAsking(owner, model)) return;
        show();
        Dialog dialog{"OPTIMISE ENERGY EQUALISER",
                      {Edit{101, "Partition factor (0 to 1)  =", AsFixed(d.PartitionFactor, 5), 7, typed},
                       Group{102,
                             "NOTES:",
                             {Note{"- Partition factor = 0 means that no equaliser is present."},
                              Note{"- Partition factor = 1.0 means that no foil is present."},
                              Note{"- Intermediate values vary the balance."},
                              Note{"-  The equaliser should be present across the whole surface.  Missing material "
                                   "means that a negative thickness was needed."}}}},
                      {Button{IdOk, "Try new value", true}, Button{IdCancel, "Finished", true}}};
        const auto partition = AskUntilValid(owner, dialog, [](Input& in) {
            const double f = in.Real("partition", 101);
            in.Require(f >= 0 && f <= 1, {.Caption = "FAULT",
                                          .Text = "Partition number must be between 0 and 1.",
                                          .Field = 101,
                                          .Mark = Icon::Warning});
            return f;
        });
        if (!partition) return;
        d.PartitionFactor = *partition;
    }
}

}  // namespace kesta::ui
