// The fringe-field models of the optics and their field integral.
#pragma once

#include <optional>

#include "core/model/optics_data.h"
#include "platform/owner.h"

namespace kesta::ui {

struct FringeFieldChoice {
    FringeFieldModel Model = FringeFieldModel::None;
    double Integral = 0.15;  ///< FINT, 0 to 1; unread, and so the one given, for the quadrupole model alone
};

/// "FRINGE FIELD MODELS": both boxes start cleared, and FINT shows once the dipole model is ticked. None if
/// cancelled, in the dialog or in a fault's box.
std::optional<FringeFieldChoice> RunFringeFieldDialog(platform::Owner owner, double integral);

}  // namespace kesta::ui
