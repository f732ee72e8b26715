/*
 * Asks what is to happen to the kicks in memory before a study uses them, and applies the answer
 * to the model. Constant forms hold the texts and the result kind: the dipole and skew choices
 * share one routine, and the statistics dialog looks up its form by action code. Cancelling leaves
 * the kicks and the validity marks as they were. Where existing kicks are kept, kicks of other
 * kinds are purged before the wanted kind is marked valid, and a wish to edit goes back to the
 * caller as an answer.
 */
#include "ui/modes/studies/kick_choice.h"

#include <array>
#include <string>

#include "base/number_text.h"
#include "base/text.h"
#include "core/model/kicks.h"
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using namespace platform;

// The ids serve twice: they name the radio buttons, and ChosenRadio returns one of them for the
// group, which has id 100.
enum ChoiceIds { DeleteChoice = 101, ContinueChoice = 102, EditChoice = 103 };

/// One of the two kick choices, which differ in their texts and kinds alone.
struct KickChoiceForm {
    const char* Caption;
    const char* GroupCaption;
    // The order is fixed, since AskKickChoice pairs index 0 with DeleteChoice, 1 with
    // ContinueChoice and 2 with EditChoice.
    std::array<const char*, 3> Choices;  ///< delete, continue, edit
    const char* Note;
    Result Kind;
    const char* Others;  ///< the kicks purged, in the notice
};

constexpr KickChoiceForm DipoleForm{
    "DIPOLE  KICKS",
    "Please select:",
    {"Delete any dipole kicks in memory", "Continue with existing dipole kicks",
     "Edit or enter dipole kicks in memory"},
    "Any dipole kicks in the memory will be included in the tracking.  To check the situation choose Edit/enter below.",
    Result::DipoleKicks,
    "gradient"};

constexpr KickChoiceForm SkewForm{"SKEW QUADRUPOLE KICKS",
                                  "PLEASE SELECT:",
                                  {"Delete all skew quad. kicks (if any)", "Continue with existing skew quad. kicks",
                                   "Edit or enter skew quad. kicks"},
                                  nullptr,
                                  Result::SkewKicks,
                                  "dip or quad"};

/// Purges kicks of another kind than `kind`, with the notice that names them.
void PurgeOtherKinds(Owner owner, Model& model, Result kind, const char* others)
{
    // The notice depends on the result of the purge, so a memory without kicks of another kind
    // passes silently.
    if (PurgeKicksOfOtherKind(model, kind)) ShowMessageCode(owner, MessageCode::KicksPurged, others);
}

KickAnswer AskKickChoice(Owner owner, Model& model, const KickChoiceForm& form)
{
    std::vector<Control> controls{
        Group{100,
              form.GroupCaption,
              {Radio{DeleteChoice, form.Choices[0]}, Radio{ContinueChoice, form.Choices[1], true},
               Radio{EditChoice, form.Choices[2]}}}};
    // The note is optional: SkewForm has a null pointer here and gets a dialog without one.
    if (form.Note != nullptr) controls.push_back(Note{form.Note});
    Dialog dialog{form.Caption, std::move(controls)};
    // Nothing in the model has been touched yet, so leaving here needs no undoing.
    if (dialog.Run(owner) != IdOk) return KickAnswer::Cancelled;

    switch (dialog.ChosenRadio(100)) {
        // Editing returns at once, before any purge and before the kind is marked valid; both are
        // left to what follows the edit.
        case EditChoice: return KickAnswer::EditKicks;
        case DeleteChoice: PurgeKicks(model.Orbit); break;
        // This is the continue case, which is also the button selected when the dialog opens.
        default: PurgeOtherKinds(owner, model, form.Kind, form.Others); break;
    }
    // Deleting reaches this line as well as continuing: with the kicks purged, the kind still
    // counts as settled for the calculation to come.
    SetResultValid(model, form.Kind);
    return KickAnswer::GoOn;
}

/// The three statistics dialogs, which differ in their texts and kinds alone.
struct StatisticsForm {
    const char* Caption;
    const char* Kicks;  ///< as the choices name them
    const char* CountLabel;
    // When false, the controls Global, Local and Position are never created, so code that uses
    // them must test this flag first.
    bool Local;  ///< offers local statistics
    Result Kind;
    const char* Others;
};

// StatisticsFormFor picks by index, so the order must stay dipole, quadrupole, skew quadrupole.
constexpr std::array StatisticsForms = {
    StatisticsForm{"DIPOLE  KICKS  FOR  STATISTICAL  ANALYSIS", "dipole kicks", "Enter no. of orbits to be calculated",
                   true, Result::DipoleKicks, "gradient"},
    StatisticsForm{"QUADRUPOLE KICKS FOR STATISTICAL ANALYSIS", "quadrupole kicks",
                   "Enter no. of data sets to be calculated", true, Result::QuadrupoleKicks, "dip/skew"},
    StatisticsForm{"SKEW QUADRUPOLE KICKS FOR STATISTICAL ANALYSIS", "skew quadrupole kicks",
                   "Enter no. of data sets to be calculated", false, Result::SkewKicks, "dip/grad"},
};

