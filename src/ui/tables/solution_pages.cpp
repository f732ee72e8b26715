#include "ui/tables/solution_pages.h"

#include "base/number_text.h"
#include "base/text.h"
#include "ui/common/cell_layout.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"
#include "ui/tables/table_painting.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Canvas;
using platform::Point;
using platform::Rect;

constexpr const auto& S = Steps;
constexpr platform::Color Black = platform::Rgb(0x000000), Red = platform::Rgb(0xff0000),
                          Yellow = platform::Rgb(0xffff00);

/// A value as the grid shows it: nine characters, of which the first eight are kept. A value that fixed notation
/// would hide or that is too large for the nine, and a word for one that is not a number, are written whole in
/// eight, never cut.
std::string GridText(double value, int decimals)
{
    std::string text = Fixed(value, 9, decimals);
    if (FittedNumber(value, 9, decimals) != text) return FittedNumber(value, 8, decimals);
    if (text.size() > 8) text.resize(8);
    return text;
}

/// The values of the grid's rows or columns, as `GridText` writes them, or with more decimals where steps finer
/// than its decimals would label every row alike.
std::vector<std::string> AxisLabels(std::span<const double> values)
{
    std::vector<std::string> labels;
    for (const double value : values) labels.push_back(GridText(value, 4));
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        if (values[i] == values[i + 1] || labels[i] != labels[i + 1]) continue;
        labels.clear();
        for (const std::string& text : FittedNumbersApart(values, 8, 3)) labels.emplace_back(Trim(text));
        break;
    }
    return labels;
}

/// What a cell with a module shows: the mismatch of a search, the length of an exact module.
double SolutionValue(const AnalyticSolution& cell, MultipletKind kind)
{
    return IsPhaseSearch(kind) ? cell.Mismatch : cell.Length;
}

/// The text of the solution in a slot, as the grid shows it.
std::string SlotText(const Model& model, MultipletKind kind, int slot)
{
    if (SolutionMarkAt(model, slot) != SolutionMark::Valid) return std::string{model.Lattice.UnitName[slot].View()};
    const double value = SolutionValue(GetAnalyticSolution(model, kind, slot), kind);
    return GridText(value, ChooseDecimalPlaces(value, 9, 5));
}

Rect GridCell(int row, int column)
{
    CellRects cells{};
    GetTableCellRects(row, cells, -1);
    return cells[column];
}

/// The slot that a page cell shows, by the page's plain layout; none outside the grid.
std::optional<int> SlotAt(MultipletKind kind, int row, int column)
{
    return SolutionTableOf(kind).SlotOfPageCell(row, column);
}

}  // namespace

std::optional<MultipletKind> SolutionPageKind(DisplayKind kind)
{
    for (const MultipletKind multiplet : AllMultipletKinds) {
        if (SolutionPageOf(multiplet) == kind) return multiplet;
    }
    return std::nullopt;
}

void PaintSolutionPage(Canvas& canvas, const Model& model, const TableView& view, MultipletKind kind)
{
    DrawSolutionTableGrid(canvas, model);
    const AnalyticSolutionTable table = SolutionTableOf(kind);
    canvas.SetTransparentText();

    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Red);
    std::vector<double> phases;
    for (int row = 1; row <= table.Rows; ++row) phases.push_back(RowPhase(model, row));
    const std::vector<std::string> rowLabels = AxisLabels(phases);
    for (int row = 1; row <= table.Rows; ++row) {
        canvas.Text(GridCell(10 - row, 1), rowLabels[row - 1], Align::Centre);
    }

    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Black);
    for (int column = 1; column <= AnalyticSolutionTable::Columns; ++column) {
        for (int row = 1; row <= table.Rows; ++row) {
            const PageCell cell = AnalyticSolutionTable::PageCellOf(column, row);
            canvas.Text(GridCell(cell.Row, cell.Column), SlotText(model, kind, table.Slot(column, row)), Align::Centre);
        }
    }

    PaintSolutionCell(canvas, model, kind, view.CursorRow, view.CursorColumn, true);

    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Red);
    canvas.SetTransparentText();
    std::vector<double> steps;
    for (int column = 1; column <= AnalyticSolutionTable::Columns; ++column) {
        steps.push_back(ColumnAxisValue(model, kind, column));
    }
    const std::vector<std::string> columnLabels = AxisLabels(steps);
    for (int column = 1; column <= AnalyticSolutionTable::Columns; ++column) {
        canvas.Text(GridCell(10, column + 1), columnLabels[column - 1], Align::Centre);
    }
    // The quadruplets scan their first lens, yet the caption has always read s1.
    const char* caption = IsPhaseSearch(kind) ? "mux [rad]" : "s1 [m]";
    canvas.Text(Point{3.0 * S.S200 - S.S40, S.S200 + S.S25 + 0.0}, caption);
}

void PaintSolutionLegend(Canvas& canvas)
{
    canvas.Select(ScreenFont1);
    canvas.SetTransparentText();
    canvas.SetTextColor(Red);
    canvas.Text(Point{S.S20 + 0.0, S.S50 + 0.0}, "Double-click solution for details");
    canvas.Text(Point{S.S200 - S.S20 + 0.0, 0.0}, "muz [rad]");
    canvas.SetTextColor(Black);
    canvas.Text(Point{S.S20 + 0.0, S.S100 + S.S60 + 0.0}, "x =Indeterminate");
    canvas.Text(Point{S.S20 + 0.0, 2.0 * S.S40 + S.S100}, "i =Imag.gradient");
    canvas.Text(Point{S.S20 + 0.0, S.S200 + 0.0}, "n =Negative lgth");
}

void PaintSolutionCell(Canvas& canvas, const Model& model, MultipletKind kind, int row, int column, bool highlighted)
{
    const std::optional<int> slot = SlotAt(kind, row, column);
    if (!slot) return;
    const Rect cell = GridCell(row, column);
    canvas.Fill(cell, highlighted ? NavyBrush : WhiteBrush);
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(highlighted ? Yellow : Black);
    canvas.SetTransparentText();
    canvas.Text(cell, SlotText(model, kind, *slot), Align::Centre);
}

std::string FormatCellSolution(const Model& model, MultipletKind kind, int row, int column)
{
    const std::optional<int> slot = SlotAt(kind, row, column);
    if (!slot) return {};
    if (SolutionMarkAt(model, *slot) != SolutionMark::Valid) {
        return std::string{model.Lattice.UnitName[*slot].View()};
    }
    const double value = SolutionValue(GetAnalyticSolution(model, kind, *slot), kind);
    return FittedNumber(value, 17, 10);
}

std::optional<PageCell> SolutionCellAt(MultipletKind kind, int x, int y)
{
    const int width = 2 * S.S4 + S.S60, height = S.S20 + S.S2;
    int column = 2;
    while (column < 10 && column * width < x) ++column;
    int row = SolutionTableOf(kind).Rows == 2 ? 8 : 1;
    while (row < 11 && row * height < y) ++row;
    if (row == 11) return std::nullopt;  // below the grid
    return PageCell{.Row = row == 10 ? 9 : row, .Column = column};
}

}  // namespace kesta::ui
