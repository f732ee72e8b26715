// Menu items that several mode windows show alike and that the mode-window base answers.
#pragma once

#include <vector>

#include "ui/common/commands.h"
#include "ui/common/menu_table.h"

namespace kesta::ui {

enum class OutputMenuOf { Main, Ring, Line };

/// The Output popup of the main, ring and line windows: printing, export files and the clipboard. Only the main window
/// has the EPS editor; it writes its MAD item without the blank that the ring and line windows show, and the line
/// window its printer set-up with a key letter of its own.
template <class W>
std::vector<typename MenuTable<W>::Entry> OutputMenuItems(OutputMenuOf window)
{
    using T = MenuTable<W>;
    using C = Command;
    const bool main = window == OutputMenuOf::Main;
    std::vector<typename T::Entry> items{
        T::Item(C::PrintDisplay, "&Print display\tCtrl+P", "Ctrl+P", &W::CMPrintDisplay),
        T::Item(C::PrinterSetup, window == OutputMenuOf::Line ? "Printer set&Up..." : "Printer setup...", "",
                &W::CMPrinterSetup),
        T::Item(C::PageSetup, "Page setup...", "", &W::CMPageSetup),
    };
    if (main) items.push_back(T::Item(C::EpsEditor, "EPS editor...", "", &W::CMEpsEditor));
    items.insert(
        items.end(),
        {
            T::Separator(),
            T::Item(C::WriteExportFile, "&Write export file...\tCtrl+W", "Ctrl+W", &W::CMWriteExportFile),
            T::Item(C::WriteMadFile, main ? "Write MAD(ver 8) lattice file..." : "Write MAD (ver 8) lattice file...",
                    "", &W::CMWriteMadFile),
            T::Item(C::CopyToClipboard, "Copy selection to Clipboard\tCtrl+C", "Ctrl+C", &W::CMCopyToClipboard),
        });
    return items;
}

}  // namespace kesta::ui
