/*
 * Asks for the end point that a lattice's geometry should reach and then runs four fit dialogs
 * towards it, one after another on the same model. RunEndPointDialog only reads and checks ten
 * numbers; the model is changed from RunEndPointFitting, by way of a TStageDialog for each stage.
 * In a stage, a click in the inventory proposes a unit and a step, Compute checks the edits, calls
 * the core step and shows its result, and the button that ends the dialog tells the loop what to
 * keep. Lattice values and survey belong together: whenever values are put back, the survey has to
 * be worked out again afterwards.
 */
#include "ui/fits/geometry_fit_dialogs.h"

#include <cmath>
#include <numbers>
#include <string>

#include "base/number_text.h"
#include "base/text.h"
#include "platform/busy_cursor.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/fits/fit_dialog.h"

namespace kesta::ui {
namespace {

using namespace platform;
using std::numbers::pi;

// These ids are of the stage dialogs. Compute shares 101 with the first field of the end-point
// dialog, which does no harm as the two sets are never in one dialog.
constexpr int ResetButton = 103;
constexpr int Compute = 101;
constexpr int Inventory = 100;

/// The end-point dialog's fields: start X, Y, Z, horizontal angle, elevation, then the same of the end.
constexpr int StartIds[] = {101, 102, 103, 104, 105};
constexpr int EndIds[] = {106, 107, 108, 109, 110};

// The order X, Y, Z, horizontal angle, elevation is shared by StartIds, EndIds, the label and unit
// arrays and PointOf. A change of order must be made in all of them.
std::array<double, 5> ValuesOf(const GeometryTargets& point)
{
    return {point.X, point.Y, point.Z, point.HorizontalAngle, point.Elevation};
}

// The inverse of ValuesOf. It fills the members by position, so it also depends on the order in
// which GeometryTargets declares them.
GeometryTargets PointOf(const std::array<double, 5>& values)
{
    return {values[0], values[1], values[2], values[3], values[4]};
}

}  // namespace

std::optional<EndPointEntry> RunEndPointDialog(Owner owner, const EndPointEntry& present)
{
    const char* labels[] = {"X-coord. at entry to 1st element,", "Y-coord. at entry to 1st element,",
                            "Z-coord. at entry to 1st element,", "Horiz. angle of C.O. w.r.t. X-axis,",
                            "Elevation angle of C.O. ,"};
    const char* endLabels[] = {"Desired X-coord. at exit to last element,", "Desired Y-coord. at exit to last element,",
                               "Desired Z-coord. at exit to last element,", "Horiz. angle of C.O. w.r.t. X-axis,",
                               "Elevation angle of C.O. ,"};
    const char* units[] = {" [m] =", " [m] =", " [m] =", " [rad] =", " [rad] ="};
    const std::array<double, 5> start = ValuesOf(present.Start), end = ValuesOf(present.End);
    std::vector<Control> entry, exit;
    // The edits start with six decimals, so 2*Pi is offered as 6.283185 and Pi/2 as 1.570796, both
    // just inside the limits checked below.
    for (int k = 0; k < 5; ++k) {
        entry.push_back(Edit{StartIds[k], std::string{labels[k]} + units[k], AsFixed(start[k], 6), 13, 14});
        exit.push_back(Edit{EndIds[k], std::string{endLabels[k]} + units[k], AsFixed(end[k], 6), 13, 14});
    }
    Dialog dialog{"OPTIMISING  GEOMETRY  TO  A  SPECIFIED  END-POINT",
                  {Group{111, "ENTRY  TO  LATTICE :", entry}, Group{112, "DESIRED  END-POINT :", exit},
                   Note{"NOTE:  Elements with non-zero tilts may affect optimisation."}}};
    return AskUntilValid(owner, dialog, [](Input& in) {
        // Reads the five fields of one side in the order of ValuesOf. The three coordinates share
        // one name, so a fault about them tells the side, ENTRY or EXIT, but not which coordinate
        // it was.
        const auto group = [&](const int(&ids)[5], const std::string& side) {
            std::array<double, 5> values{};
            for (int k = 0; k < 3; ++k) values[k] = in.Real(side + " position", ids[k]);
            values[3] = in.Real(side + " horiz. angle", ids[3]);
            values[4] = in.Real(side + " elevation angle", ids[4]);
            return values;
        };
        const std::array<double, 5> start = group(StartIds, "ENTRY"), end = group(EndIds, "EXIT");
        const InputFault angle{.Caption = "FAULT", .Text = "Horizontal angle must be in range 0 to 2*Pi."};
        // Both ends of the range are allowed, 0 as well as 2*Pi. The condition is written as what
        // must hold, so a NaN fails it too; the same goes for the elevation below.
        for (const double a : {start[3], end[3]}) in.Require(a >= 0 && a <= 2 * pi, angle);
        const InputFault elevation{.Caption = "FAULT", .Text = "Elevation angle must be in range -0.5*Pi to +0.5*PI."};
        for (const double e : {start[4], end[4]}) in.Require(std::abs(e) <= pi / 2, elevation);
        return EndPointEntry{PointOf(start), PointOf(end)};
    });
}

namespace {

/// The stage's fixed texts.
struct StageTexts {
    const char* Title;
    const char* Empty;
    const char* Label;       ///< of the end point
    const char* CloseLabel;  ///< of "Close a ring"
};

StageTexts TextsOf(GeometryStage stage)
{
    switch (stage) {
        case GeometryStage::Elevation:
            return {"CHOOSE A DIPOLE TO ADJUST ELEVATION ANGLE", "No named vert. dipoles", "Elevation angle",
                    "Closing error"};
        case GeometryStage::HorizontalAngle:
            return {"CHOOSE A DIPOLE TO ADJUST HORIZONTAL ANGLE", "No named horz. dipoles", "Horizontal angle",
                    "Closing error"};
        case GeometryStage::Height:
            return {"CHOOSE A DRIFT SPACE TO ADJUST HEIGHT", "No named drift spaces", "Height", "Closing error"};
        case GeometryStage::Position:
            return {"CHOOSE 2 DRIFT SPACES TO ADJUST X-Y POSITION", "No named drift spaces", "X-Position",
                    "X-Closing error"};
    }
    // The four stages have returned above; this is left for a value that is none of them.
    return {};
}

/// Shows a fault about a field; Retry gives it the focus. The answer changes nothing else.
void TellFault(Dialog& dialog, MessageCode code, std::string_view detail, int field)
{
    if (ShowMessageCode(dialog, code, detail) == Answer::Retry) dialog.Focus(field);
}

std::string Cell(double value)
{
    return FittedNumber(value, 12, 6);
}

/// Whether a unit's family, or the unit alone if it has no name, holds a unit whose entry has this property.
template <class Test>
bool FamilyEntryHas(const Model& model, int unit, Test test)
{
    const Lattice& lattice = model.Lattice;
    // Units without a name are no family. Without this line the loop would match a blank name with
    // every other blank one and report the property of unrelated units.
    if (lattice.UnitName[unit].IsBlank()) return test(unit);
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (lattice.UnitName[k] == lattice.UnitName[unit] && test(k)) return true;
    }
    return false;
}

// Works on the survey, not on the lattice input. Angles up to 1e-6 count as none, so 5e-7 gives no
// warning and 2e-6 does. One such unit in the family is enough, since the whole family is asked.
bool Tilted(const Model& model, int unit)
{
    return FamilyEntryHas(model, unit, [&](int k) { return std::abs(model.Survey.SurveyY[k].Angle) > 1e-6; });
}

// Unlike Tilted this has no tolerance: any angle other than exactly 0 counts. A family with one
// inclined member among horizontal ones is inclined.
bool Inclined(const Model& model, int unit)
{
    return FamilyEntryHas(model, unit, [&](int k) { return model.Survey.SurveyZ[k].Angle != 0; });
}

/// One stage's dialog, which fits one quantity by one unit or the position by two.
class TStageDialog {
public:
    TStageDialog(Model& model, GeometryStage stage, const GeometryTargets& targets, bool closeRing);
    /// `IdOk` to keep, `IdCancel` to skip, `ResetButton` to end the fit.
    int Run(Owner owner) { return dialog_.Run(owner); }

private:
    bool Position() const { return stage_ == GeometryStage::Position; }
    void Pick();
    void ComputeOne();
    void ComputeTwo();
    void Show(const GeometryStep& step);
    /// The unit of an index edit, checked as the stage asks; none after a fault.
    std::optional<int> ReadUnit(int id);
    // The step of an edit; none after a fault, which has then been shown already.
    std::optional<double> ReadStep(int id);

