/*
 * Asks for the settings of the field errors, in a random and a systematic form for each of the
 * dipole, quadrupole and skew kinds. Each dialog function describes its fields in an `ErrorForm`,
 * and `AskErrors` runs them all alike and returns the numbers by position. The order of the form's
 * ids therefore fixes which number goes to which setting, and the two must be changed together.
 * The settings passed in supply the initial field contents and are replaced as a whole on success;
 * a cancelled dialog leaves them untouched.
 */
#include "ui/modes/kick/error_dialogs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using platform::AsFixed;
using platform::Button;
using platform::Columns;
using platform::Control;
using platform::Edit;
using platform::Group;
using platform::Note;
using platform::Static;

// Each form has at most one of these. The reader takes the id from the form itself, so it works
// with either.
constexpr int SigmaCountId = 98, GradientSigmaCountId = 99;
// Applies to the size of the tilt, so both signs are covered, and the limit itself is allowed.
constexpr double MaxTilt = 0.1;  // [rad]

// Carries the standard OK id, while the cancel button beside it makes `AskErrors` return nothing.
const Button AddErrorButton{platform::IdOk, "Add error", true};

// A number of sigmas needs few decimals, so four are shown.
Edit CountField(int id, std::string label, double value)
{
    return Edit{id, std::move(label), AsFixed(value, 4), 8, 8};
}

// Errors are small, hence eight decimals: 0.00002 would appear as 0.0000 with the four of a count
// field.
Edit ValueField(int id, std::string label, double value)
{
    return Edit{id, std::move(label), AsFixed(value, 8), 12, 12};
}

// Marked as holding text. Its id goes into a form's `NameId` and never into `Ids`, whose fields
// are read as numbers.
Edit NameField(int id, std::string label, const NameText& name)
{
    return Edit{id, std::move(label), name.String(), 12, 12, platform::Holds::Text};
}

/// Two planes side by side: the labelled horizontal fields under "HORIZONTAL", the vertical ones under "VERTICAL",
/// then the fields of one value, which align with the horizontal ones. The headings stand over the fields.
Control PlaneColumns(std::vector<Control> horizontal, std::vector<Control> vertical, std::vector<Control> single)
{
    // Each heading goes in at the front of its column, so both columns shift down by one row and
    // the pairs stay level.
    horizontal.insert(horizontal.begin(), Static{111, " ", "HORIZONTAL"});
    // The vertical fields are passed with empty labels and take their meaning from the horizontal
    // field in the same row, so both lists must name the planes' quantities in the same order.
    vertical.insert(vertical.begin(), Static{112, "", "VERTICAL"});
    // Appended after the paired fields; placed before them, they would push the horizontal fields
    // out of line with the vertical ones.
    for (Control& field : single) horizontal.push_back(std::move(field));
    return Columns{{std::move(horizontal), std::move(vertical)}};
}

// The result always holds a `Group`, which `GradientNotes` relies on to add one more line.
Control NotesBox(std::vector<std::string> notes)
{
    std::vector<Control> controls;
    for (std::string& note : notes) controls.push_back(Note{std::move(note)});
    return Group{90, "NOTES:", std::move(controls)};
}

const char* const AddedLinearly = "Errors will be added linearly to any errors already in the file.";
const char* const Overlapping = "Overlapping error distributions will be added linearly.";
const char* const ByHand = "Point errors can be added directly by hand.";
// The notes on sub-divided units go into the random forms only, as they speak of each slice
// getting its own random error.
const char* const SlicesDipole =
    "If random errors are applied to a unit that has been sub-divided, then each slice gets a different random error.";
const char* const SlicesGradient =
    "If random errors are applied to a unit that has been sub-divided, then each slice "
    "will receive a different random error.";

