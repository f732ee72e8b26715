/*
 * Describes the two tables that set up a numerical matching: the parameters and limits chosen for
 * each unit, and the boundary conditions at the entry, two middle points and the exit. Cells read
 * the matching data through closures and can be edited only in the matching mode. A typed boundary
 * value first passes a check that returns the reason for a refusal, and only the write changes the
 * model. At the exit, a relation between optics functions can take the place of the number shown.
 */
#include "ui/tables/matching_tables.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/number_text.h"
#include "base/text.h"
#include "core/matching/mismatch.h"
#include "ui/tables/cell_text.h"

namespace kesta::ui {
namespace {

bool EditedInMatching(const Model& model)
{
    return model.State.ModeName == Mode::NumericalMatching;
}

// The order is that of MatchLabels, which is read from 1: heading 0, "Length", stands over label
// 1.
constexpr const char* ParameterHeadings[MatchParameterCount][2] = {
    {"Length", "[m]"},         {"H-bend", "[rad]"},      {"V-bend", "[rad]"},    {"Edge angle-1", "[rad]"},
    {"Edge angle-2", "[rad]"}, {"k or kL", "[m-2,m-1]"}, {"Move in", "lattice"},
};

// Minimum and maximum alternate, in the order of MatchUnitValues, which is read from 1: the bend
// limits are headings 2 and 3 and values 3 and 4.
constexpr const char* LimitHeadings[8][2] = {
    {"Min. lgth", "[m]"},    {"Max. lgth", "[m]"},    {"Min. bend", "[rad]"},     {"Max. bend", "[rad]"},
    {"Min. angle", "[rad]"}, {"Max. angle", "[rad]"}, {"Min. k,kL", "[m-2,m-1]"}, {"Max. k,kL", "[m-2,m-1]"},
};

// Only slots 1 to MaxMatchUnits are looked up in the matching cells. Units beyond them show an
// empty label and a limit of zero, and an edit of their limits changes nothing.
bool InMatching(int slot)
{
    return slot >= 1 && slot <= MaxMatchUnits;
}

/// The marks of the exit relations that stand in place of a value: painted, and as cell text.
struct RelationMark {
    const char* Painted;
    const char* Text;
};

/// What replaces the exit value of a line of the boundary conditions, if anything; a later relation overwrites an
/// earlier one.
const RelationMark* ExitRelation(const MatchConditionFlags& flags, int line)
{
    // The marks are static because the function returns a pointer to one of them.
    static constexpr RelationMark beta{"..betax = betaz..", "..betax = betaz.."};
    static constexpr RelationMark equalAlpha{".alphax = alphaz.", ".alphax = alphaz."};
    static constexpr RelationMark oppositeAlpha{".alphax= -alphaz.", ".alphax= -alphaz."};
    static constexpr RelationMark collimation{".D'/D= -alph/bet.", "D'/D= -alpha/beta"};
    const auto& relation = flags.MatchRelationFlags;
    const RelationMark* mark = nullptr;
    if (relation[0] && (line == 2 || line == 8)) mark = &beta;
    if (relation[1] && (line == 5 || line == 11)) mark = &equalAlpha;
    if (relation[2] && (line == 5 || line == 11)) mark = &oppositeAlpha;
    if (relation[3] && (line == 2 || line == 5 || line == 14 || line == 17)) mark = &collimation;
    return mark;
}

/// Why a value may not stand in a line of the boundary conditions of a column; empty where it may.
std::string BoundaryValueRefusal(const Matching& matching, int line, int column, double value)
{
    // A negative weight makes the merit fall as the optics move away, and a beta of zero or below is no beam: the
    // entry's would become the start of the line.
    if (line % 3 == 0 && !(std::isfinite(value) && value >= 0)) {
        return "A weight must be zero or positive.  Enter 0 to remove a boundary constraint.";
    }
    const bool beta = line == 1 || line == 2 || line == 7 || line == 8;
    if (beta && !(std::isfinite(value) && value > 0)) return "A beta function must be greater than zero.";
    // The term that a weight and a wanted value make with the present value, which the entry's never do: one too
    // large for a number would leave the search nothing to compare.
    const int kind = line % 3;  // 1 present, 2 wanted, 0 weight
    if (column > 0 && kind != 1) {
        const auto& rows = matching.MatchTargetRows;
        const int first = line - (kind == 2 ? 1 : 2);
        const double present = rows[first][column];
        // The typed value stands in for the one it would replace, and the other two come from the
        // rows, so the term is tested as it would be after the edit.
        const double wanted = kind == 2 ? value : rows[first + 1][column];
        const double weight = kind == 0 ? value : rows[first + 2][column];
        const double difference = present - wanted;
        // A difference of 1e200 with weight 1 gives 1e400, beyond the range of a double, and is
        // refused. A weight of zero removes the constraint, so it passes whatever the difference.
        if (weight != 0 && std::isfinite(difference) && !std::isfinite(weight * difference * difference)) {
            return "The weight times the square of the difference between the wanted and the present value is too "
                   "large for a number.  Enter a smaller weight or a wanted value nearer the present one.";
        }
    }
    return {};
}

}  // namespace

TableKind DescribeMatchVariables(const Model& model)
{
    const Matching& matching = model.Matching;
    TableKind table = OneLinePerUnit(model, TableOf(Result::LineTwissInput), "SELECTION OF MATCHING PARAMETERS");
    table.LastPaintedLine = model.Lattice.UnitCount;  // the end row is left empty, though a single cell shows it
    for (int c = 0; c < MatchParameterCount; ++c) {
        // One closure serves both the painted value and the cell text, so the two cannot disagree.
        const auto label = [&matching, c](const CellPlace& place) {
            return InMatching(place.Slot) ? matching.Cells[place.Slot].MatchLabels[c + 1].String() : std::string{};
        };
        // The cell text gets nine blanks after the label, which brings a label of eight characters
        // to seventeen.
        table.Columns.push_back(
            {.Heading = {ParameterHeadings[c][0], ParameterHeadings[c][1]},
             .Value = [label](const CellPlace& place) { return CellValue{label(place)}; },
             .Centred = true,
             .CellTextOf = [label](const CellPlace& place) { return label(place) + std::string(17 - 8, ' '); }});
    }
    for (int k = 0; k < 8; ++k) {
        const auto limit = [&matching, k](const CellPlace& place) {
            return InMatching(place.Slot) ? matching.Cells[place.Slot].MatchUnitValues[k + 1] : 0.0;
        };
        // The same limit is fitted to a width of 8 for painting and to CellWidth for a single
        // cell. The write goes through the model it is given, since the one captured for reading
        // is const.
        table.Columns.push_back({
            .Heading = {LimitHeadings[k][0], LimitHeadings[k][1]},
            .Decimals = 4,
            .Value = [limit](const CellPlace& place) { return CellValue{FittedNumber(limit(place), 8, 4)}; },
            .Store = CellStore{.Write =
                                   [k](Model& m, const CellPlace& place, const TypedValue& value) {
                                       if (InMatching(place.Slot)) {
                                           m.Matching.Cells[place.Slot].MatchUnitValues[k + 1] =
                                               std::get<double>(value);
                                       }
                                   }},
            .Centred = true,
            .CellTextOf = [limit](const CellPlace& place) { return FittedNumber(limit(place), CellWidth, 4); },
        });
    }
    // The shared end column is not centred by this call's arguments, so the copy is changed before
    // it is added.
    Column end = EndColumn("End", "-----No Data-----");
    end.Centred = true;
    table.Columns.push_back(end);
    table.Editable = [&model](const CellPlace&, int) { return EditedInMatching(model); };
    return table;
}

TableKind DescribeBoundaryConditions(const Model& model)
{
    const Matching& matching = model.Matching;
    const MatchConditionFlags& flags = matching.Conditions;
    const AuxiliaryRows& rows = model.Condensed;
    TableKind table = OneLinePerUnit(model, TableOf(Result::MatchTargets), "DEFINING BOUNDARY CONDITIONS");
    // The labels of the rows stand in the names and types of the slots behind the lattice.
    table.SlotOffset = rows.CondensedFirstSlot - 1;
    // A line number is used directly as an index into MatchTargetRows, so the count is held to the
    // rows that exist; a negative count gives an empty table.
    table.LastLine = table.LastPaintedLine = table.LastNamedLine =
        std::clamp(rows.CondensedUnitCount, 0, MatchTargetRowCount);
    table.EndRows.clear();
    table.LinePainted = [&flags, &model](int line) {
        if (line >= 13 && line <= 18) return flags.DispersionX;
        if (line >= 19 && line <= 24) return flags.DispersionZ;
        if (line >= 25) {
            const MatchConditionFlags inForce = MatchConditionsInForce(model);
            return inForce.PhaseAdvances || inForce.Emittances || inForce.BeamSizes;
        }
        return true;
    };
    // Whether a middle point is used is copied when the table is built, while its values are read
    // at each call. A change of that flag shows only in a newly built description.
    const auto point = [&matching](int column, bool used) {
        return [&matching, column, used](const CellPlace& place) {
            return used ? CellValue{matching.MatchTargetRows[place.Line][column]} : CellValue{};
        };
    };
    // The refusal reads the rows as they are when the value is typed, so a weight is judged
    // against the wanted value entered just before it.
    const auto store = [&matching](int column) {
        return CellStore{.Write =
                             [column](Model& m, const CellPlace& place, const TypedValue& value) {
                                 m.Matching.MatchTargetRows[place.Line][column] = std::get<double>(value);
                             },
                         .Refusal =
                             [&matching, column](const CellPlace& place, const TypedValue& value) {
                                 return BoundaryValueRefusal(matching, place.Line, column, std::get<double>(value));
                             }};
    };
    const auto unit = [](int index) { return PadLeft(std::to_string(index), 5); };
    table.Columns = {
        {.Heading = {"Entry point", "1"}, .Decimals = 8, .Value = point(0, true), .Store = store(0)},
        {.Heading = {"Mid. point 1", unit(matching.MatchMid1Unit)},
         .Decimals = 8,
         .Value = point(1, flags.Mid1Used),
         .Store = store(1)},
        {.Heading = {"Mid. point 2", unit(matching.MatchMid2Unit)},
         .Decimals = 8,
         .Value = point(2, flags.Mid2Used),
         .Store = store(2)},
        {.Heading = {"Exit point", unit(model.Lattice.UnitCount)},
         .Decimals = 8,
         .Value =
             [&matching, &flags](const CellPlace& place) {
                 // The mark only covers the number: the row keeps its value, which shows again
                 // once the relation is switched off.
                 if (const RelationMark* mark = ExitRelation(flags, place.Line)) return CellValue{mark->Painted};
                 return CellValue{matching.MatchTargetRows[place.Line][3]};
             },
         .Store = store(3),
         .CellTextOf =
             [&matching, &flags](const CellPlace& place) {
                 // A single cell applies the same test as the painter but takes the mark's other
                 // wording, which differs for the collimation relation.
                 if (const RelationMark* mark = ExitRelation(flags, place.Line)) return std::string{mark->Text};
                 return CellValueText(matching.MatchTargetRows[place.Line][3]);
             }},
        EndColumn(),
    };
    table.Editable = [&model](const CellPlace&, int) { return EditedInMatching(model); };
    return table;
}

}  // namespace kesta::ui
