// The orbit bumps of three, four and five magnets of the ring and line windows, and the line's two-magnet steering.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/model/kicks.h"
#include "core/orbits/bumps.h"
#include "platform/busy_cursor.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

// Ids shared by the four dialogs. An id has to be unique within one dialog but not between them:
// 109 and 110 are the environment radios of the three-magnet bump and the edits of the third and
// fourth kicks in the four-magnet one.
enum BumpIds { Horizontal = 101, Vertical = 102, PlaneGroup = 103, EnvironmentGroup = 100 };

/// An edit of the data frame: a unit index (`Unit`) or a number (`Real`) of the window's record.
struct BumpField {
    int Id = 0;
    std::string Label;
    // One of the two pointers has to be set. A null Unit marks the field as a number, and Real is
    // then dereferenced without a further test.
    int* Unit = nullptr;
    double* Real = nullptr;
    std::string Name;  ///< the number's name in "Cannot decipher"
};

/// What sets one bump dialog apart from the others.
struct BumpForm {
    std::string Caption;
    int DeleteId = 0;  ///< 0: no choice of environment, the kicks in memory are always replaced
    int AddId = 0;
    std::string Kind;               ///< "bump" or "steering"
    std::vector<BumpField> Fields;  ///< as laid out
    // These point at the same integers as the unit fields, so they yield the new values as soon as
    // the edits have been read. The window's record has to outlive the form.
    std::vector<int*> Kicks;        ///< in beam order
    std::vector<int*> References;
    std::vector<int> RealOrder;  ///< the ids of the numbers, in the order they are read
    std::string IndexName;       ///< in "Cannot decipher", for every unit index
    std::string RangeName;       ///< in "... index is outside lattice"
    std::vector<const char*> Notes;
};

std::string UnitText(int unit)
{
    // Right-aligned in four places, so 12 becomes two blanks and "12". A five-digit index widens
    // the text and still fits the edit's five characters.
    return fmt::format("{:4d}", unit);
}

/// The texts of the reference points that lie outside their stretch of the bump, by the count of kicks.
InputFault ReferenceFault(std::size_t kicks, BumpUnitsFault fault)
{
    // With three or four kicks there is one reference point, so the count alone picks the text.
    // With five kicks there are two, and the fault tells which of them is outside.
    std::string text;
    if (kicks == 3) {
        text = "The reference point at which the bump height is given is outside the bump!";
    } else if (kicks == 4) {
        text =
            "The reference point at which the bump height is given is outside the central region of the bump (i.e. "
            "between kicks 2 and 3).";
    } else if (fault == BumpUnitsFault::ReferenceOutside) {
        text = "First reference bump height and slope are not between the 2nd and 3rd kicks.";
    } else {
        text = "Second reference bump height is not between 3rd and 4th kicks.";
    }
    return {.Caption = "INPUT ERROR", .Text = std::move(text)};
}

// The environment choice is all that is returned, since the other input goes straight into the
// record. An empty optional means the user cancelled.
struct BumpAnswer {
    bool AddToKicks = false;
};

