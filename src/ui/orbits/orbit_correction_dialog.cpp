/*
 * Runs the dialog that corrects the orbit in memory in one plane. The units to use are collected
 * first, when the dialog starts and again when the plane or mode changes; Compute then builds an
 * OrbitCorrection from them and lists its solutions, and the extra corrector adds to these. A row
 * of the list is the index of a solution, with 0 standing for the orbit before the correction. OK
 * loads the row selected, and the other ways out load 0 again, so the caller finds either a chosen
 * correction or the orbit it handed over.
 */
#include "ui/orbits/orbit_correction_dialog.h"

#include <optional>
#include <vector>

#include "base/number_text.h"
#include "base/text.h"
#include "core/orbits/correction_units.h"
#include "platform/busy_cursor.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/common/messages.h"
#include "ui/orbits/correction_statistics_dialog.h"

namespace kesta::ui {
namespace {

using namespace platform;

// The ids of the two closing buttons are also the results of the dialog: Run compares with
// CorrectionOk, and ReadBound ends the dialog with CorrectionCancel.
enum CorrectionIds {
    Horizontal = 101,
    Vertical = 102,
    MonitorTypes = 103,
    CorrectorTypes = 104,
    MinField = 105,
    MaxField = 106,
    Compute = 107,
    ExtraCorrector = 108,
    SolutionList = 109,
    CorrectionOk = 110,
    CorrectionCancel = 111,
    MonitorCount = 112,
    CorrectorCount = 113,
    MonitorQuads = 114,
    CorrectorQuads = 115,
    GaussJordan = 116,
    Householder = 117,
    Svd = 118,
    PlaneGroup = 120,
    MonitorGroup = 121,
    CorrectorGroup = 122,
    MethodGroup = 123,
};

// Pads the number to five characters, so that counts line up under each other.
std::string Count(int count)
{
    return PadLeft(std::to_string(count), 5);
}

std::string Limit()
{
    return Count(MaxPickups);
}

/// What the collection of monitors and correctors has to tell, in its words.
std::string NoteText(CollectionNote note)
{
    switch (note) {
        case CollectionNote::TooManyMonitors:
            return "Too many monitors found for correction-matrix memory.  Use Button 10 to edit out some units.  "
                   "Max. =" +
                   Limit();
        case CollectionNote::TooManyCorrectors:
            return "Too many correctors found for correction-matrix memory. Use Button 10 to edit out some units.  "
                   "Max. =" +
                   Limit();
        case CollectionNote::MonitorsFromQuadrupoles:
            return "Cannot find monitor types VPU or HVPU. Reverting to backup mode.";
        case CollectionNote::CorrectorsFromQuadrupoles:
            return "Cannot find corrector types VCORR or HVCOR. Reverting to backup mode.";
        case CollectionNote::TooManyQuadMonitors:
            return "Check if quadrupoles have been sub-divided.  Too many monitor positions for correction matrix "
                   "memory.  Max. =" +
                   Limit();
        case CollectionNote::TooManyQuadCorrectors:
            return "Check if quadrupoles have been sub-divided.  Too many corrector positions for correction matrix "
                   "memory.  Max. =" +
                   Limit();
        case CollectionNote::NoQuadrupoles: return "No individual quads.  Backup mode does not work.";
    }
    return {};
}

// Units are numbered from 1 to UnitCount inclusive. The count serves as the number of monitors or
// correctors wherever quadrupole positions take their place.
int QuadrupoleCount(const Lattice& lattice)
{
    int count = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) count += lattice.Kind(k) == UnitKind::Quadrupole;
    return count;
}

// Holds the state of one correction from opening to closing. The model is held by reference, and
// the orbit in it changes while the dialog is open; Restore undoes that.
class TOrbitCorrectionDialog {
public:
    TOrbitCorrectionDialog(Model& model);
    bool Run(Owner owner);

private:
    Plane ChosenPlane() const { return dialog_.Checked(Vertical) ? Plane::Vertical : Plane::Horizontal; }
    // Follows the plane radio button at the moment of the call, so a change of plane takes effect
    // at once, even before a new collection.
    const PlaneEquipment& Equipment() const { return InPlane(ChosenPlane(), model_.Correction.H, model_.Correction.V); }
    void ShowCounts(const CorrectionUnits& units);
    CorrectionUnits CollectCorrectionUnits(Owner tellTo);
    void Choose();
    void IDCompute();
    void IDExtraCorrector();
    std::optional<int> ReadBound(int id, const char* unreadable, const char* name);
    void ShowSolutions(int selected);
    void Restore();

