// Menu items that several mode windows show alike and that the mode-window base answers.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ui/common/commands.h"
#include "ui/common/menu_table.h"

namespace kesta::ui {

/// The items of several lists, one after another, as one popup shows them.
template <class W>
std::vector<typename MenuTable<W>::Entry> JoinedItems(
    std::initializer_list<std::vector<typename MenuTable<W>::Entry>> parts)
{
    std::vector<typename MenuTable<W>::Entry> items;
    for (const auto& part : parts) items.insert(items.end(), part.begin(), part.end());
    return items;
}

/// The Options popup of a mode that returns to another window: the way back with its key, a rule, and Quit.
template <class W>
typename MenuTable<W>::Entry BackOptionsPopup(int back, std::string text, std::string key,
                                              typename MenuTable<W>::Handler run)
{
    using T = MenuTable<W>;
    return T::Popup("Options", {
                                   T::Item(back, std::move(text), std::move(key), run),
                                   T::Separator(),
                                   T::Item(Command::Quit, "&Quit KESTA\tCrtl+Q", "Ctrl+Q", &W::CMQuit),
                               });
}

/// The three printer items at the head of every Output popup; the line window and the analytic-matching window
/// write the set-up with a key letter of their own.
template <class W>
std::vector<typename MenuTable<W>::Entry> PrintItems(bool setUpLetter = false)
{
    using T = MenuTable<W>;
    using C = Command;
    return {
        T::Item(C::PrintDisplay, "&Print display\tCtrl+P", "Ctrl+P", &W::CMPrintDisplay),
        T::Item(C::PrinterSetup, setUpLetter ? "Printer set&Up..." : "Printer setup...", "", &W::CMPrinterSetup),
        T::Item(C::PageSetup, "Page setup...", "", &W::CMPageSetup),
    };
}

/// The clipboard item that ends the Output popups of the table modes.
template <class W>
typename MenuTable<W>::Entry CopyItem()
{
    return MenuTable<W>::Item(Command::CopyToClipboard, "Copy selection to Clipboard\tCtrl+C", "Ctrl+C",
                              &W::CMCopyToClipboard);
}

/// The three ways of finding a line in the table: inventories, a line number and a search.
template <class W>
std::vector<typename MenuTable<W>::Entry> FindItems()
{
    using T = MenuTable<W>;
    using C = Command;
    return {
        T::Item(C::Inventories, "&Inventories...", "", &W::CMInventories),
        T::Item(C::GoToLine, "Go to line...\tF3", "F3", &W::CMGoToLine),
        T::Item(C::FindAndCount, "Find and count...", "", &W::CMFindAndCount),
    };
}

/// The Help popup of the modes that offer the guide alone.
template <class W>
typename MenuTable<W>::Entry HelpPopup()
{
    using T = MenuTable<W>;
    return T::Popup("Help", {T::Item(Command::HelpContents, "Contents\tF1", "F1", &W::CMHelpContents)});
}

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
    std::vector<typename T::Entry> items = PrintItems<W>(window == OutputMenuOf::Line);
    if (main) items.push_back(T::Item(C::EpsEditor, "EPS editor...", "", &W::CMEpsEditor));
    items.insert(
        items.end(),
        {
            T::Separator(),
            T::Item(C::WriteExportFile, "&Write export file...\tCtrl+W", "Ctrl+W", &W::CMWriteExportFile),
            T::Item(C::WriteMadFile, main ? "Write MAD(ver 8) lattice file..." : "Write MAD (ver 8) lattice file...",
                    "", &W::CMWriteMadFile),
            CopyItem<W>(),
        });
    return items;
}

}  // namespace kesta::ui
