/*
 * Builds a fit dialog from a data shape and runs the exchange between its edits and a caller's
 * fit. The constructor turns the shape into controls and keeps the slots, result columns and
 * inventory lines, whose control ids the later calls use. A caller registers its inventory and
 * Compute handlers before running the dialog. A Compute would typically read the slots, show the
 * results and hand the focus back. Faults share one path: Retry returns to the field, and any
 * other answer ends the dialog and blocks further Computes.
 */
#include "ui/fits/fit_dialog.h"

#include <cmath>

#include "base/number_text.h"
#include "base/text.h"
#include "platform/message_box.h"

namespace kesta::ui {
namespace {

using namespace platform;

// Frames of the layout, which nothing reads.
enum FrameIds { IndexGroup = 901, StepGroup = 902, RowLabelBase = 910, HeadingBase = 920 };

std::vector<Control> Layout(const FitDialogShape& shape)
{
    std::vector<Control> controls = shape.Wanted;

    std::vector<Control> hints;
    for (const std::string& hint : shape.Hints) hints.push_back(Note{hint});
    // The hints take the first column even when there are none, so the inventories start at the
    // second.
    std::vector<std::vector<Control>> columns{hints};
    for (const List& list : shape.Inventories) columns.push_back({list});
    controls.push_back(Columns{columns});

    std::vector<Control> indices, steps;
    for (std::size_t j = 0; j < shape.Slots.size(); ++j) {
        const FitSlotFields& slot = shape.Slots[j];
        // A note goes in just before the slot whose number it carries, and several for one slot
        // keep their order. A number equal to or above the slot count matches nothing, so that
        // note is not shown.
        for (const auto& [before, note] : shape.SlotNotes) {
            if (before == static_cast<int>(j)) indices.push_back(Note{note});
        }
        indices.push_back(Edit{slot.Index, slot.Label, "", 6, 5, platform::Holds::WholeNumber});
        steps.push_back(Edit{slot.Step, slot.StepLabel.empty() ? slot.Label : slot.StepLabel,
                             AsFixed(shape.InitialStep, shape.StepDecimals), 12, 12});
    }
    // Without captions the edits run in one list, all indices before all steps. One caption is
    // enough to switch to two groups side by side, where an index and its step share a row
    // position.
    if (shape.IndexCaption.empty() && shape.StepCaption.empty()) {
        controls.insert(controls.end(), indices.begin(), indices.end());
        controls.insert(controls.end(), steps.begin(), steps.end());
    } else {
        controls.push_back(
            Columns{{{Group{IndexGroup, shape.IndexCaption, indices}}, {Group{StepGroup, shape.StepCaption, steps}}}});
    }
    // Enter computes, from whichever field, as the user goes on pressing it until the residuals are small.
    controls.push_back(Button{.Id = ComputeButton, .Text = "(Re-) Compute", .Default = true});

    // The results as a table: the row labels, then one column per quantity under its heading.
    std::vector<std::vector<Control>> table(1);
    // The blank note stands level with the headings, so that the first row label lines up with the
    // first value and not with a heading.
    table[0].push_back(Note{" ", HeadingBase});
    for (std::size_t row = 0; row < shape.RowLabels.size(); ++row)
        table[0].push_back(Note{shape.RowLabels[row], RowLabelBase + static_cast<int>(row)});
    for (std::size_t c = 0; c < shape.Columns.size(); ++c) {
        const FitColumn& column = shape.Columns[c];
        // HeadingBase itself belongs to the blank corner, hence the 1 added: columns 0 and 1
        // without an id of their own get 921 and 922.
        const int heading = column.HeadingId != 0 ? column.HeadingId : HeadingBase + 1 + static_cast<int>(c);
        table.push_back({Note{column.Heading, heading}, Static{column.Desired, "", ""}, Static{column.Obtained, "", ""},
                         Static{column.Residual, "", ""}});
    }
    controls.push_back(Columns{table});
    for (const std::string& note : shape.Notes) controls.push_back(Note{note});
    return controls;
}

std::string Cell(double value, int decimals)
{
    // NaN and infinity fail the first test; 1e7 and -1e7 are already too large. The twelve
    // asterisks match the width passed for ordinary numbers.
    if (!std::isfinite(value) || std::abs(value) >= 1e7) return std::string(12, '*');
    return FittedNumber(value, 12, decimals);
}

}  // namespace

// The shape is copied where it is needed later. A FillDecimals of 0 means "use StepDecimals", so
// filled steps cannot be asked to show zero decimals while StepDecimals is not 0.
TFitDialog::TFitDialog(const FitDialogShape& shape)
    : dialog_{shape.Caption,
              Layout(shape),
              {Button{IdOk, "OK- accept new values", true}, Button{IdCancel, "Reset original values", true}}},
      slots_{shape.Slots},
      columns_{shape.Columns},
      fillDecimals_{shape.FillDecimals != 0 ? shape.FillDecimals : shape.StepDecimals},
      resultDecimals_{shape.ResultDecimals}
{
    // Keyed by list id, so each inventory needs its own: a repeated id would keep only the last
    // list's lines.
    for (const List& list : shape.Inventories) lines_[list.Id] = list.Items;
}

void TFitDialog::End(int id)
{
    // Only ends that come through here set the flag, and nothing clears it, so Compute stays off
    // for the rest of this object's life.
    ended_ = true;
    dialog_.End(id);
}

void TFitDialog::OnInventory(int listId, std::function<void(int unit)> pick)
{
    // The handler holds `this`, so the object must stay at its address while the dialog can still
    // call it. The id must be that of an inventory in the shape, or `at` throws.
    dialog_.OnChange(listId, [this, listId, pick = std::move(pick)](Dialog& dialog) {
        const int row = dialog.Row(listId);
        const std::vector<std::string>& lines = lines_.at(listId);
        // Row -1, which EndCompute sets, stands for no line chosen.
        if (row < 0 || row >= static_cast<int>(lines.size())) return;
        if (const std::optional<int> unit = InventoryUnit(lines[row])) pick(*unit);
    });
}

void TFitDialog::FillSlot(int slot, int unit, double step)
{
    const FitSlotFields& fields = slots_.at(slot);
    dialog_.SetNumber(fields.Index, AsInteger(unit));
    dialog_.SetNumber(fields.Step, AsFixed(step, fillDecimals_));
}

void TFitDialog::OnCompute(std::function<void()> compute)
{
    dialog_.OnChange(ComputeButton, [this, compute = std::move(compute)](Dialog&) {
        // A fault answered with Cancel as the button was pressed, such as one about the field just left, has ended
        // the dialog: there is nothing left to compute for.
        if (!ended_) compute();
    });
}

bool TFitDialog::Fault(MessageCode code, std::string_view detail, int field)
{
    if (ShowMessageCode(dialog_, code, detail) == Answer::Retry) {
        dialog_.Focus(field);
    } else {
        End(IdCancel);
    }
    // The constant false lets a caller's check report and fail in one return statement, whichever
    // answer was given.
    return false;
}

bool TFitDialog::Fault(std::string_view caption, std::string_view text, Icon icon, int field)
{
    if (ShowMessage(dialog_, caption, text, icon, Buttons::RetryCancel) == Answer::Retry) {
        dialog_.Focus(field);
    } else {
        End(IdCancel);
    }
    return false;
}

std::optional<double> TFitDialog::Real(int id, std::string_view name)
{
    // On an empty result the fault has already been shown and the dialog may have ended, so
    // callers just stop.
    const std::optional<double> value = dialog_.Real(id);
    if (!value) Fault(MessageCode::CannotDecipher, name, id);
    return value;
}

std::optional<std::vector<FitSlot>> TFitDialog::ReadSlots(const Lattice& lattice, const SlotRules& rules)
{
    // Each check runs over all slots before the next begins, which fixes the fault shown first:
    // with slot 0 out of range and slot 1 unreadable, the user hears about slot 1.
    std::vector<FitSlot> slots(slots_.size());
    for (std::size_t j = 0; j < slots_.size(); ++j) {
        const std::optional<int> unit = dialog_.Integer(slots_[j].Index);
        // The comma runs Fault for its effect, drops its false and returns the empty optional.
        if (!unit) return Fault(MessageCode::CannotDecipher, rules.IndexName, slots_[j].Index), std::nullopt;
        slots[j].Unit = *unit;
    }
    for (std::size_t j = 0; j < slots_.size(); ++j) {
        // Units count from 1, slots from 0.
        if (slots[j].Unit < 1 || slots[j].Unit > lattice.UnitCount) {
            const std::string name = rules.RangeName.empty() ? Ordinal(static_cast<int>(j)) : rules.RangeName;
            return Fault(MessageCode::OutsideLattice, name, slots_[j].Index), std::nullopt;
        }
    }
    for (std::size_t j = 0; j < slots_.size(); ++j) {
        // Kinds needs an entry for every slot, or `at` throws. The range pass has run by now, so
        // the lattice is asked only about units from 1 to UnitCount.
        const SlotKind& kind = rules.Kinds.at(j);
        const std::optional<UnitField> field = kind.Field(lattice.Kind(slots[j].Unit));
        if (!field) {
            // The message table knows the first and the second unit; the further slots take their forms in turn.
            const MessageCode code =
                j % 2 == 0 ? MessageCode::FirstUnitHasNoVariable : MessageCode::SecondUnitHasNoVariable;
            return Fault(code, kind.Word, slots_[j].Index), std::nullopt;
        }
        slots[j].Field = *field;
    }
    for (std::size_t j = 0; j < slots_.size(); ++j) {
        const std::optional<double> step = Real(slots_[j].Step, rules.StepName);
        if (!step) return std::nullopt;
        slots[j].Step = *step;
    }
    // Zero is looked for after every step has been read, so an unreadable step in a later slot is
    // reported before a zero in an earlier one.
    for (std::size_t j = 0; j < slots_.size(); ++j) {
        if (slots[j].Step == 0) return Fault(MessageCode::MustBeNonZero, "Step", slots_[j].Step), std::nullopt;
    }
    return slots;
}

void TFitDialog::ShowResults(std::span<const double> desired, std::span<const double> obtained)
{
    // NaN fills in for a value that either span is too short to give. It carries through the
    // subtraction, so the residual shows asterisks as well. Values beyond the last column are
    // ignored.
    const double missing = std::nan("");
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const double wanted = c < desired.size() ? desired[c] : missing;
        const double got = c < obtained.size() ? obtained[c] : missing;
        dialog_.SetText(columns_[c].Desired, Cell(wanted, resultDecimals_));
        dialog_.SetText(columns_[c].Obtained, Cell(got, resultDecimals_));
        // Desired less obtained: 1.5 wanted and 1.2 reached leave 0.3, and a negative residual
        // means the fit overshot.
        dialog_.SetText(columns_[c].Residual, Cell(wanted - got, resultDecimals_));
    }
}

