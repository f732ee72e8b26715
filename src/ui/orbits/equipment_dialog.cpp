/*
 * Lets the user change the state of monitors and correctors in one plane and writes the outcome
 * back into the model. The lists are first turned into rows, and the buttons change only these
 * rows, redrawing their lines after each press. OK passes the rows to RebuildEquipment; if a list
 * is too long, the user is told and the same dialog runs again. Leaving in any other way answers
 * false without a rebuild.
 */
#include "ui/orbits/equipment_dialog.h"

#include <vector>

#include "base/text.h"
#include "platform/dialog.h"
#include "platform/message_box.h"

namespace kesta::ui {
namespace {

using namespace platform;

enum EditorIds {
    MonitorList = 101,
    RemoveMonitor = 102,
    ZeroSetMonitor = 103,
    CorrectorList = 104,
    RemoveCorrector = 105,
    DiscountRemove = 106,
    DiscountUse = 107,
    EditorOk = 108,
    MonitorGroup = 110,
    CorrectorGroup = 111,
};

// A normal unit has no word, so its line ends after the separator.
std::string_view StateWord(EquipmentState state)
{
    switch (state) {
        case EquipmentState::Removed: return "Removed";
        case EquipmentState::SetZero: return "SetZero";
        case EquipmentState::DiscountRemove: return "Dis.Rem";
        case EquipmentState::DiscountUse: return "Dis.Use";
        case EquipmentState::Normal: break;
    }
    return {};
}

std::vector<std::string> Lines(const Lattice& lattice, const std::vector<EquipmentRow>& rows)
{
    std::vector<std::string> lines;
    for (const EquipmentRow& row : rows) lines.push_back(EquipmentLine(lattice, row));
    return lines;
}

}  // namespace

// Unit 12 begins with two spaces and "12", so the names start in the same column for units up to
// 9999. UnitName is read at row.Unit, which must therefore be a unit of this lattice.
std::string EquipmentLine(const Lattice& lattice, const EquipmentRow& row)
{
    std::string line = PadLeft(std::to_string(row.Unit), 4) + "___" + lattice.UnitName[row.Unit].String() + "___";
    line += StateWord(row.State);
    return line;
}

// Works on rows taken from the lists at the start, and touches the lists only on OK. A false
// answer tells the caller that there is nothing to redraw.
bool EditPickupsAndCorrectors(Owner owner, Model& model, Plane plane)
{
    const bool horizontal = plane == Plane::Horizontal;
    PlaneEquipment& equipment = horizontal ? model.Correction.H : model.Correction.V;
    EquipmentRows rows = EditorRows(model.Lattice, plane, equipment);
    const Lattice& lattice = model.Lattice;

    Dialog dialog{
        horizontal ? "EDIT  HORIZONTAL  PICKUPS  AND  CORRECTORS " : "EDIT  VERTICAL  PICKUPS  AND  CORRECTORS",
        {Group{MonitorGroup,
               "EDIT BEAM MONITORS:",
               {Columns{{{List{MonitorList, "", Lines(lattice, rows.Monitors), -1, 9, 30, true}},
                         {Button{RemoveMonitor, "REMOVE"}, Note{"REMOVE this monitor"},
                          Button{ZeroSetMonitor, "ZERO-SET"}, Note{"SET TO ZERO so region is not corrected."}}}}}},
         Group{CorrectorGroup,
               "EDIT ORBIT CORRECTORS:",
               {Columns{{{List{CorrectorList, "", Lines(lattice, rows.Correctors), -1, 9, 30, true}},
                         {Button{RemoveCorrector, "REMOVE"}, Note{"REMOVE this corrector"},
                          Button{DiscountRemove, "DISCOUNT/REM"}, Note{"DISCOUNT effect of current kick, then REMOVE"},
                          Button{DiscountUse, "DISCOUNT/USE"},
                          Note{"DISCOUNT current kick, but then USE for correction"}}}}}},
         Note{"[Note: Buttons toggle status]"},
         Note{"-  To locally correct a region, ZERO-SET the monitor readings outside the region."},
         Note{"-  Use DISCOUNT to correct an orbit, while leaving a local bump in place, for example."},
         Note{"- When using DISCOUNT, the corrector can either be left untouched or be used for the correction."}},
        {Button{EditorOk, "OK", true}, CancelButton}};

    // Each button toggles its state on the line selected in its list, which stays selected.
    const auto toggle = [&](int list, EquipmentState state) {
        // The handler outlives the call that makes it, so list and state are captured by value.
        // The rows and the lattice are captured by reference; both last until the dialog is done.
        return [&rows, &lattice, list, state](Dialog& d) {
            const bool monitors = list == MonitorList;
            std::vector<EquipmentRow>& side = monitors ? rows.Monitors : rows.Correctors;
            const int row = d.Row(list);
            // With no line selected the row is negative, and the press does nothing.
            if (row < 0 || row >= std::ssize(side)) return;
            // The flag tells ToggleState which kind of unit the row is, since monitors and
            // correctors have different states to choose from.
            ToggleState(side[row], state, monitors);
            // The whole list is written again to show the new word, and then the row is selected
            // again so that a second press reaches the same unit.
            d.SetItems(list, Lines(lattice, side));
            d.SetRow(list, row);
        };
    };
    dialog.OnChange(RemoveMonitor, toggle(MonitorList, EquipmentState::Removed));
    dialog.OnChange(ZeroSetMonitor, toggle(MonitorList, EquipmentState::SetZero));
    dialog.OnChange(RemoveCorrector, toggle(CorrectorList, EquipmentState::Removed));
    dialog.OnChange(DiscountRemove, toggle(CorrectorList, EquipmentState::DiscountRemove));
    dialog.OnChange(DiscountUse, toggle(CorrectorList, EquipmentState::DiscountUse));

    // Rows and dialog both live outside the loop, so after a refusal the user goes on from the
    // changes already made.
    while (dialog.Run(owner) == EditorOk) {
        const RebuildFault fault = RebuildEquipment(rows, equipment);
        if (fault == RebuildFault::None) return true;
        // The lists stay as they were; the editor opens again for more units to be removed.
        const std::string limit = PadLeft(std::to_string(MaxPickups), 5);
        // One refusal is reported at a time; if both lists are too long, the second shows up at
        // the next OK.
        ShowMessage(owner, "INFORMATION",
                    fault == RebuildFault::TooManyMonitors ? "Too many monitors.  Remove some.  Max.=" + limit
                                                           : "Too many correctors.  Remove some.  Max =" + limit,
                    Icon::Information);
    }
    return false;
}

}  // namespace kesta::ui
