// The tables of the design aids: the estimated magnets.
#pragma once

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeMagnetDesign(const Model& model);

}  // namespace kesta::ui
