// The page of the magnet cost aid: the price per kilogram of conventional magnets against the weight of an order.
#pragma once

#include "platform/canvas.h"

namespace kesta::ui {

/// The price scale and the notes, in the unit column.
void PaintPriceChartText(platform::Canvas& canvas);
/// The band of prices, in the table body.
void PaintPriceChart(platform::Canvas& canvas);

}  // namespace kesta::ui
