/*
 * Turns table cells into text in two ways. CellText serves the editor and the clipboard, and has
 * words for cells without data; PaintedCellText serves the painters, uses the column's decimals
 * and returns an empty string where nothing is to be drawn. Both normally fetch the value through
 * the column's function and hand it to a visitor with one branch for each type that a value can
 * hold.
 */
#include "ui/tables/cell_text.h"

#include <algorithm>
#include <variant>

#include "base/number_text.h"
#include "base/text.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

std::string LineNumberText(int line)
{
    return PadLeft(std::to_string(line), 5);
}

// Joins several lambdas into one visitor. The using line puts their call operators into a single
// overload set, in which the exact type wins. Without the char branch the visitors would still
// build, but a letter would be promoted to int and written as its code number.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelt out for compilers that do not yet deduce the arguments of an aggregate template.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

std::string PaintedValueText(const CellValue& value, int decimals, int width)
{
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string{}; },
                          // Fewer decimals where the cell is too narrow for them; a number is never cut.
                          [decimals, width](double real) {
                              // `width` limits the number, not the result: with a width of 10 the
                              // number is fitted into 10 characters and then padded to 17, which
                              // keeps it at the right edge.
                              return PadLeft(FittedNumber(real, std::min(width, CellWidth), decimals), CellWidth);
                          },
                          [](int integer) { return PadLeft(std::to_string(integer), CellWidth); },
                          [](char letter) { return PadLeft(std::string(1, letter), CellWidth); },
                          [](const std::string& text) { return text; },
                      },
                      value);
}

std::string CellValueText(const CellValue& value)
{
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string{NoDataText}; },
                          [](double real) { return FittedNumber(real, CellWidth, CellTextDecimals); },
                          [](int integer) { return PadLeft(std::to_string(integer), CellWidth); },
                          [](char letter) { return std::string(1, letter); },
                          [](const std::string& text) { return text; },
                      },
                      value);
}

std::string CellText(const Model& model, const TableKind& table, int line, int column)
{
    if (table.NumbersOnly && table.HasLine(line) && column <= TypeColumn) return std::string{NoDataText};
    // The order of the checks matters: a line number is given even for a line that the table
    // lacks, while PlaceOf below is reached only with a line that it has.
    if (column == NumberColumn) return LineNumberText(line);
    if (!table.HasLine(line)) return std::string{column == NameColumn || column == TypeColumn ? EmptyText : NoDataText};
    const CellPlace place = table.PlaceOf(line);
    if (column == NameColumn) return std::string{table.NameOf(model, line)};
    if (column == TypeColumn) return std::string{model.Lattice.UnitType[place.Slot].View()};
    const Column* value = table.ColumnAt(column);
    if (!value || value->Role == ColumnRole::Gap) return std::string{NoDataText};
    if (value->Role == ColumnRole::End) return std::string{value->EndText};
    if (value->CellTextOf) return value->CellTextOf(place);
    return CellValueText(value->Value(place));
}

std::string FormatCellText(const Model& model, int line, int column)
{
    // The table is described anew on each call, so a loop over many cells should describe it once
    // and use CellText.
    const auto table = DescribeTable(model);
    if (!table) return std::string{NoDataText};
    return CellText(model, *table, line, column);
}

std::string PaintedCellText(const TableKind& table, int line, int column, bool singleCell, int width)
{
    if (line < 1 || line > (singleCell ? table.LastLine : table.LastPaintedLine)) return {};
    if (!singleCell && table.LinePainted && !table.LinePainted(line)) return {};
    const Column* value = table.ColumnAt(column);
    if (!value || value->Role == ColumnRole::Gap || value->Unpainted) return {};
    // The closing column is painted as a ditto mark, whereas CellText returns its EndText.
    if (value->Role == ColumnRole::End) return std::string{DittoMark};
    return PaintedValueText(value->Value(table.PlaceOf(line)), value->Decimals, width);
}

}  // namespace kesta::ui
