// A kind of table as one description: its title, its lines and end rows, where its summary stands, and its columns
// with their headings, values, decimals and, where the user may edit them, how an edit goes back into the model.
// Screen, cell text, cell editor, printer and clipboard are all served from it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model/model.h"

namespace kesta::ui {

/// Absolute column 1 is the unit number, 2 its name and 3 its type; the values start at 4.
inline constexpr int NumberColumn = 1, NameColumn = 2, TypeColumn = 3, FirstValueColumn = 4;

/// What a cell looks at: its table line, the unit slot whose data it shows and, in tables that run on through
/// several turns, the turn (0 for the first).
struct CellPlace {
    int Line = 0;
    int Slot = 0;
    int Turn = 0;
};

/// The content of a cell as the model holds it. `std::monostate` is a cell without data.
using CellValue = std::variant<std::monostate, double, int, char, std::string>;

/// Column heading of two lines; the second usually names the unit, such as "[m]".
struct Heading {
    std::string Top;
    std::string Bottom;
};

/// How typed text is read before it is stored.
enum class CellInput { Real, Integer, Letter, Name, Type };

/// What a typed text became, after it was read by the rule of its `CellInput`.
using TypedValue = std::variant<double, int, char, std::string>;

/// Where an edited cell goes in the model. `write` gets the value as read; it may change related data too, such as the
/// rest of a family or the partner of a kick.
struct CellStore {
    CellInput Input = CellInput::Real;
    std::function<void(Model&, const CellPlace&, const TypedValue&)> Write;
    /// Why a value read may not be stored in that cell; empty where it may. Empty function: every value may.
    std::function<std::string(const CellPlace&, const TypedValue&)> Refusal;
};

enum class ColumnRole {
    Value,  ///< shows its value
    Gap,    ///< separates two blocks: no heading, a blank cell
    End,    ///< closes the table: a ditto mark in every line
};

struct Column {
    ui::Heading Heading;
    /// Painted; the cell text carries up to 10. A value that they would show as zero or with a single digit is
    /// painted in scientific notation, in about the width of its decimals.
    int Decimals = 4;
    std::function<CellValue(const CellPlace&)> Value;
    std::optional<CellStore> Store;
    ColumnRole Role = ColumnRole::Value;
    std::string_view EndText = "-------End-------";  ///< cell text of an End column
    bool Centred = false;                            ///< painted in the middle of the cell, not right-aligned
    bool Unpainted = false;  ///< the painters leave the cells blank; their cell texts still give the values
    /// The cell text, where it is not the value's own text.
    std::function<std::string(const CellPlace&)> CellTextOf;
};

/// A line of the unit column that shows a label in place of the name of its slot.
struct EndRow {
    int Line = 0;
    std::string_view Label;
};

/// What a double click on a line opens in place of the cell editor: the transfer matrix or the sigma matrix of its
/// slot.
enum class LineDetail { None, UnitMatrix, SigmaMatrix };

struct TableKind {
    kesta::DisplayKind DisplayKind = kesta::DisplayKind::Nothing;
    std::string Title;

    /// Lines past the last are blank and cannot be edited. Never beyond the arrays.
    int LastLine = 0;
    /// The last line that the row painter fills; a single cell may show one more.
    int LastPaintedLine = 0;
    /// The unit column names lines up to this one.
    int LastNamedLine = 0;
    std::vector<EndRow> EndRows;
    /// The unit column shows the line numbers alone, and none of its cells has a text.
    bool NumbersOnly = false;
    /// Lines that the row painter leaves out, if any; a single cell and the cell text still show them.
    std::function<bool(int line)> LinePainted;

    /// Line k shows slot k + SlotOffset, or, with `RunsThroughTurns`, the unit of point k of a track of several turns.
    int SlotOffset = 0;
    bool RunsThroughTurns = false;
    int UnitCount = 0;

    /// The results summary occupies lines SummaryFirstLine to SummaryFirstLine + 15 of screen columns 5 to 9;
    /// 0 if the kind has none.
    int SummaryFirstLine = 0;

    /// The value columns from absolute column 4 on.
    std::vector<ui::Column> Columns;
    /// Where edits of the name and type cells go, if anywhere.
    std::optional<CellStore> NameStore, TypeStore;

    LineDetail Detail = LineDetail::None;
    /// Lines up to this one open their detail: the units, the end slot and the slot after it.
    int LastDetailLine = 0;

    /// Whether the mode in force lets the user edit a cell that has a store.
    std::function<bool(const CellPlace&, int column)> Editable;

    /// The column at absolute position `column`; none for the unit column and past the last.
    const ui::Column* ColumnAt(int column) const;
    /// Where an edit of the cell in absolute column `column` goes; none if it cannot be stored.
    const CellStore* StoreAt(int column) const;
    /// The last absolute column.
    int LastColumn() const { return FirstValueColumn + static_cast<int>(Columns.size()) - 1; }
    CellPlace PlaceOf(int line) const;
    bool HasLine(int line) const { return line >= 1 && line <= LastLine; }
    /// The name column's text: the name of the line's unit, the label of an end row, or nothing.
    std::string_view NameOf(const Model& model, int line) const;
};

/// A table kind's description as it stands for the model; none for a page or a kind without a table.
using TableDescriber = TableKind (*)(const Model& model);

/// The description of the table that the model shows, or of `kind`. It reads the model that it was made from
/// whenever a cell is asked for, so it must not outlive that model; make one for each paint or command.
std::optional<TableKind> DescribeTable(const Model& model);
std::optional<TableKind> DescribeTable(const Model& model, DisplayKind kind);

/// Every kind that has a description, in the order of `DisplayKind`.
std::vector<DisplayKind> DescribedKinds();

// Small pieces from which the kinds are described.

/// The value of a per-unit array at the cell's slot.
template <class T>
auto PerUnit(const UnitArray<T>& array)
{
    return [&array](const CellPlace& place) { return CellValue{array[place.Slot]}; };
}

/// One member of a per-unit array of pairs, such as `&Coordinate::Position`.
template <class T, class Member>
auto PerUnit(const UnitArray<T>& array, Member T::*member)
{
    return [&array, member](const CellPlace& place) { return CellValue{array[place.Slot].*member}; };
}

/// A value computed from the slot.
auto FromSlot(auto compute)
{
    return [compute](const CellPlace& place) { return CellValue{compute(place.Slot)}; };
}

Column GapColumn();
Column EndColumn(std::string_view heading = "End", std::string_view cellText = "-------End-------");

/// The lines, end row and slots shared by the kinds that show one line per unit and the end row after them.
TableKind OneLinePerUnit(const Model& model, DisplayKind kind, std::string title);

/// The title for the optics in force: off-axis (followed by the momentum deviation), distorted orbit, or on axis.
std::string OpticsTitle(const Model& model, std::string_view offAxis, std::string_view distorted,
                        std::string_view onAxis);

/// The momentum deviation of the current off-axis run, as titles show it.
std::string OffAxisMomentumText(const Model& model);

}  // namespace kesta::ui