    Model& model_;
    const GeometryStage stage_;
    const bool closeRing_;
    // The targets of this stage. A stage with one quantity uses only the first element; the
    // position stage holds X and Y.
    std::array<double, 2> desired_{};
    std::vector<std::string> lines_;
    // Whether the next click in the inventory fills the first unit's edits. Only the position
    // stage uses it.
    bool fillFirst_ = true;
    // Must stay the last member: its initialiser calls Position(), which needs stage_, and hands
    // over lines_. Members are built in the order of declaration, so moving it up would read them
    // before they exist.
    Dialog dialog_;
};

// The ids are the contract with the methods below. Index and step of the first unit are 122 and
// 124 in both layouts, so code for one unit works in either; 123 and 125 exist only for the
// position. In the table, desired, obtained and residual start at 132, 134 and 136, with the
// second quantity one higher.
std::vector<Control> StageControls(GeometryStage stage, const std::vector<std::string>& lines, bool closeRing)
{
    const StageTexts texts = TextsOf(stage);
    const bool position = stage == GeometryStage::Position;
    std::vector<Control> controls{
        Note{texts.Title, 110},
        Columns{{{Note{"Either, click on unit in inventory"}, Note{"or, enter directly below the "},
                  Note{position ? "indices and increments to be used." : "indices and step sizes to be used."}},
                 {List{Inventory, "", lines, -1, 6, 20, true}}}}};
    if (position) {
        controls.push_back(Edit{122, "Enter index of 1st unit to be changed", "", 6, 4, platform::Holds::WholeNumber});
        controls.push_back(Edit{123, "Enter index of 2nd unit to be changed", "", 6, 4, platform::Holds::WholeNumber});
        controls.push_back(Edit{124, "Enter increment for 1st unit ", "0.1", 12, 12});
        controls.push_back(Edit{125, "Enter increment for 2nd unit ", "0.1", 12, 12});
    } else {
        controls.push_back(Edit{122, "Enter index of element to be changed", "", 6, 4, platform::Holds::WholeNumber});
        controls.push_back(Edit{124, "Enter step size for fitting", "0.01", 12, 12});
    }
    controls.push_back(Button{Compute, "(Re-) Compute"});
    std::vector<std::vector<Control>> table{{Note{" "}, Note{position ? "Desired values =" : "Desired value ="},
                                             Note{position ? "Obtained values =" : "Obtained value ="},
                                             Note{position ? "Residual errors =" : "Residual error ="}},
                                            {Note{closeRing ? texts.CloseLabel : texts.Label, 130}, Static{132, "", ""},
                                             Static{134, "", ""}, Static{136, "", ""}}};
    if (position) {
        table.push_back({Note{closeRing ? "Y-Closing error" : "Y-Position", 131}, Static{133, "", ""},
                         Static{135, "", ""}, Static{137, "", ""}});
    }
    controls.push_back(Columns{table});
    return controls;
}

// The handlers set here capture `this`, so the object must stay where it was built for as long as
// its dialog can run. The inventory lines are made once, from the lattice as the stage finds it.
TStageDialog::TStageDialog(Model& model, GeometryStage stage, const GeometryTargets& targets, bool closeRing)
    : model_{model},
      stage_{stage},
      closeRing_{closeRing},
      lines_{FitInventory(
          model.Lattice, [&](int k) { return OffersForStage(model.Lattice, k, stage); }, TextsOf(stage).Empty)},
      dialog_{Position() ? "TWO-PARAMETER  FITTING" : "SINGLE-PARAMETER  FITTING",
              StageControls(stage, lines_, closeRing),
              // Enter skips the stage, which gives back what its Computes changed.
              {Button{IdOk, "OK- accept new values", true},
               Button{.Id = IdCancel, .Text = "Skip this routine", .Ends = true, .Default = true},
               Button{ResetButton, "Reset original values", true}}}
{
    switch (stage) {
        case GeometryStage::Elevation: desired_[0] = targets.Elevation; break;
        case GeometryStage::HorizontalAngle: desired_[0] = targets.HorizontalAngle; break;
        case GeometryStage::Height: desired_[0] = targets.Z; break;
        case GeometryStage::Position: desired_ = {targets.X, targets.Y}; break;
    }
    // When a ring is to be closed the table speaks of closing errors, so the wanted value shown is
    // 0 and not the target. The targets remain in desired_ and go to the core step together with
    // the flag.
    dialog_.SetText(132, Cell(closeRing ? 0 : desired_[0]));
    if (Position()) dialog_.SetText(133, Cell(closeRing ? 0 : desired_[1]));
    dialog_.OnChange(Inventory, [this](Dialog&) { Pick(); });
    dialog_.OnChange(Compute, [this](Dialog&) { Position() ? ComputeTwo() : ComputeOne(); });
}

// Turns the chosen line back into a unit number and proposes a step from the value that the stage
// varies: the length of a drift, or the bend angle in the stage's plane. The user can overwrite
// both edits, which is why Compute checks them afresh.
void TStageDialog::Pick()
{
    const int row = dialog_.Row(Inventory);
    if (row < 0 || row >= static_cast<int>(lines_.size())) return;
    const std::optional<int> unit = InventoryUnit(lines_[row]);
    if (!unit) return;
    const Lattice& lattice = model_.Lattice;
    double value = lattice.UnitLength[*unit];
    if (stage_ == GeometryStage::Elevation) value = lattice.BendAngleV[*unit];
    if (stage_ == GeometryStage::HorizontalAngle) value = lattice.BendAngleH[*unit];
    // The last argument agrees with the text the step edit starts with, 0.1 for the position and
    // 0.01 for the other stages.
    const double step = Position() ? DefaultStep(value, 0.1, 0.1) : DefaultStep(value, 0.1, 0.01);
    // In the position stage clicks alternate: the first fills 122 and 124, the second 123 and 125,
    // the third 122 and 124 again. Other stages have one pair of edits and fill it each time.
    const bool first = !Position() || fillFirst_;
    if (Position()) fillFirst_ = !fillFirst_;
    dialog_.SetNumber(first ? 122 : 123, AsInteger(*unit));
    dialog_.SetNumber(first ? 124 : 125, AsFixed(step, 6));
}

std::optional<int> TStageDialog::ReadUnit(int id)
{
    const bool drift = stage_ == GeometryStage::Height || Position();
    const std::optional<int> unit = dialog_.Integer(id);
    if (!unit)
        return TellFault(dialog_, MessageCode::CannotDecipher, drift ? "drift index" : "dipole index", id),
               std::nullopt;
    // Units count from 1, and the number is typed freely. This check has to come before Kind,
    // which looks the unit up in the lattice.
    if (*unit < 1 || *unit > model_.Lattice.UnitCount)
        return TellFault(dialog_, MessageCode::OutsideLattice, drift ? "Drift" : "Dipole", id), std::nullopt;
    const UnitKind kind = model_.Lattice.Kind(*unit);
    if (drift && kind != UnitKind::Drift) {
        const Answer answer = ShowMessageCode(dialog_, MessageCode::UnitIsNotA, "drift space");
        if (answer == Answer::Retry) dialog_.Focus(id);
        // Only in the position stage does Cancel here end the dialog, with the same answer as
        // Skip, so the caller puts the stage's values back. In the height stage the dialog stays
        // open.
        if (answer != Answer::Retry && Position()) dialog_.End(IdCancel);
        return std::nullopt;
    }
    if (!drift && !IsBend(kind)) {
        ShowMessage(dialog_, "FAULT", "Unit is not a dipole");
        return std::nullopt;
    }
    return unit;
}

std::optional<double> TStageDialog::ReadStep(int id)
{
    const std::optional<double> step = dialog_.Real(id);
    const bool angular = stage_ == GeometryStage::Elevation || stage_ == GeometryStage::HorizontalAngle;
    if (!step)
        return TellFault(dialog_, MessageCode::CannotDecipher, angular ? "angular step" : "step", id), std::nullopt;
    // Only zero is refused; a negative step such as -0.01 passes.
    if (*step == 0) return TellFault(dialog_, MessageCode::MustBeNonZero, "Step", id), std::nullopt;
    return step;
}

// Checks go from cheap to final: unit, suitability for the stage, step, then the warning about
// tilts. Each return before ComputeGeometryStep leaves lattice and survey as they were.
void TStageDialog::ComputeOne()
{
    const std::optional<int> unit = ReadUnit(122);
    if (!unit) return;
    const Lattice& lattice = model_.Lattice;
    // The elevation stage needs a dipole with no horizontal bend and the next check asks the
    // reverse, so a dipole that bends in both planes is refused by both stages.
    if (stage_ == GeometryStage::Elevation && lattice.BendAngleH[*unit] != 0)
        return void(ShowMessage(dialog_, "FAULT", "Cannot use this unit. Dipole bends horizontally."));
    if (stage_ == GeometryStage::HorizontalAngle && lattice.BendAngleV[*unit] != 0)
        return void(ShowMessage(dialog_, "FAULT", "Cannot use this unit.  Dipole bends vertically."));
    if (stage_ == GeometryStage::Height && !Inclined(model_, *unit))
        return void(ShowMessage(dialog_, "FAULT", "Drift space(s) horizontal.  Cannot affect height."));
    const std::optional<double> step = ReadStep(124);
    if (!step) return;
    // Only a warning: OK goes on although the other angle will change too. Drifts are not asked
    // about tilt.
    if (stage_ != GeometryStage::Height && Tilted(model_, *unit)) {
        const char* text = stage_ == GeometryStage::Elevation
                               ? "Dipole(s) is (are) tilted. This will affect horizontal angle."
                               : "Dipole(s) tilted.  This will affect elevation angle.";
        if (ShowMessage(dialog_, "WARNING", text, Icon::Question, Buttons::OkCancel) != Answer::Ok) return;
    }
    // The inner function bounds the life of the busy cursor, so it is gone before one of the
    // messages below waits for an answer.
    const GeometryStep result = [&] {
        const BusyCursor busy;
        return ComputeGeometryStep(model_, stage_, *unit, *step, desired_[0], closeRing_);
    }();
    if (result.Outcome == GeometryOutcome::NegativeLength)
        ShowMessage(dialog_, "PROBLEM", "FIT reqyuires negative length!  Try different drift space.");
    if (result.Outcome == GeometryOutcome::EdgeTooLarge)
        ShowMessage(dialog_, "PROBLEM", "Edge angle>0.7 [rad]. Try another dipole.");
    // Reached for every outcome, so after a problem message the table still shows what the step
    // returned.
    Show(result);
}

void TStageDialog::ComputeTwo()
{
    const std::optional<int> first = ReadUnit(122);
    if (!first) return;
    const std::optional<int> second = ReadUnit(123);
    if (!second) return;
    // Units with one name are changed together, so two of them would give one adjustable length
    // where X and Y need two.
    if (SameFamily(model_.Lattice, *first, *second)) {
        // As with a unit that is no drift space, Cancel ends the stage as Skip does.
        const Answer answer =
            ShowMessage(dialog_, "FAULT", SharedFamilyText("1st", "2nd"), Icon::Stop, Buttons::RetryCancel);
        if (answer == Answer::Retry) dialog_.Focus(123);
        if (answer != Answer::Retry) dialog_.End(IdCancel);
        return;
    }
    if (Inclined(model_, *first) || Inclined(model_, *second)) {
        if (ShowMessage(dialog_, "WARNING", "Drift space(s) not horizontal and will affect the height.", Icon::Question,
                        Buttons::OkCancel) != Answer::Ok) {
            return;
        }
    }
    const std::optional<double> s1 = ReadStep(124);
    if (!s1) return;
    const std::optional<double> s2 = ReadStep(125);
    if (!s2) return;
    const GeometryStep result = [&] {
        const BusyCursor busy;
        // Units and steps go by position: the step in 124 belongs to the unit in 122, that in 125
        // to the unit in 123.
        return ComputePositionStep(model_, {*first, *second}, {*s1, *s2}, desired_, closeRing_);
    }();
    if (result.Outcome == GeometryOutcome::BestFit) ShowMessageCode(dialog_, MessageCode::Degenerate);
    if (result.Outcome == GeometryOutcome::NegativeLength)
        ShowMessage(dialog_, "PROBLEM", "FIT reqyuires negative length!  Try different drift space.");
    Show(result);
}

// Relies on the id spacing of StageControls: for q = 1 it writes 133, 135 and 137, which exist
// only in the position stage.
void TStageDialog::Show(const GeometryStep& step)
{
    const int columns = Position() ? 2 : 1;
    for (int q = 0; q < columns; ++q) {
        dialog_.SetText(132 + q, Cell(step.Desired[q]));
        dialog_.SetText(134 + q, Cell(step.Obtained[q]));
        dialog_.SetText(136 + q, Cell(step.Residual[q]));
    }
    // Clears the selection; Pick ignores a row of -1, so the edits keep the units just used.
    dialog_.SetRow(Inventory, -1);
    dialog_.Focus(122);
}

}  // namespace