    Model& model_;
    // Must stay declared above dialog_: members are initialised in this order, and the dialog's
    // title and controls depend on it.
    const bool measured_;
    Dialog dialog_;
    // Empty until the first computation gets as far as usable units. While it is empty there is
    // nothing to restore and no solution to accept.
    std::optional<OrbitCorrection> correction_;
    // True only while the solutions belong to the units last collected and no solver has failed;
    // an extra corrector is refused otherwise.
    bool solutionsComputed_ = false;
    // The plane and modes of the last collection.
    Plane plane_ = Plane::Horizontal;
    // Kept to tell a real change of choice from a click on the button already set.
    bool monitorTypes_ = true, correctorTypes_ = true;
};

// For a measured orbit the unit radios are left out altogether. Code that asks for MonitorTypes or
// CorrectorTypes must therefore test measured_ first, as the methods here do.
std::vector<Control> Controls(bool measured)
{
    std::vector<Control> left{
        Group{PlaneGroup,
              "PLANE:",
              {Radio{Horizontal, "Correct HORIZONTAL orbit", true}, Radio{Vertical, "Correct VERTICAL orbit"}}}};
    if (!measured) {
        left.push_back(Group{MonitorGroup,
                             "UNITS:",
                             {Radio{MonitorTypes, "MONITORS: Use types HPU/VPU and HVPU..."},
                              Radio{MonitorQuads, "MONITORS: Use quadrupole positions (backup mode)"},
                              Group{CorrectorGroup,
                                    "",
                                    {Radio{CorrectorTypes, "CORRECTORS: Use types HCORR/VCORR and HVCOR..."},
                                     Radio{CorrectorQuads, "CORRECTORS: Use quadrupole positions (backup mode)"}}}}});
    }
    left.push_back(Static{MonitorCount, "No. of monitors ", ""});
    left.push_back(Static{CorrectorCount, "No. of correctors", ""});
    left.push_back(Edit{MinField, "Enter MIN. no. of correctors to be used", "1", 6});
    left.push_back(Edit{MaxField, "Enter MAX. no. of correctors to be used", "20", 6});
    left.push_back(Group{MethodGroup,
                         "METHOD:",
                         {Radio{GaussJordan, "Least squares fit + Gauss-Jordan (fast)", true},
                          Radio{Householder, "Least squares fit+Householder Trans+Tri-diag."},
                          Radio{Svd, "Singular Value Decomposition Fit (safe)"}}});
    std::vector<Control> right{Columns{{{Button{Compute, "COMPUTE"}}, {Button{ExtraCorrector, "AN EXTRA CORRECTOR"}}}},
                               List{SolutionList, "_Ncorr ____Pk-Pk__________Mean__________Rms", {}, -1, 22, 50, true},
                               Note{"SELECT SOLUTION IN LIST BOX THEN CLICK OK"}};
    std::vector<Control> controls{Columns{{left, right}},
                                  Note{"- Max. # of correctors = 103.  Max. # of monitors = 103."}};
    if (!measured) {
        controls.push_back(
            Note{"- When using a default mode, avoid sub-divided quadrupoles.  This introduces unnecessary points."});
    }
    return controls;
}

// Fills the dialog for the horizontal plane, which is the one checked at first, and then connects
// the handlers. The handlers come last, so the settings made here cannot call them.
TOrbitCorrectionDialog::TOrbitCorrectionDialog(Model& model)
    : model_{model},
      measured_{!model.State.ResultValid[Result::ClosedOrbit]},
      dialog_{measured_ ? "CORRECTION  OF  A  MEASURED  CLOSED  ORBIT" : "CORRECTION  OF  A  CLOSED  ORBIT",
              Controls(measured_),
              {Button{CorrectionOk, "OK", true}, Button{CorrectionCancel, "CANCEL", true}}}
{
    const PlaneEquipment& horizontal = model.Correction.H;
    if (!measured_) {
        // A plane without listed units starts in quadrupole mode; monitors and correctors are
        // judged separately.
        dialog_.SetChecked(horizontal.Pickups.empty() ? MonitorQuads : MonitorTypes);
        dialog_.SetChecked(horizontal.Correctors.empty() ? CorrectorQuads : CorrectorTypes);
    }
    const int quadrupoles = QuadrupoleCount(model.Lattice);
    const int monitors = horizontal.Pickups.empty() ? quadrupoles : static_cast<int>(horizontal.Pickups.size());
    const int correctors = horizontal.Correctors.empty() ? quadrupoles : static_cast<int>(horizontal.Correctors.size());
    dialog_.SetText(MonitorCount, Count(monitors));
    dialog_.SetText(CorrectorCount, Count(correctors));
    // The field starts at 20, and is lowered only when there are fewer correctors: 12 correctors
    // give 12, while 25 leave the 20.
    if (correctors < 20) dialog_.SetText(MaxField, PadLeft(std::to_string(correctors), 2));

    monitorTypes_ = measured_ || dialog_.Checked(MonitorTypes);
    correctorTypes_ = measured_ || dialog_.Checked(CorrectorTypes);
    for (const int id : {Horizontal, Vertical, MonitorTypes, MonitorQuads, CorrectorTypes, CorrectorQuads}) {
        // A measured orbit is read at the monitors, and only the plane is chosen.
        if (measured_ && id != Horizontal && id != Vertical) continue;
        dialog_.OnChange(id, [this](Dialog&) { Choose(); });
    }
    dialog_.OnChange(Compute, [this](Dialog&) { IDCompute(); });
    dialog_.OnChange(ExtraCorrector, [this](Dialog&) { IDExtraCorrector(); });
}

// Counts what the plane offers in the modes the collection settled on, not in those the user asked
// for.
void TOrbitCorrectionDialog::ShowCounts(const CorrectionUnits& units)
{
    // A list too long to take is counted all the same.
    const PlaneEquipment& equipment = Equipment();
    const int quadrupoles = QuadrupoleCount(model_.Lattice);
    dialog_.SetText(MonitorCount, Count(units.MonitorTypes ? static_cast<int>(equipment.Pickups.size()) : quadrupoles));
    dialog_.SetText(CorrectorCount,
                    Count(units.CorrectorTypes ? static_cast<int>(equipment.Correctors.size()) : quadrupoles));
}

/// Collects the units of the plane and modes chosen and tells `tellTo` what was refused or replaced.
CorrectionUnits TOrbitCorrectionDialog::CollectCorrectionUnits(Owner tellTo)
{
    // Solutions found earlier belong to other units, so no corrector may be added to them until
    // Compute has run again.
    solutionsComputed_ = false;
    const bool monitorTypes = measured_ || dialog_.Checked(MonitorTypes);
    const bool correctorTypes = measured_ || dialog_.Checked(CorrectorTypes);
    // The namespace is needed: without it the name would find this method, not the free function.
    CorrectionUnits units = kesta::CollectCorrectionUnits(model_.Lattice, Equipment(), monitorTypes, correctorTypes);
    if (!measured_) {
        // The collection may have turned to quadrupoles for lack of proper units, so the radio
        // buttons are set to the mode really used.
        dialog_.SetChecked(units.MonitorTypes ? MonitorTypes : MonitorQuads);
        dialog_.SetChecked(units.CorrectorTypes ? CorrectorTypes : CorrectorQuads);
    }
    // Recorded after the buttons are corrected. Choose can then see that a click back on the types
    // is a real change and collect again.
    plane_ = ChosenPlane();
    monitorTypes_ = measured_ || dialog_.Checked(MonitorTypes);
    correctorTypes_ = measured_ || dialog_.Checked(CorrectorTypes);
    ShowCounts(units);
    // Messages come last, when buttons and counts already show the result they speak of. The start
    // passes the dialog's owner as tellTo, because the dialog is not yet open.
    for (const CollectionNote note : units.Notes) ShowMessage(tellTo, "INFORMATION", NoteText(note), Icon::Information);
    return units;
}

// Answers every radio button of plane and mode. For a measured orbit both modes count as types, so
// only the plane can differ.
void TOrbitCorrectionDialog::Choose()
{
    // A click on the choice already made changes nothing.
    if (ChosenPlane() == plane_ && (measured_ || dialog_.Checked(MonitorTypes)) == monitorTypes_ &&
        (measured_ || dialog_.Checked(CorrectorTypes)) == correctorTypes_) {
        return;
    }
    CollectCorrectionUnits(dialog_);
}

// Gives a bound of at least 1, or nothing after telling the user why. Unreadable text and a number
// below 1 get different messages. Retry puts the cursor back into the field; any other answer ends
// the whole dialog, and the caller has to return at once in both cases.
std::optional<int> TOrbitCorrectionDialog::ReadBound(int id, const char* unreadable, const char* name)
{
    const std::optional<int> value = dialog_.Integer(id);
    const bool readable = value.has_value();
    if (readable && *value >= 1) return value;
    const Answer answer = ShowMessageCode(dialog_, readable ? MessageCode::MustBePositive : MessageCode::CannotDecipher,
                                          readable ? name : unreadable);
    if (answer == Answer::Retry) {
        dialog_.Focus(id);
    } else {
        dialog_.End(CorrectionCancel);
    }
    return std::nullopt;
}

// Loads solution 0, the orbit before the correction. Without a correction object this dialog has
// not changed the orbit, and nothing needs doing.
void TOrbitCorrectionDialog::Restore()
{
    if (correction_) correction_->Load(0);
}

// Writes the lines in the order of Solutions(), because Run passes the selected row straight to
// Load. A row of -1 leaves nothing selected.
void TOrbitCorrectionDialog::ShowSolutions(int selected)
{
    std::vector<std::string> lines;
    if (correction_) {
        for (const CorrectionSolution& solution : correction_->Solutions()) lines.push_back(SolutionLine(solution));
    }
    dialog_.SetItems(SolutionList, std::move(lines));
    dialog_.SetRow(SolutionList, selected);
}

// Reads the bounds, goes back to the starting orbit, collects the units and solves anew. The
// bounds are read before anything is dropped, so a faulty entry leaves the earlier solutions in
// place.
void TOrbitCorrectionDialog::IDCompute()
{
    if (dialog_.Checked(Householder)) {
        TellHouseholderReplaced(dialog_);
        // The radio button is changed too, so that the dialog shows the method really used.
        dialog_.SetChecked(GaussJordan);
    }
    const auto minimum = ReadBound(MinField, "min.", "Min.");
    if (!minimum) return;
    const auto maximum = ReadBound(MaxField, "max.", "Max.");
    if (!maximum) return;

    // Each computation corrects the orbit on show when the dialog opened.
    Restore();
    // The old correction may go only after Restore has used it; dropped first, it would leave its
    // orbit in memory as the start of the next computation.
    correction_.reset();
    ShowSolutions(-1);
    const CorrectionUnits units = CollectCorrectionUnits(dialog_);
    // The reasons were already told during the collection, so the method ends quietly with an
    // empty list.
    if (!units.Usable()) return;

    CorrectionStatus status = CorrectionStatus::Ok;
    {
        // The block ends the busy cursor before any message is shown.
        const BusyCursor busy;
        correction_.emplace(model_, ChosenPlane(), units, measured_);
        status = correction_->Compute(*minimum, *maximum,
                                      dialog_.Checked(Svd) ? CorrectionMethod::Svd : CorrectionMethod::GaussJordan);
    }
    // The correction may have changed the bounds it was given; the fields then show those it
    // worked with.
    if (correction_->MinCorrectors() != *minimum || correction_->MaxCorrectors() != *maximum) {
        dialog_.SetNumber(MinField, AsInteger(correction_->MinCorrectors()));
        dialog_.SetNumber(MaxField, AsInteger(correction_->MaxCorrectors()));
    }
    // The last solution is selected, so OK without another click takes that one. Solutions are
    // listed even when the status is not Ok.
    ShowSolutions(static_cast<int>(correction_->Solutions().size()) - 1);
    solutionsComputed_ = status == CorrectionStatus::Ok;
    switch (status) {
        case CorrectionStatus::Ok: break;
        case CorrectionStatus::Failed:
            ShowMessage(dialog_, "PROBLEM", "Routine has failed.", Icon::Stop, Buttons::OkCancel);
            break;
        case CorrectionStatus::NoCorrectorLeft:
            ShowMessage(dialog_, "INFORMATION",
                        "No corrector can be used: each is discounted and removed, or has no effect at the monitors.",
                        Icon::Information);
            break;
        case CorrectionStatus::NoClosedOrbit:
        case CorrectionStatus::Unusable: ShowMessageCode(dialog_, 0); break;
    }
}

// Extends the present solutions by one corrector with the method now checked, which need not be
// the one they were computed with. Before a successful Compute the button does nothing.
void TOrbitCorrectionDialog::IDExtraCorrector()
{
    if (!solutionsComputed_ || !correction_) return;
    CorrectionStatus status = CorrectionStatus::Ok;
    {
        const BusyCursor busy;
        status =
            correction_->AddCorrector(dialog_.Checked(Svd) ? CorrectionMethod::Svd : CorrectionMethod::GaussJordan);
    }
    // Nothing was added here, so field and list stay as they are and the solutions remain valid.
    if (status == CorrectionStatus::NoCorrectorLeft) return;  // every corrector is in use
    dialog_.SetNumber(MaxField, AsInteger(correction_->MaxCorrectors()));
    ShowSolutions(static_cast<int>(correction_->Solutions().size()) - 1);
    if (status == CorrectionStatus::Failed) {
        // After a failure further correctors are refused until Compute starts afresh.
        solutionsComputed_ = false;
        ShowMessage(dialog_, "PROBLEM", "Routine has failed.", Icon::Stop, Buttons::OkCancel);
    }
}

// Collects the units, runs the dialog until a solution is accepted or the user gives up, and
// answers whether a correction was made.
bool TOrbitCorrectionDialog::Run(Owner owner)
{
    // Lists that are too long are refused as soon as they are found, before the dialog shows their counts.
    CollectCorrectionUnits(owner);
    while (dialog_.Run(owner) == CorrectionOk) {
        const int row = dialog_.Row(SolutionList);
        // Both tests are needed: a row may be missing from the list, and without a computation
        // there is no correction to load from.
        if (row >= 0 && correction_) {
            correction_->Load(row);
            return true;
        }
        const Answer answer = ShowMessage(owner, "STOP", "Please select one of the corrections in the List Box.",
                                          Icon::Stop, Buttons::OkCancel);
        // OK opens the dialog again with its solutions still listed; any other answer gives up
        // like Cancel.
        if (answer != Answer::Ok) break;
    }
    Restore();
    return false;
}

}  // namespace

// Four characters for the count and three numbers of 8, each after 7 underscores, make 4 + 3 * 15
// = 49 characters, which fits the list's width of 50. The columns belong to the heading of
// SolutionList, so the two must change together.
std::string SolutionLine(const CorrectionSolution& solution)
{
    const OrbitStatistics& s = solution.Statistics;
    return PadLeft(std::to_string(solution.CorrectorCount), 4) + "_______" + FittedNumber(s.PeakToPeak, 8, 6) +
           "_______" + FittedNumber(s.Mean, 8, 6) + "_______" + FittedNumber(s.Rms, 8, 6);
}

// The dialog object lives for this one call, so bounds, method and solutions are not carried over
// to the next correction.
bool RunOrbitCorrectionDialog(Owner owner, Model& model)
{
    TOrbitCorrectionDialog dialog{model};
    return dialog.Run(owner);
}

}  // namespace kesta::ui