/// Runs the dialog of a bump until its input makes one or the user cancels. Each value goes into the window's record
/// as it is read, so that a refused input is offered again.
std::optional<BumpAnswer> RunBumpDialog(Owner owner, const BumpForm& form, Plane& plane, bool* addToKicks,
                                        int unitCount, bool acrossStart)
{
    std::vector<Control> data;
    for (const BumpField& field : form.Fields) {
        if (field.Unit != nullptr) {
            data.push_back(Edit{field.Id, field.Label, NumberText{UnitText(*field.Unit), double(*field.Unit)}, 5, 5,
                                platform::Holds::WholeNumber});
        } else {
            data.push_back(Edit{field.Id, field.Label, NumberText{Fixed(*field.Real, 17, 10), *field.Real}, 17, 17});
        }
    }
    // The note speaks of "this point", so it has to follow the last edit directly, which in the
    // three-magnet form is the reference unit.
    if (form.Kicks.size() == 3) {
        data.push_back(Note{"[ If bump has zero amplitude at this point, then first kick is set to 0.01 rad. ]"});
    }
    std::vector<Control> notes;
    for (const char* note : form.Notes) notes.push_back(Note{note});

    const bool horizontal = plane == Plane::Horizontal;
    std::vector<Control> controls;
    // A nonzero DeleteId requires a non-null addToKicks, which is dereferenced here without a
    // test. The callback in turn reads this group whenever addToKicks is not null, so the two have
    // to be given or left out together.
    if (form.DeleteId != 0) {
        controls.push_back(Group{EnvironmentGroup,
                                 "CHOOSE ENVIRONMENT:",
                                 {Radio{form.DeleteId, "Delete existing kicks", !*addToKicks},
                                  Radio{form.AddId, "Add bump to existing kicks", *addToKicks}}});
    }
    controls.push_back(Group{PlaneGroup,
                             "CHOOSE PLANE:",
                             {Radio{Horizontal, "Horizontal " + form.Kind, horizontal},
                              Radio{Vertical, "Vertical " + form.Kind, !horizontal}}});
    controls.push_back(Group{200, form.DeleteId != 0 ? "ENTER DATA FOR BUMP:" : "ENTER DATA FOR STEERING:", data});
    controls.push_back(Group{201, "NOTES:", notes});
    Dialog dialog{form.Caption, std::move(controls)};

    return AskUntilValid(owner, dialog, [&](Input& in) {
        // All indices are read before the first range check, so an unreadable later index is
        // reported ahead of an earlier one that is out of range. With 40 units, 1 to 40 pass and
        // 41 is refused.
        for (const BumpField& field : form.Fields) {
            if (field.Unit != nullptr) *field.Unit = in.LongInteger(form.IndexName, field.Id);
        }
        for (const BumpField& field : form.Fields) {
            if (field.Unit != nullptr) in.RequireIndex(form.RangeName, *field.Unit, 1, unitCount);
        }
        // The reading order comes from RealOrder and not from the layout: the five-magnet form
        // reads 106, 110, 107, so both amplitudes come before the slope. A number whose id is
        // missing from RealOrder would keep its old value.
        for (const int id : form.RealOrder) {
            for (const BumpField& field : form.Fields) {
                if (field.Id == id) *field.Real = in.Real(field.Name, id);
            }
        }
        // Written to the window's own flag, so the choice is preset when the dialog is next
        // opened.
        if (addToKicks != nullptr) *addToKicks = in.ChosenRadio(EnvironmentGroup) == form.AddId;
        plane = in.ChosenRadio(PlaneGroup) == Horizontal ? Plane::Horizontal : Plane::Vertical;

        std::vector<int> kicks;
        std::vector<int> references;
        for (const int* unit : form.Kicks) kicks.push_back(*unit);
        for (const int* unit : form.References) references.push_back(*unit);
        const BumpUnitsFault fault = CheckBumpUnits(kicks, references, unitCount, acrossStart);
        if (fault == BumpUnitsFault::NotInBeamOrder) {
            in.Refuse(MessageCode::NotInBeamOrder, kicks.size() == 2 ? "Kicks & ref. pt." : "Kicks");
        }
        if (fault == BumpUnitsFault::OutOfRange) in.Refuse(MessageCode::OutsideLattice, form.RangeName);
        // Relies on Refuse not returning: an order or range fault must be dealt with above,
        // because the texts of ReferenceFault speak of reference points alone.
        if (fault != BumpUnitsFault::None) in.Refuse(ReferenceFault(kicks.size(), fault));
        return BumpAnswer{addToKicks != nullptr && *addToKicks};
    });
}

constexpr const char* EnvelopesNote = "- Beam envelopes can be calculated after tracking has finished.";
constexpr const char* LinearOpticsNote = "- Bumps are calculated with linear optics.";

}  // namespace

namespace {

/// The steps that follow the kernel: the kicks in memory, their orbit, and its table.
template <class Window>
void ShowBump(Window& window, Model& m, std::string_view actionCode, Plane plane, const BumpKicks& bump,
              bool addToKicks, bool closedRing)
{
    if (bump.Status == BumpStatus::Singular) {
        // The kicks in memory stay as they were.
        ShowMessageCode(window, 0);
        return;
    }
    // Declared outside the block so that the result outlives the busy cursor, which ends before a
    // message box can open.
    BumpApplied applied;
    {
        const BusyCursor busy;
        applied = ApplyBumpKicks(m, plane, bump.Kicks, addToKicks, closedRing);
    }
    if (applied.KicksPurged) ShowMessageCode(window, MessageCode::KicksPurged, "gradient");
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    SetActionCode(m.State, actionCode);
    // Set before the table command runs, so a multi-turn display from earlier tracking does not
    // carry over to the single turn shown for the bump.
    m.Orbit.MultiTurnDisplay = false;
    m.Orbit.DisplayTurnCount = 1;
    window.EnableStudyMenu();
    window.tableView().TopRow = 0;
    // The table follows the kind of orbit that ApplyBumpKicks reports, not the closedRing argument
    // it was given.
    if (applied.ClosedOrbit) {
        window.CMTableClosedOrbits();
    } else {
        window.CMTableTracking();
    }
}

}  // namespace

