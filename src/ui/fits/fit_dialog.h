// The frame of the fit dialogs: wanted values, the inventory of named units, the unit slots with their steps, the
// button "(Re-) Compute" and the rows of desired, obtained and residual values. The members differ in data.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fits/fit_frame.h"
#include "platform/dialog.h"
#include "ui/common/messages.h"

namespace kesta::ui {

using platform::Control;
using platform::Dialog;

inline constexpr int ComputeButton = 101;
inline constexpr int InventoryList = 100;
inline constexpr int GradientInventoryList = 200;

/// A column of the results: its heading and the ids of its desired, obtained and residual texts.
struct FitColumn {
    std::string Heading;
    int Desired = 0, Obtained = 0, Residual = 0;
    int HeadingId = 0;  ///< 0: a frame that nothing reads
};

/// The index and step edits of one unit slot.
struct FitSlotFields {
    int Index = 0, Step = 0;
    std::string Label;
    std::string StepLabel;  ///< empty: the index's label, the two edits standing in the columns of the captions
};

/// What one fit dialog shows, top to bottom.
struct FitDialogShape {
    std::string Caption;
    std::vector<Control> Wanted;  ///< the wanted values and whatever the member asks above the inventory
    std::vector<platform::List> Inventories;
    std::vector<std::string> Hints;         ///< beside the inventories
    std::string IndexCaption, StepCaption;  ///< both empty: index edits, then step edits
    std::vector<FitSlotFields> Slots;
    double InitialStep = 0.001;
    int StepDecimals = 6;
    int FillDecimals = 0;                ///< of a step filled from an inventory; 0: `StepDecimals`
    std::vector<std::string> RowLabels;  ///< "Desired:", "Obtained:", "Residuals:" or their long forms
    std::vector<FitColumn> Columns;
    std::vector<std::string> Notes;
    int ResultDecimals = 6;
    /// Notes within the index edits, each before the slot it names, counted from 0.
    std::vector<std::pair<int, std::string>> SlotNotes;
};

/// Where the kinds that a slot accepts vary, and the word that its refusal names.
struct SlotKind {
    std::function<std::optional<UnitField>(UnitKind)> Field;
    std::string Word;
};

/// How the slots are read: the name of an unreadable index and of one outside the lattice (the slot's ordinal
/// when empty), the kinds of each slot, and the name of an unreadable step.
struct SlotRules {
    std::string IndexName = "index";
    std::string RangeName;
    std::vector<SlotKind> Kinds;
    std::string StepName = "step";
};

class TFitDialog {
public:
    explicit TFitDialog(const FitDialogShape& shape);

    Dialog& Controls() { return dialog_; }
    /// Runs the dialog modally: `IdOk` to keep the values, `IdCancel` to put the original ones back.
    int Run(platform::Owner owner) { return dialog_.Run(owner); }

    /// A click in an inventory calls `pick` with the unit of the line chosen; other lines change nothing.
    void OnInventory(int listId, std::function<void(int unit)> pick);
    /// Writes a unit and its step into a slot's edits.
    void FillSlot(int slot, int unit, double step);
    /// Ends the dialog as if button `id` was pressed; no Compute runs after it.
    void End(int id);
    /// A Compute, called when the button is pressed.
    void OnCompute(std::function<void()> compute);

    /// Shows a numbered fault about a field. Retry gives the field the focus with its text selected; Cancel ends the
    /// dialog as "Reset original values" does. Always false, for the caller to return.
    bool Fault(MessageCode code, std::string_view detail, int field);
    /// The same with a text of its own.
    bool Fault(std::string_view caption, std::string_view text, platform::Icon icon, int field);
    /// A real in an edit, or the fault "Cannot decipher NAME value(s)".
    std::optional<double> Real(int id, std::string_view name);
    /// The units and steps of the slots, each step of them read and checked in turn; none after a fault.
    std::optional<std::vector<FitSlot>> ReadSlots(const Lattice& lattice, const SlotRules& rules);

    /// Fills the rows; a missing or unreadable value is shown as asterisks.
    void ShowResults(std::span<const double> desired, std::span<const double> obtained);
    /// After a Compute: no line of an inventory is chosen, and `focus` has the focus with its text selected.
    void EndCompute(int focus);

private:
    Dialog dialog_;
    std::vector<FitSlotFields> slots_;
    std::vector<FitColumn> columns_;
    std::map<int, std::vector<std::string>> lines_;  ///< of each inventory
    int fillDecimals_, resultDecimals_;
    bool ended_ = false;
};

/// Why two slots that name one family are refused, the slots by their ordinals.
std::string SharedFamilyText(std::string_view first, std::string_view second);

/// The notes under the two-unit fits: the same index in both slots fits the first unit alone.
std::vector<std::string> TwoUnitNotes();

/// The default step of a slot filled from an inventory: 0.001 of the unit's value, at least 0.001.
double InventoryStep(double value);

/// The slots of the two-unit dialogs: edits 122, 123 for the indices and 124, 125 for the steps.
std::vector<FitSlotFields> TwoUnitSlots();

/// "1st", "2nd", "3rd" ... for a slot counted from 0.
std::string Ordinal(int slot);

}  // namespace kesta::ui