void TFitDialog::EndCompute(int focus)
{
    for (const auto& [list, lines] : lines_) dialog_.SetRow(list, -1);
    dialog_.Focus(focus);
}

std::string SharedFamilyText(std::string_view first, std::string_view second)
{
    // The second name is the one blamed for undoing the other, so pass the slots in the order in
    // which they are corrected.
    return "The " + std::string{first} + " and the " + std::string{second} +
           " unit are the same unit or of one family, which takes one value: the " + std::string{second} +
           " would undo the correction of the " + std::string{first} + ".  Choose units of different families.";
}

std::vector<std::string> TwoUnitNotes()
{
    return {"NOTE : To force a \"best fit\" with one variable only, enter the same index for both units.",
            "NOTE: The inventory box shows only named elements, but any element can be  used by entering its index "
            "directly."};
}

double InventoryStep(double value)
{
    return DefaultStep(value, 0.001, 0.001);
}

std::vector<FitSlotFields> TwoUnitSlots()
{
    // Each row gives the index id before the step id, so 122 pairs with 124 and 123 with 125.
    return {{122, 124, "Enter index of 1st unit to be changed", "Enter step size for 1st unit"},
            {123, 125, "Enter index of 2nd unit to be changed", "Enter step size for 2nd unit"}};
}

std::string Ordinal(int slot)
{
    // Takes slots 0 to 5, so slot 2 gives "3rd". A dialog with more than six slots must set
    // RangeName, since ReadSlots otherwise comes here for the name.
    static constexpr const char* ordinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
    return ordinals[slot];
}

}  // namespace kesta::ui
