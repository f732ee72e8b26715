/*
 * Finds the describer for a display kind, lets it build the table from the model and then cuts the
 * line limits to what the arrays hold. The TableKind methods translate absolute columns and table
 * lines into columns, stores, slots and names. The remaining functions are the shared pieces from
 * which the describers assemble their tables.
 */
#include "ui/tables/table_kind.h"

#include <algorithm>
#include <utility>

#include "base/number_text.h"
#include "core/model/unit_search.h"
#include "ui/tables/aids_tables.h"
#include "ui/tables/coupled_tables.h"
#include "ui/tables/coupling_tables.h"
#include "ui/tables/kick_tables.h"
#include "ui/tables/lattice_tables.h"
#include "ui/tables/matching_tables.h"
#include "ui/tables/orbit_tables.h"
#include "ui/tables/track_tables.h"
#include "ui/tables/twiss_tables.h"

namespace kesta::ui {
namespace {

/// Every kind of table, by the value of `DisplayKind` that shows it.
constexpr std::pair<DisplayKind, TableDescriber> Describers[] = {
    {TableOf(Result::Lattice), DescribeLatticeElements},
    {TableOf(Result::Matrices), DescribeMatrices},
    {TableOf(Result::Twiss), DescribeTwiss},
    {TableOf(Result::Geometry), DescribeGeometry},
    {TableOf(Result::Trajectory), DescribeTrajectory},
    {TableOf(Result::DipoleKicks), DescribeDipoleKicks},
    {TableOf(Result::ClosedOrbit), DescribeClosedOrbit},
    {TableOf(Result::BetatronModulation), DescribeBetatronModulation},
    {TableOf(Result::QuadrupoleKicks), DescribeQuadrupoleKicks},
    {TableOf(Result::Envelopes), DescribeEnvelopes},
    {TableOf(Result::CondensedMatrices), DescribeCondensedMatrices},
    {TableOf(Result::CondensedTwiss), DescribeCondensedTwiss},
    {TableOf(Result::DistributionTracking), DescribeLosses},
    {TableOf(Result::OffAxisOrbit), DescribeOffAxisOrbit},
    {TableOf(Result::LineTwissInput), DescribeMatchVariables},
    {TableOf(Result::MatchTargets), DescribeBoundaryConditions},
    {TableOf(Result::WVectors), DescribeWVectors},
    {TableOf(Result::DifferenceCoupling), DescribeDifferenceCoupling},
    {TableOf(Result::Maps), DescribeSeparatrices},
    {TableOf(Result::SkewKicks), DescribeSkewKicks},
    {TableOf(Result::DistortedOrbit), DescribeDistortedOrbit},
    {TableOf(Result::MagnetDesign), DescribeMagnetDesign},
    {TableOf(Result::SumCoupling), DescribeSumCoupling},
    {TableOf(Result::DrivingTerms), DescribeDrivingTerms},
    {DisplayKind::SigmaMatrices, DescribeSigmaMatrices},
    {DisplayKind::ScattererLayout, DescribeScattererLayout},
    {DisplayKind::FieldDistribution, DescribeFieldDistribution},
    {DisplayKind::ScattererShape, DescribeScattererShape},
    {TableOf(Result::MeasuredOrbit), DescribeMeasuredOrbit},
    {TableOf(Result::TengEdwards), DescribeTengEdwards},
};

/// Slots that the arrays hold.
constexpr int LastSlot = UnitArray<double>::size();

}  // namespace

// Column 4 gives index 0. The unit columns 1 to 3 give a negative index and so null, as does a
// column past the last. The pointer leads into Columns and is valid only while that vector is
// unchanged.
const Column* TableKind::ColumnAt(int column) const
{
    const int index = column - FirstValueColumn;
    return index >= 0 && index < static_cast<int>(Columns.size()) ? &Columns[index] : nullptr;
}

// ColumnAt returns null for the name and type columns, so it cannot replace their stores. The
// final test covers both a column outside the table and one whose optional store is empty.
const CellStore* TableKind::StoreAt(int column) const
{
    const std::optional<CellStore>* store = nullptr;
    if (column == NameColumn) store = &NameStore;
    if (column == TypeColumn) store = &TypeStore;
    if (const Column* value = ColumnAt(column)) store = &value->Store;
    return store && *store ? &**store : nullptr;
}

CellPlace TableKind::PlaceOf(int line) const
{
    if (RunsThroughTurns && UnitCount > 0) {
        return {.Line = line, .Slot = UnitOfPoint(line, UnitCount), .Turn = (line - 1) / UnitCount};
    }
    return {.Line = line, .Slot = line + SlotOffset};
}

std::string_view TableKind::NameOf(const Model& model, int line) const
{
    if (line < 1 || line > LastNamedLine) return {};
    // End rows are searched before the slot is used, so a label wins over whatever name the slot
    // behind that line holds.
    const auto end = std::ranges::find(EndRows, line, &EndRow::Line);
    if (end != EndRows.end()) return end->Label;
    return model.Lattice.UnitName[PlaceOf(line).Slot].View();
}

std::optional<TableKind> DescribeTable(const Model& model, DisplayKind kind)
{
    const auto entry = std::ranges::find(Describers, kind, &std::pair<DisplayKind, TableDescriber>::first);
    if (entry == std::end(Describers)) return std::nullopt;
    TableKind table = entry->second(model);
    // No line may reach past the arrays, whatever the counts say, nor before them: a block behind the lattice that
    // was never built has no lines.
    const int lastLine = table.SlotOffset < 0 ? 0 : std::max(0, LastSlot - table.SlotOffset);
    // LastLine must be cut first, since the painted and named limits are cut to it. With 1000
    // slots and an offset of 200, no line after 800 remains.
    table.LastLine = std::min(table.LastLine, lastLine);
    table.LastPaintedLine = std::min(table.LastPaintedLine, table.LastLine);
    table.LastNamedLine = std::min(table.LastNamedLine, table.LastLine);
    // Cut to the array limit and not to LastLine, because the slot after the end slot may open its
    // detail although it lies past the table's last line.
    table.LastDetailLine = std::min(table.LastDetailLine, lastLine);
    return table;
}

std::vector<DisplayKind> DescribedKinds()
{
    std::vector<DisplayKind> kinds;
    for (const auto& [kind, describe] : Describers) kinds.push_back(kind);
    // Sorting here makes the result independent of the order of entries in Describers.
    std::ranges::sort(kinds);
    return kinds;
}

std::optional<TableKind> DescribeTable(const Model& model)
{
    return DescribeTable(model, model.State.DisplayKind);
}

// Value stays an empty function, as it does in an End column, so a reader must check Role before
// calling it.
Column GapColumn()
{
    return {.Role = ColumnRole::Gap};
}

// The heading is copied, but cellText is kept as a view and must outlive the column, as a string
// literal does.
Column EndColumn(std::string_view heading, std::string_view cellText)
{
    return {.Heading = {std::string{heading}, {}}, .Role = ColumnRole::End, .EndText = cellText};
}

TableKind OneLinePerUnit(const Model& model, DisplayKind kind, std::string title)
{
    const int n = model.Lattice.UnitCount;
    return {.DisplayKind = kind,
            .Title = std::move(title),
            .LastLine = n + 1,
            .LastPaintedLine = n + 1,
            .LastNamedLine = n + 1,
            .EndRows = {{n + 1, "   Exit     "}},
            .UnitCount = n,
            .Editable = [](const CellPlace&, int) { return false; }};
}

std::string OffAxisMomentumText(const Model& model)
{
    const OffAxisRuns& runs = model.OffAxis;
    // Runs are counted from 1; a current run of 0 is read as run 1, and one above the maximum as
    // the last.
    const int current = std::clamp(runs.EquilibriumOrbitCurrent, 1, MaxEquilibriumOrbits);
    return FittedNumber(runs.EquilibriumOrbitStore[current].MomentumDeviation, 8, 5);
}

std::string OpticsTitle(const Model& model, std::string_view offAxis, std::string_view distorted,
                        std::string_view onAxis)
{
    // Off-axis optics win when both options are on. Only this title has a number appended, so its
    // text should end where the number belongs, as in "dp/p=".
    if (model.Options.OffAxisOpticsOn) return std::string{offAxis} + OffAxisMomentumText(model);
    if (model.Options.DistortedOrbitOn) return std::string{distorted};
    return std::string{onAxis};
}

}  // namespace kesta::ui
