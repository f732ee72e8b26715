#pragma once

#include <span>
#include <vector>

#include "core/model/lattice.h"
#include "core/model/lattice_entry.h"

namespace kesta {

/// Consecutive lines of the editor, numbered from 1. With no lines it is the place above line `First`.
struct LineRange {
    int First = 1;
    int Count = 1;

    int Last() const { return First + Count - 1; }
};

/// The `MaxUnits` lines of the editor as a list. A line is in use if it has a type keyword.
/// Every unit that comes in keeps its family's values whole: a family that comes in under a name that the page, or
/// the units that come with it, give to units with other values is renamed (see `EnterUnits`), and `Renamed` tells
/// which.
class LinePage {
public:
    /// `units` followed by `blank` lines; these also fill the foot of the page when lines move up.
    explicit LinePage(std::vector<Unit> units = {}, const Unit& blank = {});
    LinePage(const Lattice& lattice, const Unit& blank);

    /// Writes every line, in use or not. The unit count of the lattice is left alone.
    void StoreIn(Lattice& lattice) const;

    const Unit& Blank() const { return blank_; }
    int LastUsedLine() const;

    std::span<Unit> Lines(LineRange range);
    std::span<const Unit> Lines(LineRange range) const;
    std::span<Unit> AllLines() { return lines_; }
    /// From line 1 to the last line in use.
    std::span<Unit> UsedLines() { return Lines({1, LastUsedLine()}); }
    std::span<const Unit> UsedLines() const { return Lines({1, LastUsedLine()}); }

    /// Puts `units`, which must not be lines of this page, in the place of `range` and moves the later lines to suit.
    /// False, with nothing changed, if a line in use would end up beyond the page.
    [[nodiscard]] bool Replace(LineRange range, std::span<const Unit> units);

    /// The same, but whatever does not fit is lost.
    void ReplaceAndCut(LineRange range, std::span<const Unit> units);

    /// The families that came in under another name, since the page was made; each renaming once.
    const std::vector<FamilyRename>& Renamed() const { return renamed_; }

    /// The lines alike.
    bool operator==(const LinePage& other) const { return lines_ == other.lines_ && blank_ == other.blank_; }

private:
    std::vector<Unit> lines_;
    Unit blank_;
    std::vector<FamilyRename> renamed_;
};

}  // namespace kesta
