// The eddy-current window of the main window: the dipoles and quadrupoles that get eddy-current data, their chamber and
// yoke data, and their field errors during a ramp.

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/text.h"
#include "core/aids/eddy_currents.h"
#include "core/model/table_entries.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/aids/eddy_field_graph.h"
#include "ui/aids/pipe_yoke_dialog.h"
#include "ui/common/commands.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"
#include "ui/common/messages.h"
#include "ui/modes/main/main_window.h"

namespace kesta::ui {
namespace {

using platform::Dialog;
using platform::Icon;
using platform::ShowMessage;

// These ids must differ from 111 to 114, which the groups in the layout use. FieldErrorsButton is
// also the value with which the dialog ends when a graph is to be shown.
constexpr int DipoleInventory = 101, QuadrupoleInventory = 102, SelectedDipoles = 103, SelectedQuadrupoles = 104,
              SelectionText = 109, EditButton = 105, FieldErrorsButton = 106, DeleteButton = 107, SaveButton = 108,
              BackButton = 110;
constexpr std::string_view NoSelection = "No selection";

bool IsDipoleMagnet(UnitKind kind)
{
    return IsBend(kind);
}

/// A list line: the unit's index, its name and how many units bear that name.
std::string ItemOf(const Lattice& lattice, int unit)
{
    int count = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) count += lattice.UnitName[k] == lattice.UnitName[unit] ? 1 : 0;
    // Unit 7 named QF, a name borne by 12 units, gives "   7____QF____  12". The index stands
    // first because UnitOfItem reads it back; the cut at 40 characters can cost a name of more
    // than 24 characters part of its count, but not the index.
    return fmt::format("{:4d}____{}____{:4d}", unit, Trim(lattice.UnitName[unit].View()), count).substr(0, 40);
}

/// The unit index in front of the first "_" of a list line; 0 if there is none.
int UnitOfItem(std::string_view item)
{
    const std::size_t end = item.find('_');
    // Without "_" the whole text is parsed, since substr takes npos as "to the end". Units count
    // from 1, so 0 cannot be mistaken for one and also serves as "nothing selected" in the window.
    return ParseInteger(Trim(item.substr(0, end))).value_or(0);
}

std::vector<std::string> Inventory(const Lattice& lattice, bool dipoles)
{
    std::vector<std::string> items;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const UnitKind kind = lattice.Kind(k);
        const bool wanted = dipoles ? IsDipoleMagnet(kind) : kind == UnitKind::Quadrupole;
        if (!wanted || lattice.UnitName[k].IsBlank()) continue;
        bool earlier = false;
        // A name is listed at most once, at the first unit that bears it: with QF at units 3, 8
        // and 12, only the line of unit 3 appears.
        for (int j = 1; j < k && !earlier; ++j) earlier = lattice.UnitName[j] == lattice.UnitName[k];
        if (!earlier) items.push_back(ItemOf(lattice, k));
    }
    // Keeps a row to click in an empty inventory; the window recognises this text and answers with
    // a message instead of adding an entry.
    if (items.empty()) items.emplace_back("None");
    return items;
}

}  // namespace

// The warning, the dates and the action code belong to the command alone. When the window comes
// back after a graph, RunEddyCurrentWindow is called directly and they are not repeated.
void TMainWindow::CMEddyCurrents()
{
    Model& m = model();
    ShowMessage(*this, "WARNING",
                "Check for subdivided units.  Sub-divided units artificially alter the eddy current distribution and "
                "give false results.",
                Icon::Information);
    m.State.DisplayKind = DisplayKind::EddyCurrentPage;
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    SetActionCode(m.State, "EC");
    RedrawPanes(false);
    RunEddyCurrentWindow();
}

