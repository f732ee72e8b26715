/*
 * Describes the tables of lattice fields, transfer matrices and survey geometry, and how an edit
 * of a lattice field is stored. The lattice columns are generated from the field declarations: a
 * generic visitor learns the type of each field at compile time, and that type decides how a value
 * is shown, what input is accepted and how it is written back. The input kind and the write must
 * therefore agree on the type. The two matrix tables share one set of columns and differ in the
 * slots they read. Closures refer to the model, which must outlive the tables.
 */
#include "ui/tables/lattice_tables.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/model/families.h"
#include "core/optics/bend_geometry.h"
#include "ui/tables/path_lengths.h"

namespace kesta::ui {
namespace {

/// A cell's value as the table holds it: names and keywords as text.
template <class Field>
CellValue AsCell(const Field& value)
{
    if constexpr (std::is_same_v<Field, NameText>) {
        return value.String();
    } else if constexpr (std::is_same_v<Field, TypeKeyword>) {
        return std::string{value.View()};
    } else {
        // Numbers and letters pass through unconverted, so a new field type must either be one
        // that CellValue accepts or get a branch of its own above.
        return value;
    }
}

// The visitor hands the lambda the declaration that belongs to the field, with its member type, so
// one body serves them all. The cell keeps its default value if the lambda is not called.
CellValue FieldValue(const Lattice& lattice, UnitField field, int slot)
{
    CellValue cell;
    VisitUnitField(field, [&](const auto& declared) { cell = AsCell(Of(lattice, slot, declared.Place)); });
    return cell;
}

// Finds the input kind from the member's type alone: the expression in decltype is never
// evaluated, so no unit is needed. Real is the answer for whatever type none of the tests names.
// The result must fit the alternative that LatticeFieldStore takes out of the typed value.
CellInput InputOf(UnitField field)
{
    CellInput input = CellInput::Real;
    VisitUnitField(field, [&](const auto& declared) {
        using Field = std::remove_cvref_t<decltype(Of(std::declval<const Unit&>(), declared.Place))>;
        if constexpr (std::is_same_v<Field, NameText>) input = CellInput::Name;
        if constexpr (std::is_same_v<Field, TypeKeyword>) input = CellInput::Type;
        if constexpr (std::is_same_v<Field, int>) input = CellInput::Integer;
        if constexpr (std::is_same_v<Field, char>) input = CellInput::Letter;
    });
    return input;
}

/// Units whose strengths the matching mode leaves to their own tables.
bool MatchingLeavesAlone(const TypeKeyword& type)
{
    switch (type.Kind()) {
        case UnitKind::Sextupole:
        case UnitKind::SkewQuadrupole:
        case UnitKind::Solenoid:
        case UnitKind::Multipole: return true;
        // This type is recognised by its keyword text, unlike the four kinds above.
        default: return type.View() == "RFGAP";
    }
}

/// The fields that the matching mode lets the user edit in the lattice table.
constexpr FieldSet MatchingEditsFields{UnitField::Length,          UnitField::BendAngleH, UnitField::BendAngleV,
                                       UnitField::EdgeAngle1,      UnitField::EdgeAngle2, UnitField::QuadGradient,
                                       UnitField::ThinQuadStrength};

/// Which cells of the lattice table a double click edits, by mode. A column of the table is numbered as its field.
auto LatticeCellsEditable(const Model& model)
{
    return [&model](const CellPlace& place, int column) {
        // Lines behind the last unit belong to no unit, so they refuse an edit in every mode,
        // before the slot is used.
        if (place.Line > model.Lattice.UnitCount) return false;
        switch (model.State.ModeName) {
            case Mode::Edit: return true;
            case Mode::NumericalMatching:
                // The name can be edited for every unit, whatever its type; the fields depend on
                // it. The range test comes before the cast, so that only the number of a real
                // field is turned into a UnitField.
                return column == NameColumn ||
                       (column >= FirstValueColumn && column <= static_cast<int>(LastUnitField) &&
                        MatchingEditsFields.Has(static_cast<UnitField>(column)) &&
                        !MatchingLeavesAlone(model.Lattice.UnitType[place.Slot]));
            default: return false;
        }
    };
}

/// The 2×2 block and the place in it of element (i, j) of a 6×6 matrix, such as "hv12" for R14.
std::string MatrixHeading(int i, int j)
{
    constexpr char planes[] = "hhvvss";
    // The first two characters name the planes of row and column, the last two the place within
    // the block. Element (6, 5) gives 's', 's', then 5 % 2 = 1 and 4 % 2 = 0, hence "ss21".
    return {planes[i - 1], planes[j - 1], static_cast<char>('1' + (i - 1) % 2), static_cast<char>('1' + (j - 1) % 2)};
}

std::vector<Column> MatrixColumns(const UnitMatrices& matrices)
{
    std::vector<Column> columns;
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) {
            // Columns run row by row, so element (i, j) is at index 6(i - 1) + (j - 1), and (2, 1)
            // is at 6. Each closure goes by the slot and not the line, which lets the condensed
            // table reuse it with an offset.
            columns.push_back(
                {.Heading = {MatrixHeading(i, j), ""},
                 .Decimals = 6,
                 .Value = [&matrices, i, j](const CellPlace& place) { return CellValue{matrices[place.Slot](i, j)}; }});
        }
    }
    columns.push_back(EndColumn());
    return columns;
}

}  // namespace