// Accepts 0.1 and -0.1 and refuses 0.11. A NaN is refused as well, since its comparison is false.
// The id tells which field the complaint belongs to.
void RequireTilt(Input& in, double tilt, int id)
{
    in.Require(
        std::abs(tilt) <= MaxTilt,
        {.Caption = "FAULT", .Text = "Sigma for tilt angles is limited to a maximum of  +/- 0.1 radian.", .Field = id});
}

/// What sets one error dialog apart from the others. Random errors ask for the sigmas at which their distributions
/// are cut, and keep their sigmas as magnitudes.
struct ErrorForm {
    // The texts held as plain pointers are not copied, so they must outlive the form; the string
    // literals used here do.
    const char* Caption;
    Control Notes;
    // Its presence is what marks a form as random: it adds the field and turns the entered values
    // into magnitudes.
    std::optional<Edit> SigmaCount;  ///< random errors alone
    std::vector<Control> Fields;     ///< of "ANY COMBINATION:"
    const char* ValueName;           ///< in "Cannot decipher"
    // The place of an id here is the place of its number in `EnteredErrors::Values`. The order is
    // free of the layout on screen, but the code that unpacks the values depends on it.
    std::vector<int> Ids;            ///< of the numbers, in the order they are read
    // Kept apart from the ids above because a name is read as text.
    int NameId;                      ///< of the unit or series
    // Zero stands for no limit. Any other value must also occur in `Ids`, or the search for its
    // position would run past the entered values.
    int TiltId = 0;                  ///< of the tilt that `MaxTilt` limits, if there is one
};

// What a dialog hands back before it is sorted into named settings. The sigma count stays 0 for
// systematic errors, which do not ask for one.
struct EnteredErrors {
    double SigmaCount = 0;
    std::vector<double> Values;  ///< in the order of the form's ids
    NameText SeriesName;
};

/// Runs an error dialog until what it holds can be read; none when cancelled.
std::optional<EnteredErrors> AskErrors(platform::Owner owner, const ErrorForm& form)
{
    // The controls are copied, since the form is only borrowed and is still needed for its ids
    // when the fields are read.
    std::vector<Control> controls{form.Notes};
    if (form.SigmaCount) controls.emplace_back(*form.SigmaCount);
    controls.emplace_back(Group{91, "ANY COMBINATION:", form.Fields});
    Dialog dialog{form.Caption, std::move(controls), {AddErrorButton, platform::CancelButton}};
    // The form is captured by reference. Callers pass it as a temporary, which lives until this
    // call returns and thus through all the rounds of the dialog.
    return AskUntilValid(owner, dialog, [&form](Input& in) {
        EnteredErrors entered;
        // A minus sign is dropped, so -3 is taken as 3.
        if (form.SigmaCount) entered.SigmaCount = std::abs(in.Real("# of sigma", form.SigmaCount->Id));
        // All numbers share one name in the message, so the id is what tells the fields apart.
        for (const int id : form.Ids) entered.Values.push_back(in.Real(form.ValueName, id));
        if (form.TiltId != 0) {
            // Finds the tilt by its place among the ids: with 102, 103, 104, 105 at the front, id
            // 105 is at place 3 and so is its value.
            const auto tilt = std::ranges::find(form.Ids, form.TiltId) - form.Ids.begin();
            RequireTilt(in, entered.Values[tilt], form.TiltId);
        }
        // Only random errors lose their sign. A systematic error of -0.0002 stays negative,
        // because its direction matters.
        if (form.SigmaCount) {
            for (double& value : entered.Values) value = std::abs(value);
        }
        // The name is taken as typed; whether the lattice has such a unit or series is not looked
        // up here.
        entered.SeriesName = NameText{in.Text(form.NameId)};
        return entered;
    });
}

