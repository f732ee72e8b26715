// Editing one cell in place: the editor starts with the cell's own text, and what the user typed is read by the
// rule of the cell's column and stored where the table's description says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/common/view_state.h"
#include "ui/tables/table_kind.h"

namespace kesta::ui {

/// A cell being edited, with the text that it showed when the editor opened.
struct CellEdit {
    int Line = 0;
    int Column = 0;  ///< absolute
    std::string Text;
};

/// The cursor cell, if the mode in force lets the user edit it; none for lines past the table's last and for cells
/// without a store.
std::optional<CellEdit> BeginCellEdit(const Model& model, const TableView& view);

enum class [[nodiscard]] EditResult{
    Stored,
    Unchanged,   ///< the text is that of the cell, so the value keeps the digits that its text did not show
    Unreadable,  ///< nothing stored; show message 500 with the field's name
    NotAName,    ///< nothing stored: a name with a reserved mark or more than 12 characters
    Refused,     ///< nothing stored: a value that the cell may not hold, for the reason in `Message`
    NotEditable,
};

struct EditOutcome {
    EditResult Result = EditResult::Unchanged;
    std::string FieldName;  ///< for "Cannot decipher ... value(s)"
    std::string Message;    ///< why the value was refused

    bool operator==(const EditOutcome&) const = default;
};

/// Reads `typed` into the cell of `edit`. Empty text means 0. A cleared name or type becomes `BlankUnitName` or
/// `BlankUnitType`. Results are not marked invalid: that is for the caller, which knows what follows from the edit.
EditOutcome StoreCellText(Model& model, const CellEdit& edit, std::string_view typed);

/// A name as the lattice table stores it, without leading and trailing blanks; none if it has more than 12 characters
/// or one of the marks that the editor reserves, which no name typed may hold: dropping them or cutting the name
/// could make it that of another family.
std::optional<NameText> EditedUnitName(std::string_view typed);

/// The marks that the editor gives a meaning of its own.
inline constexpr std::string_view ReservedNameMarks = "<>*%#~$_?@^!|/{}&";

/// Stores of the kick tables: a dipole kick [rad] of one plane, a quadrupole gradient error whose partner in the
/// other plane has the opposite sign, and a skew error that both planes share.
CellStore DipoleKickStore(Plane plane);
CellStore QuadrupoleKickStore(Plane plane);
CellStore SkewKickStore();

}  // namespace kesta::ui