void TStudyWindow::CMThreeMagnetBump()
{
    Model& m = model();
    const int n = m.Lattice.UnitCount;
    if (n < 3) {
        ShowMessageCode(*this, MessageCode::TooFewUnits);
        return;
    }
    // A reference into the window, so the dialog writes straight into the record and the next call
    // starts from the last values entered.
    ThreeMagnetBumpInput& r = threeMagnetBump_;
    const BumpForm form{
        .Caption = "3-MAGNET  BUMP",
        .DeleteId = 109,
        .AddId = 110,
        .Kind = "bump",
        .Fields = {{104, "First kick at entrance to element number", &r.FirstKick},
                   {105, "Second kick at entrance to element number", &r.SecondKick},
                   {106, "Third kick at entrance to element number", &r.ThirdKick},
                   {107, "Amplitude of bump  [m]  =", nullptr, &r.Amplitude, "height"},
                   {108, "At entrance to element number", &r.ReferenceUnit}},
        .Kicks = {&r.FirstKick, &r.SecondKick, &r.ThirdKick},
        .References = {&r.ReferenceUnit},
        .RealOrder = {107},
        .IndexName = "Index",
        .RangeName = "A bump",
        .Notes = {EnvelopesNote, LinearOpticsNote},
    };
    // Both conditions have to hold; a ring window whose survey is not circular is treated as a
    // line. The same value goes to the unit check and to ApplyBumpKicks, so the two cannot
    // disagree about the machine.
    const bool closedRing = IsRing() && m.Survey.IsCircularMachine;
    const auto answer = RunBumpDialog(*this, form, r.Plane, &addThreeMagnetBump_, n, closedRing);
    if (!answer) return;
    const BumpKicks bump =
        ComputeThreeMagnetBump(m, r.Plane, {r.FirstKick, r.SecondKick, r.ThirdKick}, r.ReferenceUnit, r.Amplitude);
    ShowBump(*this, m, "3M", r.Plane, bump, answer->AddToKicks, closedRing);
}

void TStudyWindow::CMFourMagnetBump()
{
    Model& m = model();
    const int n = m.Lattice.UnitCount;
    if (n < 5) {
        ShowMessageCode(*this, MessageCode::TooFewUnits);
        return;
    }
    FourMagnetBumpInput& r = fourMagnetBump_;
    const BumpForm form{
        .Caption = "4-MAGNET  BUMP",
        .DeleteId = 111,
        .AddId = 112,
        .Kind = "bump",
        .Fields = {{104, "First kick at entrance to element number", &r.FirstKick},
                   {105, "Second kick at entrance to element number", &r.SecondKick},
                   {106, "Amplitude of bump  [m]  =", nullptr, &r.Amplitude, "bump height"},
                   {107, "Slope of bump  [rad]  =", nullptr, &r.Slope, "bump slope"},
                   {108, "At entrance to element number", &r.ReferenceUnit},
                   {109, "Third kick at entrance to element number", &r.ThirdKick},
                   {110, "Fourth kick at entrance to element number", &r.FourthKick}},
        .Kicks = {&r.FirstKick, &r.SecondKick, &r.ThirdKick, &r.FourthKick},
        .References = {&r.ReferenceUnit},
        .RealOrder = {106, 107},
        .IndexName = "bump index",
        .RangeName = "A bump",
        .Notes = {EnvelopesNote, LinearOpticsNote},
    };
    const bool closedRing = IsRing() && m.Survey.IsCircularMachine;
    const auto answer = RunBumpDialog(*this, form, r.Plane, &addFourMagnetBump_, n, closedRing);
    if (!answer) return;
    // Closing a bump takes two conditions, no offset and no slope behind the last kick. Four kicks
    // leave two more free, which is why both a height and a slope can be given at the reference
    // unit, while three kicks leave room for the height alone.
    const BumpKicks bump = ComputeFourMagnetBump(m, r.Plane, {r.FirstKick, r.SecondKick, r.ThirdKick, r.FourthKick},
                                                 r.ReferenceUnit, r.Amplitude, r.Slope);
    ShowBump(*this, m, "4M", r.Plane, bump, answer->AddToKicks, closedRing);
}

