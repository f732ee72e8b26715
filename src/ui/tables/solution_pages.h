// The solution pages of analytic matching: a grid of nine columns of candidate modules, each cell showing the
// mismatch of a phase search or the length of an exact module, or the mark of why it holds none; the row axis (the
// vertical phase advance) on the left and the column axis (the horizontal phase advance, s1 or g1) beneath.
#pragma once

#include <optional>
#include <string>

#include "core/matching/analytic_table.h"
#include "core/model/model.h"
#include "platform/canvas.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// The page that shows a kind's solutions.
constexpr DisplayKind SolutionPageOf(MultipletKind kind)
{
    return static_cast<DisplayKind>(-30 - static_cast<int>(kind));
}

/// The kind whose solutions a page shows; none on any other page.
std::optional<MultipletKind> SolutionPageKind(DisplayKind kind);

/// The grid, its axes, the solutions and the cursor's cell, in the table body.
void PaintSolutionPage(platform::Canvas& canvas, const Model& model, const TableView& view, MultipletKind kind);

/// The legend of the marks, in the unit column beside the grid.
void PaintSolutionLegend(platform::Canvas& canvas);

/// One cell of the grid (page row 1 to 9, page column 2 to 10), normal or as the cursor.
void PaintSolutionCell(platform::Canvas& canvas, const Model& model, MultipletKind kind, int row, int column,
                       bool highlighted);

/// The text of a page cell for the selection box and the clipboard: the value in full, or the mark.
std::string FormatCellSolution(const Model& model, MultipletKind kind, int row, int column);

/// The page cell under a press in the body: the grid's cells only, none below it. On a two-root page a press above
/// its two rows chooses the upper one.
std::optional<PageCell> SolutionCellAt(MultipletKind kind, int x, int y);

}  // namespace kesta::ui