const StatisticsForm& StatisticsFormFor(const ActionText& code)
{
    if (code == "BS" || code == "ES") return StatisticsForms[1];
    if (code == "JS") return StatisticsForms[2];
    // Every code not matched above gets the dipole form, "CS" and "TS" among them.
    return StatisticsForms[0];
}

enum StatisticsIds { Count = 101, KeepKicks = 102, PrepareKicks = 103, Global = 202, Local = 203, Position = 201 };

}  // namespace

KickAnswer AskDipoleKickChoice(Owner owner, Model& model)
{
    return AskKickChoice(owner, model, DipoleForm);
}

KickAnswer AskSkewQuadKickChoice(Owner owner, Model& model)
{
    return AskKickChoice(owner, model, SkewForm);
}

KickAnswer AskStatisticsRun(Owner owner, Model& model)
{
    const StatisticsForm& form = StatisticsFormFor(model.State.ActionCode);
    // The index runs one past the last unit, to stand for the end of the lattice. With 20 units
    // the field opens with 21, and 21 is accepted while 22 is refused.
    const int endSlot = model.Lattice.UnitCount + 1;
    const std::string kicks = form.Kicks;

    std::vector<Control> controls{
        Group{100,
              "PLEASE SELECT:",
              {Radio{PrepareKicks, "Prepare " + kicks + " (Recommended option)", true},
               Radio{KeepKicks, "Continue with existing " + kicks}}},
        Edit{Count, form.CountLabel, "10", 6},
    };
    if (form.Local) {
        controls.push_back(Group{200,
                                 "FOR STATISTICS:",
                                 {Radio{Global, "Global statistics for whole lattice", true},
                                  Radio{Local, "Local statistics at a specific point (enter index below)"},
                                  Edit{Position, "Position index", PadLeft(std::to_string(endSlot), 5), 6},
                                  Note{"[Dflt posn is end of lattice]"}}});
    }
    controls.push_back(
        Note{"Every machine draws its kicks afresh: random errors from the settings of kick editing, added to "
             "its systematic errors.  Prepare opens kick editing to set them; Continue uses the settings in "
             "memory."});
    Dialog dialog{form.Caption, std::move(controls)};
    if (form.Local) {
        // The index matters only for local statistics.
        dialog.Disable(Position);
        // The callback reads the state of Local instead of asking which button changed, so one
        // function serves both buttons.
        const auto follow = [](Dialog& d) { d.Enable(Position, d.Checked(Local)); };
        dialog.OnChange(Global, follow);
        dialog.OnChange(Local, follow);
    }

    const auto run = AskUntilValid(owner, dialog, [&](Input& in) {
        const auto fault = [](const char* text) { return InputFault{.Caption = "ERROR", .Text = text, .Field = 0}; };
        struct {
            int MachineCount = 10, ObservationUnit = 0;
        } run;
        const auto count = ParseSaturatedInteger(in.Text(Count));
        // This check has to come first, because the two after it dereference the count.
        in.Require(count.has_value(), fault("Cannot decipher the entry for the number of machines to be generated."));
        in.Require(*count > 0, fault("The number of machines to be generated must be greater than zero."));
        in.Require(*count <= MaxMachines, fault("Maximum number of machines for one run is 1000."));
        run.MachineCount = *count;
        // Without local statistics the index is not read at all and the observation unit stays 0,
        // which means the whole lattice.
        if (form.Local && in.Checked(Local)) {
            run.ObservationUnit =
                in.Integer(Position, fault("Cannot decipher the entry for the index of the position for local "
                                           "statistics"));
            in.Require(run.ObservationUnit >= 1 && run.ObservationUnit <= endSlot,
                       fault("Position index for local statisitics is outside range of lattice"));
        }
        return run;
    });
    if (!run) return KickAnswer::Cancelled;

    // Both values are written on every accepted run, so the unit of an earlier local run cannot
    // linger: a global run sets it back to 0.
    model.Statistics.MachineCount = run->MachineCount;
    model.Statistics.ObservationUnit = run->ObservationUnit;
    KickAnswer answer = KickAnswer::GoOn;
    if (dialog.Checked(KeepKicks)) PurgeOtherKinds(owner, model, form.Kind, form.Others);
    if (dialog.Checked(PrepareKicks)) answer = KickAnswer::EditKicks;
    // Dipole and quadrupole kicks are marked only when they are kept; skew kicks also when they are to be prepared.
    if (answer == KickAnswer::GoOn || form.Kind == Result::SkewKicks) SetResultValid(model, form.Kind);
    return answer;
}

}  // namespace kesta::ui