void TStudyWindow::CMFiveMagnetBump()
{
    Model& m = model();
    const int n = m.Lattice.UnitCount;
    // Seven is also the number of unit indices the form asks for: five kicks and two reference
    // points.
    if (n < 7) {
        ShowMessageCode(*this, MessageCode::TooFewUnits);
        return;
    }
    FiveMagnetBumpInput& r = fiveMagnetBump_;
    const BumpForm form{
        .Caption = "5-MAGNET BUMP",
        .DeleteId = 114,
        .AddId = 115,
        .Kind = "bump",
        .Fields = {{104, "First kick at entrance to element number", &r.FirstKick},
                   {105, "Second kick at entrance to element number", &r.SecondKick},
                   {106, "First amplitude in bump  [m]  =", nullptr, &r.Amplitude, "bump height"},
                   {107, "First slope in bump  [rad]  =", nullptr, &r.Slope, "bump slope"},
                   {108, "At entrance to element number", &r.ReferenceUnit},
                   {109, "Third kick at entrance to element number", &r.ThirdKick},
                   {110, "Second amplitude in bump  [m]  =", nullptr, &r.SecondAmplitude, "bump height"},
                   {111, "At entrance to element number ", &r.SecondReferenceUnit},
                   {112, "Fourth kick at entrance to element number", &r.FourthKick},
                   {113, "Fifth kick at entrance to element number", &r.FifthKick}},
        .Kicks = {&r.FirstKick, &r.SecondKick, &r.ThirdKick, &r.FourthKick, &r.FifthKick},
        .References = {&r.ReferenceUnit, &r.SecondReferenceUnit},
        .RealOrder = {106, 110, 107},
        .IndexName = "bump index",
        .RangeName = "A bump",
        .Notes = {EnvelopesNote, LinearOpticsNote,
                  "- Special bump for double-septum, slow-extraction schemes (see Help)."},
    };
    const bool closedRing = IsRing() && m.Survey.IsCircularMachine;
    const auto answer = RunBumpDialog(*this, form, r.Plane, &addFiveMagnetBump_, n, closedRing);
    if (!answer) return;
    // In both reference groups the unit comes before its amplitude. Integers and reals convert
    // into each other silently in a call, so a swapped pair could compile.
    const BumpKicks bump =
        ComputeFiveMagnetBump(m, r.Plane, {r.FirstKick, r.SecondKick, r.ThirdKick, r.FourthKick, r.FifthKick},
                              r.ReferenceUnit, r.Amplitude, r.Slope, r.SecondReferenceUnit, r.SecondAmplitude);
    ShowBump(*this, m, "5M", r.Plane, bump, answer->AddToKicks, closedRing);
}

void TStudyWindow::CMTwoMagnetSteering()
{
    Model& m = model();
    const int n = m.Lattice.UnitCount;
    if (n < 3) {
        ShowMessageCode(*this, MessageCode::TooFewUnits);
        return;
    }
    SteeringInput& r = steering_;
    // DeleteId and AddId keep their 0, so the dialog shows no environment group and titles its
    // data for steering.
    const BumpForm form{
        .Caption = "2-MAGNET  STEERING",
        .Kind = "steering",
        .Fields = {{104, "First kick at entrance to element number", &r.FirstKick},
                   {105, "Second kick at entrance to element number", &r.SecondKick},
                   {106, "Offset of beam  [m]  =", nullptr, &r.Offset, "offset"},
                   {107, "Offset slope of beam  [rad]  =", nullptr, &r.OffsetSlope, "slope"},
                   {108, "At entrance to element number", &r.TargetUnit}},
        .Kicks = {&r.FirstKick, &r.SecondKick},
        .References = {&r.TargetUnit},
        .RealOrder = {106, 107},
        .IndexName = "kick index",
        .RangeName = "A kick",
        .Notes = {"- Any kicks in memory will be deleted before steering is calculated.", EnvelopesNote,
                  LinearOpticsNote},
    };
    // The null pointer goes with the missing environment group. Just the presence of an answer is
    // tested, because its flag is false whenever the pointer is null.
    if (!RunBumpDialog(*this, form, r.Plane, nullptr, n, false)) return;
    const BumpKicks bump =
        ComputeTwoMagnetSteering(m, r.Plane, {r.FirstKick, r.SecondKick}, r.TargetUnit, r.Offset, r.OffsetSlope);
    // The first false makes the new kicks replace those in memory, as the dialog's note announces;
    // the second treats the lattice as a line, like the unit check above.
    ShowBump(*this, m, "2M", r.Plane, bump, false, false);
}

}  // namespace kesta::ui