// The input kind is settled here once, while the write looks up the field's declaration again at
// each edit.
CellStore LatticeFieldStore(UnitField field)
{
    return {.Input = InputOf(field), .Write = [field](Model& model, const CellPlace& place, const TypedValue& value) {
                // The edit is made on a copy of the whole unit, which goes back in one step
                // through SetUnit.
                Unit unit = GetUnit(model.Lattice, place.Slot);
                VisitUnitField(field, [&](const auto& declared) {
                    auto& member = Of(unit, declared.Place);
                    using Field = std::remove_cvref_t<decltype(member)>;
                    if constexpr (std::is_same_v<Field, NameText> || std::is_same_v<Field, TypeKeyword>) {
                        // Names and keywords arrive as text and are built anew from it.
                        member = Field{std::get<std::string>(value)};
                    } else {
                        // std::get throws std::bad_variant_access if the value holds another type,
                        // so the input kind from InputOf must lead to exactly this one.
                        member = std::get<Field>(value);
                    }
                });
                SetUnit(model.Lattice, place.Slot, unit);
                // This must come after SetUnit: the call receives only the slot and the field, so
                // it has to find the new value in the lattice.
                if (SharedByFamily(field)) PropagateToSameNamedUnits(model.Lattice, place.Slot, field);
            }};
}

TableKind DescribeLatticeElements(const Model& model)
{
    TableKind table =
        OneLinePerUnit(model, TableOf(Result::Lattice),
                       OpticsTitle(model, "LATTICE ELEMENTS, Off-Axis dp/p=", "LATTICE ELEMENTS (Distorted Orbit)",
                                   "LATTICE ELEMENTS (On-Axis)"));
    // The row painter leaves the end row to single cells, which show what its slot holds.
    table.LastPaintedLine = model.Lattice.UnitCount;
    // The rows set by OneLinePerUnit are dropped, and an "End" row is put back in every mode but
    // Edit.
    table.EndRows.clear();
    if (model.State.ModeName != Mode::Edit) table.EndRows.push_back({model.Lattice.EndSlot(), "End"});
    ForEachUnitField([&](const auto& declared) {
        const FieldFacts& column = declared.Facts;
        // The rest keep the order of the declarations. LatticeCellsEditable depends on it, since
        // it takes a column's number for that of its field.
        if (column.Field == UnitField::Name || column.Field == UnitField::Type) return;  // the line's own columns
        table.Columns.push_back(
            {.Heading = {std::string{column.Top}, std::string{column.Bottom}},
             .Decimals = column.Decimals,
             .Value = [&lattice = model.Lattice,
                       field = column.Field](const CellPlace& place) { return FieldValue(lattice, field, place.Slot); },
             .Store = LatticeFieldStore(column.Field)});
    });
    // Name and type have no entry among the columns, so their stores are attached to the table
    // itself.
    table.NameStore = LatticeFieldStore(UnitField::Name);
    table.TypeStore = LatticeFieldStore(UnitField::Type);
    table.Editable = LatticeCellsEditable(model);
    return table;
}

TableKind DescribeMatrices(const Model& model)
{
    const int n = model.Lattice.UnitCount;
    TableKind table = OneLinePerUnit(
        model, TableOf(Result::Matrices),
        OpticsTitle(model, "MATRIX COEFFICIENTS, Off-Axis dp/p=", "MATRIX COEFFICIENTS (Distorted Orbit)",
                    "MATRIX COEFFICIENTS (On-Axis)"));
    table.LastLine = table.LastPaintedLine = table.LastNamedLine = n + 2;
    if (model.State.ModeName == Mode::Ring) {
        // The labels of both modes are twelve characters long, padded with blanks where needed.
        table.EndRows = {{n + 1, " 1 Turn 3x3 "}, {n + 2, " 1 Turn 6x6 "}};
    } else {
        table.EndRows = {{n + 1, "1 Transit3x3"}, {n + 2, "1 Transit6x6"}};
    }
    table.Columns = MatrixColumns(model.UnitMatrix);
    table.Detail = LineDetail::UnitMatrix;
    table.LastDetailLine = n + 2;
    return table;
}

