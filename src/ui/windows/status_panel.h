// The status strip across the top of every mode window: its frames and captions, the twelve cells that tell the
// state of the optics and the lattice, and the box that shows the current cell or selection.
#pragma once

#include <array>
#include <string>

#include "core/model/model.h"
#include "platform/canvas.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// The raised strip, the sunken frames of the selection box and of the status cells, and their captions.
void PaintSelectionCaptions(platform::Canvas& canvas, const Model& model);

/// The texts of the status cells, row after row: empty for a cell that shows nothing.
std::array<std::string, 12> StatusTexts(const Model& model);

/// The status cells.
void PaintStatusPanel(platform::Canvas& canvas, const Model& model);

/// What the selection box shows, given the text of the cursor cell.
std::string SelectionText(const Model& model, const TableView& view, const std::string& cellText);

/// Draws the selection box with that text.
void PaintSelectionBox(platform::Canvas& canvas, const std::string& text);

}  // namespace kesta::ui