// The fields appear by plane, but the numbers are read in the order of `Ids`. Id 108 is missing
// there because it is the name, so 109 and 110 follow 107 directly and become values 6 and 7.
bool RandomDipole(platform::Owner owner, RandomDipoleErrors& s)
{
    const auto e = AskErrors(
        owner,
        {.Caption = "RANDOM  DIPOLE  ERRORS",
         .Notes = NotesBox({"Half the error will be attributed to each end of the magnet (except for axial shifts)",
                            AddedLinearly, Overlapping, ByHand, SlicesDipole}),
         .SigmaCount =
             CountField(SigmaCountId, "No. of sigma at which error distributions are truncated", s.SigmaCount),
         .Fields = {PlaneColumns({ValueField(102, "Sigma for kick error in all dipoles [rad]", s.KickSigmaH),
                                  ValueField(106, "Sigma for transverse shifts of all quads [m]", s.QuadShiftSigmaH),
                                  ValueField(109, "Sigma for kick in named unit/series[rad]", s.SeriesKickSigmaH)},
                                 {ValueField(103, "", s.KickSigmaV), ValueField(107, "", s.QuadShiftSigmaV),
                                  ValueField(110, "", s.SeriesKickSigmaV)},
                                 {NameField(108, "Name of unit/series in which to apply error", s.SeriesName),
                                  ValueField(104, "Sigma for axial shift of all dipoles [m]", s.AxialShiftSigma),
                                  ValueField(105, "Sigma for transverse tilt of all dipoles [rad]", s.TiltSigma)})},
         .ValueName = "error sigma",
         .Ids = {102, 103, 104, 105, 106, 107, 109, 110},
         .NameId = 108,
         .TiltId = 105});
    // Leaves before the assignment, so a cancelled dialog keeps the earlier settings.
    if (!e) return false;
    const std::vector<double>& v = e->Values;
    // Replaces the whole record. A new setting must be given here as well, or it would fall back
    // to its default each time the dialog is accepted.
    s = {.SigmaCount = e->SigmaCount,
         .KickSigmaH = v[0],
         .KickSigmaV = v[1],
         .AxialShiftSigma = v[2],
         .TiltSigma = v[3],
         .QuadShiftSigmaH = v[4],
         .QuadShiftSigmaV = v[5],
         .SeriesName = e->SeriesName,
         .SeriesKickSigmaH = v[6],
         .SeriesKickSigmaV = v[7]};
    return true;
}

// Uses the same ids and order as the random form, but without a sigma count, so the values keep
// their signs. The tilt limit still applies.
bool SystematicDipole(platform::Owner owner, SystematicDipoleErrors& s)
{
    const auto e = AskErrors(
        owner,
        {.Caption = "SYSTEMATIC  DIPOLE ERRORS",
         .Notes = NotesBox({"Half the error will be attributed to each end of the magnet (except for axial shifts)",
                            AddedLinearly, Overlapping, ByHand}),
         .Fields = {PlaneColumns(
             {ValueField(102, "Kick error in all dipoles [rad]", s.KickH),
              ValueField(106, "Transverse shift of all quadrupoles [m]", s.QuadShiftH),
              ValueField(109, "Kick error in named unit/series [rad]", s.SeriesKickH)},
             {ValueField(103, "", s.KickV), ValueField(107, "", s.QuadShiftV), ValueField(110, "", s.SeriesKickV)},
             {NameField(108, "Name of unit/series in which to apply error", s.SeriesName),
              ValueField(104, "Axial shift of all dipoles [m]", s.AxialShift),
              ValueField(105, "Transverse tilt of all dipoles [rad]", s.Tilt)})},
         .ValueName = "error limit",
         .Ids = {102, 103, 104, 105, 106, 107, 109, 110},
         .NameId = 108,
         .TiltId = 105});
    if (!e) return false;
    const std::vector<double>& v = e->Values;
    // Value 3 is the tilt from id 105 and value 4 the horizontal quadrupole shift from id 106, as
    // in the random form.
    s = {.KickH = v[0],
         .KickV = v[1],
         .AxialShift = v[2],
         .Tilt = v[3],
         .QuadShiftH = v[4],
         .QuadShiftV = v[5],
         .SeriesName = e->SeriesName,
         .SeriesKickH = v[6],
         .SeriesKickV = v[7]};
    return true;
}

