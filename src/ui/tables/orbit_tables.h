// The closed orbit with the kicks that cause it, and the betatron modulation of the gradient errors.
#pragma once

#include <string_view>

#include "ui/tables/table_kind.h"

namespace kesta::ui {

TableKind DescribeClosedOrbit(const Model& model);
/// The closed orbit read at the monitors: the orbit of each plane stands only at that plane's monitors.
TableKind DescribeMeasuredOrbit(const Model& model);
TableKind DescribeBetatronModulation(const Model& model);
/// The particles lost at the four walls of each unit in distribution tracking.
TableKind DescribeLosses(const Model& model);

/// What the table of a measured orbit shows where a plane has no monitor.
inline constexpr std::string_view PickupPlaceholder = "+   +   +   +   +";

}  // namespace kesta::ui
