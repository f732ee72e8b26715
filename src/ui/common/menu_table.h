// A window's menu as one table: each item's text, key and handler. The same table builds the menu bar and
// answers the commands, and an item without a handler stays greyed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace kesta::ui {

template <class W>
class MenuTable {
public:
    using Handler = void (W::*)();

    struct Entry {
        int Command = 0;
        std::string Text;
        std::string Key;
        Handler Run = nullptr;
        std::vector<Entry> Items;  ///< a popup's
    };

    static Entry Item(int command, std::string text, std::string key, Handler run)
    {
        return {command, std::move(text), std::move(key), run, {}};
    }
    template <class C>
    static Entry Item(C command, std::string text, std::string key, Handler run)
    {
        return Item(static_cast<int>(command), std::move(text), std::move(key), run);
    }
    static Entry Popup(std::string text, std::vector<Entry> items)
    {
        return {0, std::move(text), {}, nullptr, std::move(items)};
    }
    static Entry Separator() { return {}; }

    explicit MenuTable(std::vector<Entry> bar) : bar_(std::move(bar)) {}

    /// Gives the window this menu, with the items that have no handler greyed.
    void Install(W& window) const
    {
        std::vector<platform::MenuItem> items;
        for (const Entry& entry : bar_) items.push_back(ToItem(entry));
        window.SetMenu(items);
        ForEach(bar_, [&](const Entry& e) {
            if (e.Run == nullptr) window.EnableCommand(e.Command, false);
        });
    }

    /// Runs the command's handler; false when the table has none.
    bool Run(W& window, int command) const
    {
        const Entry* entry = Find(bar_, command);
        if (entry == nullptr || entry->Run == nullptr) return false;
        (window.*(entry->Run))();
        return true;
    }

    /// Enables or greys an item; one without a handler stays greyed.
    template <class C>
    void Enable(W& window, C command, bool enabled) const
    {
        const Entry* entry = Find(bar_, static_cast<int>(command));
        window.EnableCommand(static_cast<int>(command), enabled && entry != nullptr && entry->Run != nullptr);
    }

private:
    static platform::MenuItem ToItem(const Entry& entry)
    {
        platform::MenuItem item{.Command = entry.Command, .Text = entry.Text, .Key = entry.Key};
        for (const Entry& sub : entry.Items) item.Items.push_back(ToItem(sub));
        return item;
    }

    template <class F>
    static void ForEach(const std::vector<Entry>& entries, F&& f)
    {
        for (const Entry& e : entries) {
            if (e.Command != 0) f(e);
            ForEach(e.Items, f);
        }
    }

    static const Entry* Find(const std::vector<Entry>& entries, int command)
    {
        for (const Entry& e : entries) {
            if (e.Command == command && command != 0) return &e;
            if (const Entry* found = Find(e.Items, command)) return found;
        }
        return nullptr;
    }

    std::vector<Entry> bar_;
};

}  // namespace kesta::ui
