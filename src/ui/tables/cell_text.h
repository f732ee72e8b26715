// The text of one table cell, at full precision: for the selection box, the clipboard and the cell editor. The
// painters show the same values with the column's decimals.
#pragma once

#include <string>
#include <string_view>

#include "ui/tables/table_kind.h"

namespace kesta::ui {

inline constexpr int CellWidth = 17;  ///< characters of a value cell
inline constexpr int CellTextDecimals = 10;
inline constexpr std::string_view NoDataText = "-----No Data-----";
inline constexpr std::string_view EndMarkText = "-------End-------";
inline constexpr std::string_view EmptyText = "Empty";  ///< name and type past the last line
inline constexpr std::string_view DittoMark = "        \"        ";

/// The cell text of a line and absolute column of the table.
std::string CellText(const Model& model, const TableKind& table, int line, int column);

/// The same for the table on show.
std::string FormatCellText(const Model& model, int line, int column);

/// A value as cells show it (`FittedNumber`): with the column's decimals as painted, as far as they fit into the
/// cell, or with as many of up to 10 as fit, for the cell text. A number that those decimals would show as zero or
/// with a single digit, and one too large for the cell, is in scientific notation; one that is not a number, a word.
/// A painter passes the characters that its cell holds, `width`, which a real value keeps to.
std::string PaintedValueText(const CellValue& value, int decimals, int width = CellWidth);
std::string CellValueText(const CellValue& value);

/// What the painters draw in a value cell of a line, right-aligned: the value with its column's decimals, a ditto
/// mark or nothing. `singleCell` is for the cell painter, which also shows lines that the row painter leaves out.
std::string PaintedCellText(const TableKind& table, int line, int column, bool singleCell, int width = CellWidth);

}  // namespace kesta::ui