TableKind DescribeCondensedMatrices(const Model& model)
{
    const AuxiliaryRows& condensed = model.Condensed;
    const int count = condensed.CondensedUnitCount;
    TableKind table =
        OneLinePerUnit(model, TableOf(Result::CondensedMatrices), "CONDENSED LATTICE MATRIX COEFFICIENTS");
    table.SlotOffset = condensed.CondensedFirstSlot - 1;
    table.LastLine = table.LastPaintedLine = table.LastNamedLine = count + 2;
    table.EndRows = {{count + 1, " 1 Turn 3x3 "}, {count + 2, " 1 Turn 6x6 "}};
    table.Columns = MatrixColumns(model.UnitMatrix);
    table.Detail = LineDetail::UnitMatrix;
    table.LastDetailLine = count + 2;
    return table;
}

TableKind DescribeGeometry(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    const Survey& survey = model.Survey;
    TableKind table =
        OneLinePerUnit(model, TableOf(Result::Geometry),
                       OpticsTitle(model, "LATTICE GEOMETRY, Off-Axis dp/p=", "LATTICE GEOMETRY (Distorted Orbit)",
                                   "LATTICE GEOMETRY (On-Axis)"));
    // The sums are made once for the table, not for each cell. The closure of the "Sum lgth"
    // column shares ownership, which keeps them alive after this function returns and spares a
    // copy when the closure is copied.
    const auto sums = std::make_shared<const PathLengths>(lattice);
    // Turns a geometry function and a plane into a column value, so that radius and sagitta need
    // no closure of their own for each plane. The result is worked out from the lattice whenever a
    // cell is read.
    const auto bend = [&lattice](double (*geometry)(const Lattice&, int, Plane), Plane plane) {
        return FromSlot([&lattice, geometry, plane](int slot) { return geometry(lattice, slot, plane); });
    };
    // Each survey array pairs a position with an angle, and the angles have names of their own:
    // that of SurveyX is the horizontal angle, that of SurveyY the tilt and that of SurveyZ the
    // elevation.
    table.Columns = {
        {.Heading = {"Survey-X", "[m]"}, .Decimals = 4, .Value = PerUnit(survey.SurveyX, &Coordinate::Position)},
        {.Heading = {"Survey-Y", "[m]"}, .Decimals = 4, .Value = PerUnit(survey.SurveyY, &Coordinate::Position)},
        {.Heading = {"Survey-Z", "[m]"}, .Decimals = 4, .Value = PerUnit(survey.SurveyZ, &Coordinate::Position)},
        {.Heading = {"Horiz. ang.", "[rad]"}, .Decimals = 5, .Value = PerUnit(survey.SurveyX, &Coordinate::Angle)},
        {.Heading = {"Tilt", "[rad]"}, .Decimals = 5, .Value = PerUnit(survey.SurveyY, &Coordinate::Angle)},
        {.Heading = {"Elevation", "[rad]"}, .Decimals = 5, .Value = PerUnit(survey.SurveyZ, &Coordinate::Angle)},
        {.Heading = {"Orbit lgth", "[m]"}, .Decimals = 4, .Value = PerUnit(lattice.UnitLength)},
        {.Heading = {"Sum lgth", "[m]"},
         .Decimals = 4,
         .Value = [sums](const CellPlace& place) { return CellValue{sums->FromStart(place.Line)}; }},
        GapColumn(),
        {.Heading = {"Lin. step", "[m]"}, .Decimals = 4, .Value = FromSlot([&lattice](int slot) {
                                                             return BendChordLength(lattice, slot);
                                                         })},
        {.Heading = {"Theta-x", "[rad]"}, .Decimals = 6, .Value = PerUnit(lattice.BendAngleH)},
        {.Heading = {"Theta-z", "[rad]"}, .Decimals = 6, .Value = PerUnit(lattice.BendAngleV)},
        {.Heading = {"Radius-x", "[m]"}, .Decimals = 4, .Value = bend(BendRadius, Plane::Horizontal)},
        {.Heading = {"Radius-z", "[m]"}, .Decimals = 4, .Value = bend(BendRadius, Plane::Vertical)},
        {.Heading = {"Sagitta-x", "[m]"}, .Decimals = 5, .Value = bend(BendSagitta, Plane::Horizontal)},
        {.Heading = {"Sagitta-z", "[m]"}, .Decimals = 5, .Value = bend(BendSagitta, Plane::Vertical)},
        EndColumn(),
    };
    return table;
}

}  // namespace kesta::ui