// Runs the dialog once. The selected lists are rebuilt from the eddy-current table at each call,
// so they survive the trip to the graph and back; while the dialog is open, every addition or
// deletion is made in the lists and in the table together.
void TMainWindow::RunEddyCurrentWindow()
{
    Model& m = model();
    Lattice& lattice = m.Lattice;
    auto& table = m.Tables.EddyCurrentTable;
    // Entries whose unit is no longer a magnet of the lattice go.
    for (int k = 1; k <= MaxTableEntries && table[k].UnitIndex > 0;) {
        const int unit = table[k].UnitIndex;
        // The range is tested first, so that the kind is not asked for an index beyond the present
        // lattice.
        const bool magnet = unit <= lattice.UnitCount &&
                            (IsDipoleMagnet(lattice.Kind(unit)) || lattice.Kind(unit) == UnitKind::Quadrupole);
        if (magnet) {
            ++k;
        } else {
            // k stays where it is, so the entry that now stands at this place is tested next.
            DeleteEntry(table, k);
        }
    }
    // After the loop above each entry is a dipole or a quadrupole, so whatever is not a dipole can
    // go to the quadrupole list.
    std::vector<std::string> dipoles, quadrupoles;
    for (int k = 1; k <= CountEntries(table); ++k) {
        const int unit = table[k].UnitIndex;
        (IsDipoleMagnet(lattice.Kind(unit)) ? dipoles : quadrupoles).push_back(ItemOf(lattice, unit));
    }
    const std::string heading = "1st index    Name       No. in series";
    const platform::Picture arrow{.Id = 0,
                                  .Width = LayoutStep20 + LayoutStep4,
                                  .Height = 2 * (LayoutStep10 + LayoutStep2) + 1,
                                  .Paint = [](platform::Canvas& canvas) {
                                      canvas.Select(ThinPens.Navy);
                                      canvas.Select(NavyBrush);
                                      DrawArrowSymbol(canvas, LayoutStep2, LayoutStep10 + LayoutStep2);
                                  }};
    Dialog dialog{
        "EDDY",
        {platform::Note{"Eddy current data and analysis"},
         platform::Note{"To apply the eddy current data to a ring lattice go to the Options Menu in the Ring Window."},
         // Each inventory stands left of its selected units, an arrow from the one to the other.
         platform::Columns{
             {{platform::Group{111,
                               "Dipole inventory:",
                               {platform::List{DipoleInventory, heading, Inventory(lattice, true), -1, 6, 40, true}}},
               platform::Group{
                   113,
                   "Quadrupole inventory:",
                   {platform::List{QuadrupoleInventory, heading, Inventory(lattice, false), -1, 6, 40, true}}}},
              {arrow, arrow},
              {platform::Group{
                   112, "Selected units:", {platform::List{SelectedDipoles, heading, dipoles, -1, 6, 40, true}}},
               platform::Group{114,
                               "Selected units:",
                               {platform::List{SelectedQuadrupoles, heading, quadrupoles, -1, 6, 40, true}}}}}},
         platform::Static{.Id = SelectionText, .Text = std::string{NoSelection}, .Centred = true},
         platform::Button{EditButton, "Edit data/Compute time constants"},
         platform::Button{FieldErrorsButton, "Show field errors"}, platform::Button{DeleteButton, "Delete"},
         platform::Button{SaveButton, "Save"}},
        {platform::Button{BackButton, "Back", true}}};

    // The unit index of the selected line, 0 for none. The handlers capture this and the other
    // locals by reference, which holds because the dialog runs and ends within this method.
    int selected = 0;
    // Filled by the field error handler and read after the dialog has ended; it stays empty on the
    // other ways out.
    std::optional<EddyStudy> study;
    // Leaves at most the list `keep` with a highlighted row. As no list has the id 0, passing 0
    // clears all four.
    const auto clearSelections = [](Dialog& d, int keep) {
        for (const int id : {DipoleInventory, QuadrupoleInventory, SelectedDipoles, SelectedQuadrupoles}) {
            if (id != keep) d.SetRow(id, -1);
        }
    };
    // Index 0 holds the dipoles, 1 the quadrupoles. The dialog shows its own items, so each change
    // here must be passed on with SetItems.
    std::vector<std::string> lists[2] = {dipoles, quadrupoles};
    const auto choose = [&](Dialog& d, int inventory, int selectedList) {
        const int row = d.Row(inventory);
        if (row < 0) return;
        // Built anew instead of being read from the dialog; the same lattice gives the same lines
        // in the same order, so the row still fits.
        const std::vector<std::string> shown = Inventory(lattice, inventory == DipoleInventory);
        std::vector<std::string>& chosen = lists[selectedList == SelectedDipoles ? 0 : 1];
        const std::string item = shown[row];
        if (item == "None") {
            ShowMessage(d, "NO ACTION!", "No suitable units", Icon::Information);
        } else if (lists[0].size() + lists[1].size() >= MaxTableEntries) {
            // Both lists share one table, so their sizes are added for the limit. This test
            // precedes the one for duplicates, so with a full table even a unit already chosen
            // gets this message.
            ShowMessageCode(d, MessageCode::MemoryLimitation);
        } else if (std::ranges::find(chosen, item) != chosen.end()) {
            ShowMessage(d, "NO ACTION!", "Duplicate selection", Icon::Information);
        } else {
            chosen.push_back(item);
            d.SetItems(selectedList, chosen);
            AddEddyCurrentEntry(m, UnitOfItem(item));
        }
        // Also done after a refusal: a click in an inventory always ends with no unit selected for
        // the buttons.
        clearSelections(d, 0);
        selected = 0;
        d.SetText(SelectionText, NoSelection);
    };
    dialog.OnChange(DipoleInventory, [&](Dialog& d) { choose(d, DipoleInventory, SelectedDipoles); });
    dialog.OnChange(QuadrupoleInventory, [&](Dialog& d) { choose(d, QuadrupoleInventory, SelectedQuadrupoles); });
    for (const int list : {SelectedDipoles, SelectedQuadrupoles}) {
        // `list` is captured by value, because the loop variable is gone by the time the handler
        // runs.
        dialog.OnChange(list, [&, list](Dialog& d) {
            const int row = d.Row(list);
            const std::vector<std::string>& chosen = lists[list == SelectedDipoles ? 0 : 1];
            if (row < 0 || row >= std::ssize(chosen)) return;
            selected = UnitOfItem(chosen[row]);
            // Only the clicked list keeps its highlight, so the row on show and `selected` mean
            // the same unit across both lists.
            clearSelections(d, list);
            d.SetText(SelectionText, chosen[row]);
        });
    }
    const auto firstSelect = [](Dialog& d) { ShowMessage(d, "FIRST", "Select unit", Icon::Information); };
    dialog.OnChange(EditButton, [&](Dialog& d) {
        if (selected == 0) return firstSelect(d);
        RunPipeYokeDataDialog(d, m, selected, FindEddyCurrentEntry(m.Tables, selected));
    });
    dialog.OnChange(FieldErrorsButton, [&](Dialog& d) {
        if (selected == 0) return firstSelect(d);
        const int entry = FindEddyCurrentEntry(m.Tables, selected);
        EddyCurrentRecord& record = table[entry];
        // Either the pipe or the yoke data are enough to go on; only when both are invalid is the
        // user sent to compute them first.
        if (!record.PipeDataValid && !record.YokeDataValid) {
            ShowMessage(d, "FIRST", "Calculate time constants", Icon::Information);
            return;
        }
        // The magnet may have been shortened since its yoke data were computed.
        if (!YokeFitsMagnet(record, m.Lattice.UnitLength[selected])) {
            ShowMessageCode(d, MessageCode::PlatesTooThick);
            return;
        }
        // The ramp dialog works on this copy, so cancelling it leaves the values in the record as
        // they were.
        EddyStudy ramp{.Unit = selected,
                       .Entry = entry,
                       .RampFieldMin = record.RampFieldMin,
                       .RampFieldMax = record.RampFieldMax,
                       .RampTime = record.RampTime};
        if (!RunFieldRampDialog(d, ramp)) return;
        record.RampFieldMin = ramp.RampFieldMin;
        record.RampFieldMax = ramp.RampFieldMax;
        record.RampTime = ramp.RampTime;
        study = ramp;
        // Ends the dialog with the button's own id, by which the code after Run tells this way out
        // from the others.
        d.End(FieldErrorsButton);
    });
    dialog.OnChange(DeleteButton, [&](Dialog& d) {
        if (selected == 0) {
            ShowMessage(d, "NO ACTION!",
                        "No unit has been selected.  First click on the unit in the \"Selected Units\" list box that "
                        "you wish to delete.",
                        Icon::Information);
            return;
        }
        DeleteEntry(table, FindEddyCurrentEntry(m.Tables, selected));
        for (int i = 0; i < 2; ++i) {
            // Lines are matched by the index in front, not by name, and `selected` must therefore
            // keep its value until both lists are done.
            std::erase_if(lists[i], [&](const std::string& item) { return UnitOfItem(item) == selected; });
            d.SetItems(i == 0 ? SelectedDipoles : SelectedQuadrupoles, lists[i]);
        }
        clearSelections(d, 0);
        selected = 0;
        d.SetText(SelectionText, NoSelection);
    });
    dialog.OnChange(SaveButton, [this](Dialog&) { SaveAs(); });

    const int answer = dialog.Run(*this);
    // Evaluated on every way out, since editing and deleting in the dialog can add or remove time
    // constants.
    m.State.ResultValid[Result::EddyCurrents] = HasEddyTimeConstants(m.Tables);
    if (answer == FieldErrorsButton && study) {
        // The window comes back when the graph has closed.
        eddyWindowAfterGraph_ = true;
        OpenEddyFieldGraph(*this, session(), *study);
        return;
    }
    tableView().TopRow = 0;
    Perform(ui::Command::TableLatticeElements);
}

void TMainWindow::OwnedWindowClosed()
{
    TModeWindow::OwnedWindowClosed();
    if (!eddyWindowAfterGraph_) return;
    // Cleared before the dialog runs, because the dialog may set it again for another graph;
    // clearing it afterwards would lose that request.
    eddyWindowAfterGraph_ = false;
    RunEddyCurrentWindow();
}

}  // namespace kesta::ui
