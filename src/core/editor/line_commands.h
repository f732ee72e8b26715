// The commands that move whole lines. One that returns false found no room, and has changed nothing.
#pragma once

#include "core/editor/line_page.h"

namespace kesta {

inline constexpr int MaxStoredLines = 50;

struct LineStores {
    std::vector<Unit> UndeleteStore;  ///< the line deleted last stands at the back
    std::vector<Unit> PasteStore;     ///< the block of the last copy or cut

    bool operator==(const LineStores&) const = default;
};

/// Opens up `range` as blank lines.
[[nodiscard]] bool InsertLines(LinePage& page, LineRange range);

/// The undelete store keeps the last `MaxStoredLines` of all the lines deleted.
void DeleteLines(LinePage& page, LineStores& stores, LineRange range);

/// Puts the line deleted last back above `line`, or a blank line if none is in store.
[[nodiscard]] bool UndeleteLine(LinePage& page, LineStores& stores, int line);

[[nodiscard]] bool CopyLines(const LinePage& page, LineStores& stores, LineRange range);

/// Cut lines can be pasted, but not undeleted.
[[nodiscard]] bool CutLines(LinePage& page, LineStores& stores, LineRange range);

/// Puts the stored block in the place of `replaced`, whose lines, if it has any, count as deleted.
[[nodiscard]] bool PasteLines(LinePage& page, LineStores& stores, LineRange replaced);

}  // namespace kesta