// Works with two snapshots: `original` covers the whole run, `begun` a single stage. If elevation
// is accepted and height skipped, `begun` of the height stage already holds the new elevation, so
// that survives; a reset in the position stage undoes both.
void RunEndPointFitting(Owner owner, Model& model, const GeometryTargets& targets, bool closeRing)
{
    const FitSnapshot original = GeometrySnapshot(model.Lattice);
    for (const GeometryStage stage :
         {GeometryStage::Elevation, GeometryStage::HorizontalAngle, GeometryStage::Height, GeometryStage::Position}) {
        // What Skip gives back: the values and edges with which the stage began, and the survey that follows them.
        const FitSnapshot begun = GeometrySnapshot(model.Lattice);
        TStageDialog dialog{model, stage, targets, closeRing};
        const int answer = dialog.Run(owner);
        // Nothing to work out on OK: the lattice keeps the state of the last Compute, and the next
        // stage takes it as its start.
        if (answer == IdOk) continue;
        if (answer == ResetButton) {
            // The lattice has to be restored first, since the survey is worked out from it. The
            // return leaves out the remaining stages.
            original.Restore(model.Lattice);
            RecomputeSurvey(model);
            return;
        }
        // Any answer other than OK and reset lands here, including the IdCancel with which
        // ComputeTwo and ReadUnit end a dialog themselves. The loop then goes on with the next
        // stage.
        begun.Restore(model.Lattice);
        RecomputeSurvey(model);
    }
}

}  // namespace kesta::ui
