// The coefficients of the linear coupling resonances with the dispersion that coupling adds, the driving terms of a
// resonance up to the fifth order, as the last coupling commands left them, and the separatrices of a resonance.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeDifferenceCoupling(const Model& model);
TableKind DescribeSumCoupling(const Model& model);
TableKind DescribeDrivingTerms(const Model& model);
TableKind DescribeSeparatrices(const Model& model);

}  // namespace kesta::ui
