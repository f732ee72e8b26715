// Menu items that several mode windows show alike and that the mode-window base answers.
#pragma once

#include <vector>

#include "ui/common/commands.h"
#include "ui/common/menu_table.h"

namespace kesta::ui {

/// The Output popup of the main, ring and line windows: printing, export files and the clipboard. The main window
/// writes its MAD item without the blank that the ring and line windows show.
template <class W>
std::vector<typename MenuTable<W>::Entry> OutputMenuItems(bool mainWindow)
{
    using T = MenuTable<W>;
    using C = Command;
    return {
        T::Item(C::PrintDisplay, "&Print display\tCtrl+P", "Ctrl+P", &W::CMPrintDisplay),
        T::Item(C::PrinterSetup, "Printer setup...", "", &W::CMPrinterSetup),
        T::Item(C::PageSetup, "Page setup...", "", &W::CMPageSetup),
        T::Item(C::EpsEditor, "EPS editor...", "", &W::CMEpsEditor),
        T::Separator(),
        T::Item(C::WriteExportFile, "&Write export file...\tCtrl+W", "Ctrl+W", &W::CMWriteExportFile),
        T::Item(C::WriteMadFile, mainWindow ? "Write MAD(ver 8) lattice file..." : "Write MAD (ver 8) lattice file...",
                "", &W::CMWriteMadFile),
        T::Item(C::CopyToClipboard, "Copy selection to Clipboard\tCtrl+C", "Ctrl+C", &W::CMCopyToClipboard),
    };
}

}  // namespace kesta::ui
