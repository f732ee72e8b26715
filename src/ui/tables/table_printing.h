// The table on show on paper: the dialog that chooses its lines, column pages and kinds of unit, and the pages
// themselves, laid out from the table's own description.
#pragma once

#include <array>
#include <optional>

#include "core/model/unit_search.h"
#include "platform/owner.h"
#include "ui/common/printer_pages.h"
#include "ui/common/view_state.h"
#include "ui/tables/table_kind.h"

namespace kesta::ui {

inline constexpr int ColumnPageCount = 6;  ///< pages A to F, each of seven value columns
inline constexpr int PrintedColumns = 7;

struct PrintChoice {
    int FirstLine = 1, LastLine = 1;
    std::array<bool, ColumnPageCount> ColumnPages{true};
    bool Summary = true;  ///< the results summary on a page of its own, if the table has one
    UnitKindFilter Filter;
};

/// The column pages that the kind prints, however many are ticked.
int PrintableColumnPages(const TableKind& table);

/// Asks for the lines, the column pages and, for most kinds, the kinds of unit to print. None when the user cancels.
std::optional<PrintChoice> AskPrintRange(platform::Owner owner, const Model& model, const TableView& view,
                                         const TableKind& table);

/// Table lines that a page holds below its header; the first page holds one less.
int PrintedLinesPerPage(const PrinterMetrics& metrics);

/// Whether the choice leaves out the unit of `line`.
bool LineLeftOut(const Model& model, const TableKind& table, const PrintChoice& choice, int line);

/// Prints the chosen lines in blocks, each block on one page for each chosen column page, in that order. Answers
/// false if the printer refused a page, and prints nothing after it.
bool PrintTablePages(PrintedPages& pages, const PrinterMetrics& metrics, const Model& model, const TableKind& table,
                     const PrintChoice& choice);

}  // namespace kesta::ui
