/*
 * Asks which fringe-field models to apply and, unless the quadrupole model alone is ticked, reads
 * a field integral from 0 to 1 with them. The answer goes back as one value and nothing is stored
 * here.
 */
#include "ui/modes/main/fringe_field_dialog.h"

#include "ui/common/input.h"

namespace kesta::ui {

using namespace platform;

std::optional<FringeFieldChoice> RunFringeFieldDialog(Owner owner, double integral)
{
    enum { DipoleBox = 101, QuadrupoleBox = 102, Integral = 103 };
    Dialog dialog{"FRINGE FIELD MODELS",
                  {Check{DipoleBox, "Apply dipole fringe-field model"},
                   Check{QuadrupoleBox, "Apply quadrupole fringe-field model"},
                   Edit{Integral, "Edit FINT ? (dflt 0.15)", AsFixed(integral, 4), 7}}};
    // FINT belongs to the dipole model.
    dialog.Hide(Integral);
    dialog.OnChange(DipoleBox, [](Dialog& d) {
        d.Show(Integral, d.Checked(DipoleBox));
        if (d.Checked(DipoleBox)) d.Focus(Integral);
    });

    return AskUntilValid(owner, dialog, [&](Input& in) {
        // The ticks form a bit mask, dipole adding 1 and quadrupole 2: both ticked give 3, neither
        // gives 0. The values of the enum must keep to this.
        const auto model =
            static_cast<FringeFieldModel>((in.Checked(DipoleBox) ? 1 : 0) + (in.Checked(QuadrupoleBox) ? 2 : 0));
        // The integral is hidden in this case, so an unusable entry left in it must not hold up
        // OK.
        if (model == FringeFieldModel::Quadrupole) return FringeFieldChoice{model, integral};
        const double fint = in.Real("FINT", Integral);
        in.Require(fint >= 0 && fint <= 1,
                   {.Caption = "FAULT",
                    .Text = "The FINT parameter must be in the range 0 to 1.  A good choice is the linear field "
                            "fall-off, for which FINT= 0.15.",
                    .Field = Integral});
        return FringeFieldChoice{model, fint};
    });
}

}  // namespace kesta::ui