/// The notes of the gradient dialogs, with the centred line that says what their kicks are.
Control GradientNotes(bool randomErrors, bool skew)
{
    // The wording differs as well as the number of notes: random errors speak of an element,
    // systematic ones of a magnet.
    std::vector<std::string> notes{randomErrors ? "Half the error will be attributed to each end of the element."
                                                : "Half the error will be attributed to each end of the magnet.",
                                   AddedLinearly, Overlapping, ByHand};
    if (randomErrors) notes.emplace_back(SlicesGradient);
    Control box = NotesBox(std::move(notes));
    // Adds the line inside the notes box, below the other notes. `std::get` throws if the control
    // holds something other than a `Group`.
    std::get<Group>(box.Item).Controls.push_back(Note{skew ? "Kicks = Int. norm. skew quad. grad. = delta(ksL) [m-1]"
                                                           : "Kicks = Int. norm. quad. grad. = delta(kL) [m-1]"});
    return box;
}

// Shared by the random quadrupole and skew forms.
Edit GradientSigmaCount(double value)
{
    return CountField(GradientSigmaCountId, "No. of sigma at which distributions are truncated", value);
}

// Id 104 is the name, so the numbers come from 102, 103 and 105, and the sigma for the named
// series is value 2.
bool RandomQuadrupole(platform::Owner owner, RandomQuadrupoleErrors& s)
{
    const auto e = AskErrors(
        owner, {.Caption = "RANDOM  QUADRUPOLE ERRORS",
                .Notes = GradientNotes(true, false),
                .SigmaCount = GradientSigmaCount(s.SigmaCount),
                .Fields = {ValueField(102, "Sigma for int. norm. quad. error in all dipoles", s.DipoleSigma),
                           ValueField(103, "Sigma for int. norm. quad. error in all quadrupoles", s.QuadrupoleSigma),
                           NameField(104, "Name of unit/series in which to apply errors", s.SeriesName),
                           ValueField(105, "Sigma for int. norm. quad. error in named unit/series", s.SeriesSigma)},
                .ValueName = "error sigma",
                .Ids = {102, 103, 105},
                .NameId = 104});
    if (!e) return false;
    const std::vector<double>& v = e->Values;
    s = {.SigmaCount = e->SigmaCount,
         .DipoleSigma = v[0],
         .QuadrupoleSigma = v[1],
         .SeriesName = e->SeriesName,
         .SeriesSigma = v[2]};
    return true;
}

// Reads the same three ids as the random form and keeps the signs of the errors.
bool SystematicQuadrupole(platform::Owner owner, SystematicQuadrupoleErrors& s)
{
    const auto e =
        AskErrors(owner, {.Caption = "SYSTEMATIC  QUADRUPOLE  ERRORS",
                          .Notes = GradientNotes(false, false),
                          .Fields = {ValueField(102, "Integrated norm. quad. error in dipoles", s.InDipoles),
                                     ValueField(103, "Integrated norm. quad. error in quadrupoles", s.InQuadrupoles),
                                     NameField(104, "Name of unit/series in which to apply error", s.SeriesName),
                                     ValueField(105, "Integrated norm. quad. error in unit/series", s.InSeries)},
                          .ValueName = "error",
                          .Ids = {102, 103, 105},
                          .NameId = 104});
    if (!e) return false;
    const std::vector<double>& v = e->Values;
    s = {.InDipoles = v[0], .InQuadrupoles = v[1], .SeriesName = e->SeriesName, .InSeries = v[2]};
    return true;
}

