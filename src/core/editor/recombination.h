#pragma once

#include "core/editor/line_page.h"

namespace kesta {

/// Joins the runs of equally named slices in a checked lattice. A unit made of three gets "{3}" added to its name.
/// Unnamed units, thin ones and those with edges or unlike ends stay as they are.
void CombineDividedUnits(LinePage& page);

}  // namespace kesta
