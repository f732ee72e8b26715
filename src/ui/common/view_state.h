// What the user has chosen to look at in the table. It passes from one mode window to the next, in the session.
#pragma once

namespace kesta::ui {

/// Scroll position, cursor and selection of the table. At most one of block, lines and columns is selected.
struct TableView {
    int TopRow = 1;      ///< the line shown on screen row 1
    int LeftColumn = 1;  ///< screen column c = 4..3 + ValueColumns shows column c + LeftColumn − 1
    /// The cursor cell and the other corner of its block, in screen rows and columns.
    int CursorRow = 1, CursorColumn = 2;
    int AnchorRow = 1, AnchorColumn = 2;
    /// Absolute lines and columns, in either order; 0 when none are selected.
    int SelectedFirstLine = 0, SelectedLastLine = 0;
    int SelectedFirstColumn = 0, SelectedLastColumn = 0;
    /// The selected line is one that "Go to line" or a search showed: the next key lets it go, where the keys wait
    /// for lines selected with the mouse.
    bool LineFound = false;
    /// The value cells on screen: seven on the program's 1024-wide screen, more in a wider window (at most 37).
    int ValueColumns = 7;

    bool operator==(const TableView&) const = default;
};

}  // namespace kesta::ui
