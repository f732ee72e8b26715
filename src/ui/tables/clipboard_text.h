// The selected part of a table as plain text for the clipboard, in columns of fixed width.
#pragma once

#include <string>

#include "ui/common/view_state.h"
#include "ui/tables/table_kind.h"

namespace kesta::ui {

/// A line selection with all the table's columns, else a column selection over all its lines, else the block of
/// screen cells from the anchor to the cursor. The text begins with a line end; a table row that grows past 235
/// characters goes on in a further line of text. No headings are copied.
std::string ComposeClipboardText(const Model& model, const TableKind& table, const TableView& view);

}  // namespace kesta::ui
