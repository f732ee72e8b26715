/*
 * Composes the clipboard text from the selection that the view holds, with selected lines going
 * before selected columns and these before the block between anchor and cursor. Each case walks
 * its cells row by row and passes their text to ClipboardRows, which gathers a row and adds it to
 * the result at EndRow. A row that is not closed in this way is missing from the text.
 */
#include "ui/tables/clipboard_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "ui/tables/cell_text.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

constexpr std::string_view LineEnd = "\r\n";
// One more than the 17 characters of a value cell, so that a blank keeps neighbouring values
// apart.
constexpr std::size_t LongestCell = 18;
constexpr int RowBreak = 235;  ///< characters after which a row goes on in a further line

/// The unit number, the name, the type and then every value column.
int CellWidth(int column)
{
    switch (column) {
        case NumberColumn: return 5;
        case NameColumn: return 13;
        case TypeColumn: return 6;
        default: return static_cast<int>(LongestCell);
    }
}

class ClipboardRows {
public:
    // The line end that later rows get from NextLine is put in here for the first row, whose count
    // therefore starts at 0 and not at 2.
    explicit ClipboardRows(bool breakLongRows) : breakLongRows_{breakLongRows} { text_ = LineEnd; }

    void Cell(std::string_view cell, int column)
    {
        const int width = CellWidth(column);
        const std::size_t start = pending_.size();
        pending_.append(cell.substr(0, std::min(cell.size(), LongestCell)));
        pending_.append(width - (pending_.size() - start), ' ');
        if (!breakLongRows_) return;
        count_ += width;
        // The test follows the cell, so a break never splits one. In a line selection 24
        // characters precede the values; 11 value columns bring the first row to 222, and the
        // twelfth to 240, where it breaks.
        if (count_ > RowBreak) NextLine();
    }
    void EndRow() { NextLine(); }
    // After the last EndRow, `pending_` holds just the line end for a row that never came; leaving
    // it out keeps the text from ending with one.
    std::string Text() && { return std::move(text_); }

private:
    void NextLine()
    {
        text_ += pending_;
        pending_ = LineEnd;
        count_ = static_cast<int>(LineEnd.size());
    }

    bool breakLongRows_;
    std::string text_;
    std::string pending_;
    int count_ = 0;
};

}  // namespace

std::string ComposeClipboardText(const Model& model, const TableKind& table, const TableView& view)
{
    const auto ordered = [](int a, int b) { return std::pair{std::min(a, b), std::max(a, b)}; };
    if (view.SelectedFirstLine != 0) {
        ClipboardRows rows{true};
        const auto [first, last] = ordered(view.SelectedFirstLine, view.SelectedLastLine);
        for (int line = first; line <= last; ++line) {
            // Four characters in a column of five leave a blank before the name; the number from
            // CellText is padded to five and would touch it.
            rows.Cell(fmt::format("{:>4}", line), NumberColumn);
            for (int column = NameColumn; column <= table.LastColumn(); ++column) {
                rows.Cell(CellText(model, table, line, column), column);
            }
            rows.EndRow();
        }
        return std::move(rows).Text();
    }
    if (view.SelectedFirstColumn != 0) {
        ClipboardRows rows{true};
        const auto [first, last] = ordered(view.SelectedFirstColumn, view.SelectedLastColumn);
        for (int line = 1; line <= table.LastLine; ++line) {
            for (int column = first; column <= last; ++column) rows.Cell(CellText(model, table, line, column), column);
            rows.EndRow();
        }
        return std::move(rows).Text();
    }
    // The block is in screen positions, which scrolling shifts against the table, so each cell is
    // converted to its line and column. Its rows are not broken.
    ClipboardRows rows{false};
    const auto [firstRow, lastRow] = ordered(view.AnchorRow, view.CursorRow);
    const auto [firstColumn, lastColumn] = ordered(view.AnchorColumn, view.CursorColumn);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            rows.Cell(CellText(model, table, LineOfRow(view, row), ColumnOfScreen(view, column)), column);
        }
        rows.EndRow();
    }
    return std::move(rows).Text();
}

}  // namespace kesta::ui