// Ids 106 and 107 stand first on screen and in `Ids`, so value 0 is the tilt sigma from 106, and
// the dipole sigma from 102 is only value 2. Sorting the ids by number would mix up the settings.
bool RandomSkew(platform::Owner owner, RandomSkewErrors& s)
{
    const auto e = AskErrors(
        owner,
        {.Caption = "RANDOM SKEW QUADRUPOLE ERRORS",
         .Notes = GradientNotes(true, true),
         .SigmaCount = GradientSigmaCount(s.SigmaCount),
         .Fields = {ValueField(106, "Sigma for tilt error in all units with a normal quadrupole gradient [rad]",
                               s.QuadTiltSigma),
                    ValueField(107, "Sigma for vertical shifts of all units with normal sextupole gradients [m]",
                               s.SextupoleShiftSigma),
                    ValueField(102, "Sigma for int. norm. skew quad. error in all dipoles", s.DipoleSigma),
                    ValueField(103, "Sigma for int. norm. skew quad. error in all quadrupoles", s.QuadrupoleSigma),
                    NameField(104, "Name of unit/series in which to apply errors", s.SeriesName),
                    ValueField(105, "Sigma for int. norm. skew quad. error in named unit/series", s.SeriesSigma)},
         .ValueName = "error sigma",
         .Ids = {106, 107, 102, 103, 105},
         .NameId = 104});
    if (!e) return false;
    const std::vector<double>& v = e->Values;
    s = {.SigmaCount = e->SigmaCount,
         .QuadTiltSigma = v[0],
         .SextupoleShiftSigma = v[1],
         .DipoleSigma = v[2],
         .QuadrupoleSigma = v[3],
         .SeriesName = e->SeriesName,
         .SeriesSigma = v[4]};
    return true;
}

// Follows the order of the random skew form, with 106 and 107 ahead of 102, 103 and 105. The tilt
// and the shift are thus values 0 and 1, and the kick for the named series is value 4.
bool SystematicSkew(platform::Owner owner, SystematicSkewErrors& s)
{
    const auto e = AskErrors(
        owner,
        {.Caption = "SYSTEMATIC SKEW QUADRUPOLE ERRORS",
         .Notes = GradientNotes(false, true),
         .Fields = {ValueField(106, "Tilt in all units with a normal quadrupole grad. [rad]", s.QuadTilt),
                    ValueField(107, "Vert. shift in all units with a normal sextupole grad. [m]", s.SextupoleShift),
                    ValueField(102, "Int. norm. skew quad. kick in all dipoles", s.InDipoles),
                    ValueField(103, "Int. norm. skew quad. kick in all quadrupoles", s.InQuadrupoles),
                    NameField(104, "Name of unit/series in which to apply error", s.SeriesName),
                    ValueField(105, "Int. norm. skew quad. kick in named unit/series", s.InSeries)},
         .ValueName = "error",
         .Ids = {106, 107, 102, 103, 105},
         .NameId = 104});
    if (!e) return false;
    const std::vector<double>& v = e->Values;
    s = {.QuadTilt = v[0],
         .SextupoleShift = v[1],
         .InDipoles = v[2],
         .InQuadrupoles = v[3],
         .SeriesName = e->SeriesName,
         .InSeries = v[4]};
    return true;
}

}  // namespace

// Each kind and form has a record of its own in the settings, so accepting one dialog leaves the
// other five as they were. True means that the user accepted the values, even if they are the same
// as before.
bool AskErrorSettings(platform::Owner owner, KickErrorSettings& settings, ErrorKind kind, bool randomErrors)
{
    switch (kind) {
        case ErrorKind::Dipole:
            return randomErrors ? RandomDipole(owner, settings.RandomDipole)
                                : SystematicDipole(owner, settings.SystematicDipole);
        case ErrorKind::Quadrupole:
            return randomErrors ? RandomQuadrupole(owner, settings.RandomQuadrupole)
                                : SystematicQuadrupole(owner, settings.SystematicQuadrupole);
        case ErrorKind::Skew:
            return randomErrors ? RandomSkew(owner, settings.RandomSkew)
                                : SystematicSkew(owner, settings.SystematicSkew);
    }
    // Reached only by a kind outside the three cases, which is answered like a cancelled dialog.
    return false;
}

}  // namespace kesta::ui
