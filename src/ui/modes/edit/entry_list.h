// The list of a table of up to 25 entries in its dialog, such as the rotation planes or the scatterers: what adding
// and deleting an entry share.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/table_entries.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

/// The unit that a dialog proposes for a new entry: the first line selected in the table, else the cursor's.
inline int ProposedUnit(const TableView& view)
{
    return view.SelectedFirstLine > 0 ? view.SelectedFirstLine : view.CursorRow + view.TopRow - 1;
}

template <class Record>
class EntryList {
public:
    /// `lines` are the list's lines of the table as it stands; `fullText` refuses an entry beyond the last.
    EntryList(UnitTable<Record>& table, int listId, int fullNotice, std::function<std::vector<std::string>()> lines,
              std::string fullText)
        : table_(table),
          listId_(listId),
          fullNotice_(fullNotice),
          lines_(std::move(lines)),
          fullText_(std::move(fullText))
    {
    }

    /// True, once the user has been told, when the table holds all the entries that it may.
    bool RefuseIfFull(platform::Dialog& dialog) const
    {
        if (CountEntries(table_) < MaxTableEntries) return false;
        platform::ShowMessage(dialog, "NO ACTION", fullText_);
        return true;
    }

    /// Shows the table as it now stands, with the line of `entry` (from 1) chosen.
    void Changed(platform::Dialog& dialog, int entry) const
    {
        dialog.SetItems(listId_, lines_());
        dialog.SetRow(listId_, entry - 1);
        dialog.Show(fullNotice_, CountEntries(table_) == MaxTableEntries);
    }

    /// Deletes the entry chosen in the list and answers its row (from 0). None when the table is empty, or when no
    /// entry is chosen, or `chosen` is false: the user is then told to choose one.
    std::optional<int> DeleteChosen(platform::Dialog& dialog, bool chosen = true) const
    {
        const int entries = CountEntries(table_);
        if (entries == 0) return std::nullopt;
        const int row = dialog.Row(listId_);
        if (!chosen || row < 0 || row >= entries) {
            platform::ShowMessage(dialog, "NO ACTION",
                                  "No unit has been selected.  First click on the unit in the list box that you "
                                  "wish to delete. ");
            return std::nullopt;
        }
        DeleteEntry(table_, row + 1);
        dialog.SetItems(listId_, lines_());
        dialog.Hide(fullNotice_);
        return row;
    }

private:
    UnitTable<Record>& table_;
    int listId_, fullNotice_;
    std::function<std::vector<std::string>()> lines_;
    std::string fullText_;
};

}  // namespace kesta::ui
