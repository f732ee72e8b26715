// The pictures of the scatterer design's pages, beside their column of lengths: the layout of the nozzle, the field
// on the two axes of the irradiated plane, and the cross-sections of shaped foil and equaliser.
#pragma once

#include "core/model/model.h"
#include "platform/canvas.h"

namespace kesta::ui {

void PaintNozzleLayout(platform::Canvas& canvas);
/// The two plots of a page, moved by `origin` from their place in the table body, as the shape fit's window shows them;
/// without `fill` the page's ground is left as it is, and what was drawn on it stays.
void PaintFieldDistributionPage(platform::Canvas& canvas, const ScattererDesign& design, platform::Point origin = {},
                                bool fill = true);
/// The shape fit's window draws the ring collimator four times as wide as the page does.
void PaintScattererShapePage(platform::Canvas& canvas, const ScattererDesign& design, platform::Point origin = {},
                             bool fill = true, bool wideCollimator = false);
/// The curves of the field page alone, at a half-height of ± 5·`scaleSteps` %, over what the page shows.
void DrawFieldCurves(platform::Canvas& canvas, const ScattererDesign& design, platform::Point origin, int scaleSteps);

/// The half-height of a field plot stands for ± 5·k %, k the steps of the largest deviation from the centre.
int FieldScaleSteps(const ScattererDesign& design);

}  // namespace kesta::ui
