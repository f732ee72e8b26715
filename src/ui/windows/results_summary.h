// The block of overall results under the last line of the Twiss, trajectory, closed-orbit, envelope, coupling and
// Teng-Edwards tables: 38 text boxes in rows of three columns, on the screen or on a page of its own.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/model/model.h"
#include "platform/canvas.h"
#include "ui/common/cell_layout.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

inline constexpr int SummaryBoxCount = 38;

/// Box k is element k; element 0 is unused.
using SummaryBoxes = std::array<platform::Rect, SummaryBoxCount + 1>;

/// Lays the boxes out in the table body's pane. False when the block lies below the rows on show.
bool LayoutSummaryRects(const Model& model, const TableView& view, SummaryBoxes& boxes);

/// Lays them out on a printed page.
void LayoutSummaryRects(const PrinterSteps& printer, SummaryBoxes& boxes);

/// The value that a box's text ends with, from `At` on, and the decimals that it is written with.
struct SummaryNumber {
    double Value = 0;
    int Decimals = 0;
    std::size_t At = 0;
};

/// What one box shows.
struct SummaryText {
    std::string Text;
    platform::Align Align = platform::Align::Left;
    /// Takes a wider box on the screen, as the equivalent ring's chromaticities do.
    bool Widened = false;
    /// A value that a box too narrow for the text shows in a shorter form.
    std::optional<SummaryNumber> Number;
};

using SummaryContent = std::array<std::optional<SummaryText>, SummaryBoxCount + 1>;

/// The texts of the summary of the table on show; all empty for a table without one. A printed summary of the sum
/// coupling table is that of the ring; the Teng-Edwards summary is not printed.
SummaryContent ComposeResultsSummary(const Model& model, bool printed = false);

/// Draws the texts into their boxes in the canvas's font and colour; `screen` lets widened texts have their wider box.
/// A value that its box does not hold in that font is written shorter, with fewer decimals, never narrowed.
void DrawSummaryTexts(platform::Canvas& canvas, const SummaryBoxes& boxes, const SummaryContent& content, bool screen);

/// The summary in the table body, when it is in view: black, in the screen's normal font.
void PaintResultsSummary(platform::Canvas& canvas, const Model& model, const TableView& view);

}  // namespace kesta::ui
