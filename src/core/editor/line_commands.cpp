/*
 * Carries out the line commands on a page together with the undelete and paste stores. Where a
 * command can run out of room, the step that may fail comes before any change to a store that the
 * failure would have to take back.
 */
#include "core/editor/line_commands.h"

namespace kesta {
namespace {

void KeepForUndelete(std::vector<Unit>& store, std::span<const Unit> lines)
{
    store.insert(store.end(), lines.begin(), lines.end());
    // The oldest lines go first: 48 in store and 5 more make 53, and the front 3 are dropped.
    if (store.size() > MaxStoredLines) store.erase(store.begin(), store.end() - MaxStoredLines);
}

}  // namespace

bool InsertLines(LinePage& page, LineRange range)
{
    return page.Replace({range.First, 0}, std::vector<Unit>(range.Count, page.Blank()));
}

void DeleteLines(LinePage& page, LineStores& stores, LineRange range)
{
    KeepForUndelete(stores.UndeleteStore, page.Lines(range));
    page.ReplaceAndCut(range, {});
}

bool UndeleteLine(LinePage& page, LineStores& stores, int line)
{
    std::vector<Unit>& store = stores.UndeleteStore;
    if (store.empty()) return InsertLines(page, {line, 1});
    if (!page.Replace({line, 0}, std::span{store}.last(1))) return false;
    // The line leaves the store only once it stands on the page, so a full page does not lose it.
    store.pop_back();
    return true;
}

bool CopyLines(const LinePage& page, LineStores& stores, LineRange range)
{
    if (range.Count > MaxStoredLines) return false;
    const std::span block = page.Lines(range);
    stores.PasteStore.assign(block.begin(), block.end());
    return true;
}

bool CutLines(LinePage& page, LineStores& stores, LineRange range)
{
    if (!CopyLines(page, stores, range)) return false;
    page.ReplaceAndCut(range, {});
    return true;
}

bool PasteLines(LinePage& page, LineStores& stores, LineRange replaced)
{
    // The replaced lines must be read before Replace overwrites them, yet the store must stay as
    // it was if there is no room; hence the work on a copy.
    std::vector<Unit> undeleteStore = stores.UndeleteStore;
    KeepForUndelete(undeleteStore, page.Lines(replaced));
    if (!page.Replace(replaced, stores.PasteStore)) return false;
    stores.UndeleteStore = std::move(undeleteStore);
    return true;
}

}  // namespace kesta
