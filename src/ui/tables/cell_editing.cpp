/*
 * Takes an edit from the cursor cell to the model. BeginCellEdit fixes the absolute line and
 * column and the text shown; StoreCellText later describes the table afresh, reads the typed text
 * by the column's kind of input, lets the column refuse the value and only then writes it. The
 * caller keeps the CellEdit between the two calls, since nothing is remembered here. The kick
 * stores at the end supply write functions for columns of kicks.
 */
#include "ui/tables/cell_editing.h"

#include <algorithm>
#include <cctype>

#include "base/number_text.h"
#include "base/text.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_view.h"

namespace kesta::ui {
namespace {

// The type of the result has to match the kind of input, because the write functions pick it by
// type: RealOf throws if it is given an int, hence 0.0 and not 0 for an empty real.
std::optional<TypedValue> ReadTyped(const Model& model, CellInput input, std::string_view typed)
{
    const std::string_view trimmed = Trim(typed);
    switch (input) {
        case CellInput::Name: {
            const std::optional<NameText> name = EditedUnitName(typed);
            if (!name) return std::nullopt;
            return name->String();
        }
        // A type is taken untrimmed and cut to the keyword's length, so leading blanks count and a
        // longer text is not refused.
        case CellInput::Type: return std::string{typed.substr(0, TypeKeyword{}.View().size())};
        case CellInput::Letter: {
            const char letter = trimmed.empty() ? model.Settings.DefaultApertureShape : trimmed.front();
            // toupper takes values in the range of unsigned char and returns an int; the outer
            // cast makes the result a letter again rather than a number.
            return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        }
        case CellInput::Integer: {
            if (trimmed.empty()) return 0;
            if (const auto integer = ParseInteger(trimmed)) return *integer;
            return std::nullopt;
        }
        case CellInput::Real: {
            if (trimmed.empty()) return 0.0;
            if (const auto real = ParseReal(trimmed)) return *real;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string FieldNameOf(const TableKind& table, int column)
{
    const Column* value = table.ColumnAt(column);
    return value ? std::string{Trim(value->Heading.Top)} : std::string{};
}

double RealOf(const TypedValue& value)
{
    return std::get<double>(value);
}

CellStore KickStore(auto write)
{
    // `write` is captured by value because the store is used after this call has returned.
    return {.Input = CellInput::Real, .Write = [write](Model& model, const CellPlace& place, const TypedValue& value) {
                write(model.Orbit.KickArray[place.Slot], RealOf(value));
            }};
}

}  // namespace

std::optional<NameText> EditedUnitName(std::string_view typed)
{
    const std::string_view trimmed = Trim(typed);
    if (trimmed.size() > NameText::MaxLength || trimmed.find_first_of(ReservedNameMarks) != std::string_view::npos) {
        return std::nullopt;
    }
    return trimmed.empty() ? BlankUnitName : NameText{trimmed};
}

std::optional<CellEdit> BeginCellEdit(const Model& model, const TableView& view)
{
    const auto table = DescribeTable(model);
    if (!table) return std::nullopt;
    const int line = LineOfRow(view, view.CursorRow);
    const int column = ColumnOfScreen(view, view.CursorColumn);
    // HasLine comes first so that PlaceOf is asked only about a line that the table has;
    // StoreCellText keeps the same order.
    if (!table->HasLine(line) || !table->StoreAt(column) || !table->Editable(table->PlaceOf(line), column)) {
        return std::nullopt;
    }
    return CellEdit{.Line = line, .Column = column, .Text = CellText(model, *table, line, column)};
}

EditOutcome StoreCellText(Model& model, const CellEdit& edit, std::string_view typed)
{
    const auto table = DescribeTable(model);
    if (!table || !table->HasLine(edit.Line)) return {EditResult::NotEditable};
    const CellPlace place = table->PlaceOf(edit.Line);
    const CellStore* store = table->StoreAt(edit.Column);
    if (!store || !table->Editable(place, edit.Column)) return {EditResult::NotEditable};
    // The comparison is of text, not of values: "1.50" typed over "1.5" goes on to be stored. It
    // also comes before the name check, so a name that is left as it was is not tested against the
    // rules.
    if (Trim(typed) == Trim(edit.Text)) return {EditResult::Unchanged};
    // ReadTyped would fail on such a name as well; asking here first gives the user NotAName
    // instead of Unreadable.
    if (store->Input == CellInput::Name && !EditedUnitName(typed)) return {EditResult::NotAName};
    const auto value = ReadTyped(model, store->Input, typed);
    if (!value) return {EditResult::Unreadable, FieldNameOf(*table, edit.Column)};
    if (store->Refusal) {
        // An empty reason means that the column accepts the value.
        if (std::string why = store->Refusal(place, *value); !why.empty()) return {EditResult::Refused, {}, why};
    }
    store->Write(model, place, *value);
    return {EditResult::Stored};
}

CellStore DipoleKickStore(Plane plane)
{
    return KickStore([plane](Kick& kick, double value) { InPlane(plane, kick.H, kick.V) = value; });
}

// Either plane's column sets the whole pair: 0.5 typed as horizontal gives H = 0.5 and V = -0.5,
// typed as vertical H = -0.5 and V = 0.5.
CellStore QuadrupoleKickStore(Plane plane)
{
    return KickStore([plane](Kick& kick, double value) {
        const bool x = plane == Plane::Horizontal;
        kick.H = x ? value : -value;
        kick.V = x ? -value : value;
    });
}

CellStore SkewKickStore()
{
    return KickStore([](Kick& kick, double value) { kick.H = kick.V = value; });
}

}  // namespace kesta::ui
