// The commands of the Output menus that every mode window shares, and the option commands of printing: each checks,
// asks and hands on, and reports what went wrong.
#pragma once

#include "core/model/model.h"
#include "platform/owner.h"
#include "platform/window.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// "&Print display": the table on show, on the printer.
void PrintDisplay(platform::Owner owner, Model& model, const TableView& view);

/// "Copy selection to Clipboard": the selected lines, columns or cells as text.
void CopySelectionToClipboard(platform::Owner owner, const Model& model, const TableView& view);

/// "Printer setup...": the printer's own dialog, which also offers a PDF file.
void PrinterSetup(platform::Window& window);

/// "Page setup...": the margins and colour of printed pages.
void PageSetup(platform::Owner owner, Model& model);

/// "&Write export file...": the chosen column groups of the lattice and its results.
void WriteExportFile(platform::Owner owner, Model& model);

/// "Write MAD (ver 8) lattice file...".
void WriteMadFile(platform::Owner owner, Model& model);

/// "Write data file for PELTRA..." of the ring owner.
void WritePeltraDataFile(platform::Owner owner, Model& model);

}  // namespace kesta::ui
