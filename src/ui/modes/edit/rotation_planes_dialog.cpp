/*
 * Edits the rotation planes in a dialog whose handlers write straight into the model's table, so
 * closing the dialog takes nothing back. An add passes a chain of checks before the table is
 * touched; the refusal of a full table, the refresh of the list and the deletion come from the
 * shared `EntryList`. List rows count from 0 and table entries from 1, so a row becomes an entry
 * by adding 1. A tidying pass follows once the dialog has closed.
 */
#include "ui/modes/edit/rotation_planes_dialog.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/numbers.h"
#include "core/editor/table_editing.h"
#include "core/model/table_entries.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/messages.h"
#include "ui/modes/edit/entry_list.h"

namespace kesta::ui {
namespace {

using namespace platform;

// The two groups of the dialog use ids 110 and 111 directly, so a new control must avoid those as
// well.
constexpr int UnitField = 102, AngleField = 103, AddButton = 100, DeleteButton = 101, PlaneList = 107;
constexpr int FullNotice = 105;
constexpr int FinishedButton = 1;

// With an index of up to four digits and a number of up to ten characters, 16 characters surround
// the name, so the cut to 40 takes effect only for names longer than 24.
std::string ListLine(const RotationPlaneRecord& plane)
{
    return fmt::format("{:>4}_{}_{:>10}", plane.UnitIndex, plane.UnitName.View(), ShownNumber(plane.TiltAngle, 6))
        .substr(0, 40);
}

// Entry k lands in row k - 1, which the handlers rely on when they turn a chosen row back into an
// entry.
std::vector<std::string> ListLines(const UnitTable<RotationPlaneRecord>& table)
{
    std::vector<std::string> lines;
    for (int k = 1; k <= CountEntries(table); ++k) lines.push_back(ListLine(table[k]));
    return lines;
}

/// Shows a plane in the two fields; an untouched angle reads back exactly.
void ShowPlane(Dialog& dialog, const RotationPlaneRecord& plane)
{
    dialog.SetText(UnitField, fmt::format("{:>4}", plane.UnitIndex));
    dialog.SetNumber(AngleField, AsFixed(plane.TiltAngle, 6));
}

}  // namespace

bool RunRotationPlanesDialog(Owner owner, Model& model, const TableView& view)
{
    UnitTable<RotationPlaneRecord>& table = model.Tables.RotationPlaneTable;
    const Lattice& lattice = model.Lattice;
    const EntryList planes{table, PlaneList, FullNotice, [&table] { return ListLines(table); },
                           "The memory for rotation planes is full (max. 25).  "};
    bool changed = false;

    Dialog dialog{
        "ROTATION  PLANES",
        {Columns{
             {{Group{110,
                     "ROTATION PLANE:",
                     {Note{"Rotation starts at entry to:"}, Edit{UnitField, "Unit index", "", 8},
                      Edit{AngleField, "Angle [radian]", "0.0", 12}, Button{AddButton, "Add to, or Edit list"}}},
               Group{
                   111, "DELETE ENTRY:", {Note{"Select entry in list box"}, Button{DeleteButton, "Delete from list"}}}},
              {List{PlaneList, "", ListLines(table), -1, 10, 34},
               Static{FullNotice, "", fmt::format("Memory full ({:4})", MaxTableEntries)}}}},
         Note{"NOTES:  - The rotation of the lattice elements is applied from the entry to element entered in the list "
              "box up to the next rotation plane.  - The rotation is positive if it is clockwise when looking in the "
              "beam direction.  - Each rotation angle is defined with respect to the median plane of the normal modes "
              "in the previous section."},
         Note{"This feature is designed for structures such as medical gantries."}},
        {Button{FinishedButton, "Finished", true}}};

    const int count = CountEntries(table);
    if (count > 0) {
        ShowPlane(dialog, table[1]);
        dialog.SetRow(PlaneList, 0);
    } else {
        // With no line selected, cursor row 3 and top row 10, the proposal is 3 + 10 - 1 = 12,
        // padded to four places.
        dialog.SetText(UnitField, fmt::format("{:>4}", ProposedUnit(view)));
    }
    dialog.Show(FullNotice, count == MaxTableEntries);

    dialog.OnChange(AddButton, [&](Dialog& d) {
        if (planes.RefuseIfFull(d)) return;
        const std::optional<int> unit = d.Integer(UnitField);
        if (!unit) {
            ShowMessageCode(d, MessageCode::CannotDecipher, "index");
            d.Focus(UnitField);
            return;
        }
        const std::optional<double> angle = d.Real(AngleField);
        if (!angle) {
            ShowMessageCode(d, MessageCode::CannotDecipher, "angle");
            d.Focus(AngleField);
            return;
        }
        // Units count from 1, and the last one, `UnitCount` itself, is allowed. This has to come
        // before the add, which receives the index as a unit of the lattice.
        if (*unit < 1 || *unit > lattice.UnitCount) {
            ShowMessageCode(d, MessageCode::OutsideLattice, "Index");
            d.Focus(UnitField);
            return;
        }
        // Both limits are allowed. The negated form also refuses a NaN, for which each comparison
        // is false.
        if (!(*angle >= -Pi && *angle <= Pi)) {
            ShowMessage(d, "FAULT", "The rotation (tilt) must be in the range -Pi to +Pi.", Icon::Information,
                        Buttons::RetryCancel);
            d.Focus(AngleField);
            return;
        }
        AddRotationPlane(table, lattice, *unit, *angle);
        changed = true;
        planes.Changed(d, CountEntries(table));
    });

    dialog.OnChange(DeleteButton, [&](Dialog& d) {
        const std::optional<int> row = planes.DeleteChosen(d);
        if (!row) return;
        changed = true;
        // Of five entries, deleting row 2 leaves four and row 2 is chosen again; deleting row 4
        // leaves no row 4, so the choice is cleared with -1.
        d.SetRow(PlaneList, *row < CountEntries(table) ? *row : -1);  // the next entry, if there is one
    });

    dialog.OnChange(PlaneList, [&](Dialog& d) {
        const int row = d.Row(PlaneList);
        if (row >= 0 && row < CountEntries(table)) ShowPlane(d, table[row + 1]);
    });

    dialog.Run(owner);
    // Runs whether or not something was edited, and does not count as a change in the answer.
    TidyRotationPlanes(table);
    return changed;
}

}  // namespace kesta::ui
