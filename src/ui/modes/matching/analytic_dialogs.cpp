/*
 * Builds the dialogs in which the boundary conditions of a module are typed, reads them back and
 * stores them in the model. The three Run functions share one pattern: copy the conditions from
 * the model, lay out the fields, let AskUntilValid turn the controls into a new set of conditions,
 * and write that set back unless the user cancelled. Where dispersion is matched, ChooseExitSlope
 * follows and reads the conditions from the model again, so they must be stored before it is
 * called. Layout and reading are tied together by the control ids alone.
 */
#include "ui/modes/matching/analytic_dialogs.h"

#include <string>
#include <vector>

#include "base/number_text.h"
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using platform::AsFixed;
using platform::Columns;
using platform::Control;
using platform::Edit;
using platform::Group;
using platform::Note;
using platform::Radio;
using platform::Static;

constexpr const char* Caption = "BOUNDARY CONDITIONS";

/// Betas, dispersions, the first drift or lens and their steps show 4 decimals; alphas, slopes and phases 5.
Edit Field(int id, std::string label, double value, int decimals)
{
    // The id is the key by which the read functions fetch the value again, so an id changed here
    // or in a caller must change in the matching in.Real or in.Reals call too.
    return Edit{id, std::move(label), AsFixed(value, decimals), 12};
}

/// The four Twiss functions of a plane pair, at the entry (from `first`) or at the exit.
std::vector<Control> TwissFields(int first, const TwissPoint& p)
{
    // Four consecutive ids in the order beta-x, alpha-x, beta-z, alpha-z. ReadTwiss relies on this
    // order: the entry takes 101 to 104 and the exit 105 to 108.
    return {Field(first, "Beta-x [m] =", p.BetaX, 4), Field(first + 1, "Apha-x", p.AlphaX, 5),
            Field(first + 2, "Beta-z [m] =", p.BetaZ, 4), Field(first + 3, "Alpha-z", p.AlphaZ, 5)};
}

/// The grid's first drift (triplets) or first lens (quadruplets), with its step.
std::vector<Control> FirstElementFields(const AnalyticBoundaryConditions& c, bool drift)
{
    // Ids 112 and 113 serve the drift and the lens alike, and ReadFirstElement must get the same
    // `drift` to put them back into the right pair. RunSearchConditionsDialog uses 112 for a phase
    // step, so these fields cannot be added to that dialog as they are.
    return {
        drift ? Field(112, "Min. length of s1 [m] =", c.MinS1, 4) : Field(112, "Min. value of g1 [m-1] =", c.MinG1, 4),
        Field(113, "Step in s1", drift ? c.StepS1 : c.StepG1, 4)};
}

// Puts the two groups side by side, entry on the left. The vectors are taken by value and moved
// on, so callers add their dispersion fields before the call.
Control EntryAndExit(std::vector<Control> entry, std::vector<Control> exit)
{
    return Columns{
        {{Group{200, "ENTRY CONDITIONS:", std::move(entry)}}, {Group{201, "EXIT CONDITIONS:", std::move(exit)}}}};
}

void Append(std::vector<Control>& to, std::vector<Control> more)
{
    // `more` is the function's own copy, so its controls can be moved out without touching
    // anything of the caller's.
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

/// The entry's and the exit's four Twiss functions, read and checked as every dialog of the mode does.
void ReadTwiss(Input& in, AnalyticBoundaryConditions& c, std::vector<int> extraEntry, std::vector<int> extraExit)
{
    // Reads four consecutive ids and then the extra ones, so the whole group has been read before
    // its betas are checked. Indices 0 and 2 are beta-x and beta-z.
    const auto readGroup = [&in](std::string_view name, int first, const std::vector<int>& extra) {
        std::vector<double> values;
        for (int id = first; id < first + 4; ++id) values.push_back(in.Real(name, id));
        for (const int id : extra) values.push_back(in.Real(name, id));
        in.RequirePositive("Beta-x and beta-z", values[0], values[2]);
        return values;
    };
    // The extra values land behind index 3 and are not copied into `c` here; the caller reads them
    // again by id into the dispersion fields they belong to.
    const std::vector<double> entry = readGroup("Twiss entry", 101, extraEntry);
    const std::vector<double> exit = readGroup("Twiss exit", 105, extraExit);
    c.Entry.BetaX = entry[0];
    c.Entry.AlphaX = entry[1];
    c.Entry.BetaZ = entry[2];
    c.Entry.AlphaZ = entry[3];
    c.Exit.BetaX = exit[0];
    c.Exit.AlphaX = exit[1];
    c.Exit.BetaZ = exit[2];
    c.Exit.AlphaZ = exit[3];
}

const std::vector<std::string> DispersionXNotes{
    "The entry values for the dispersion vector determine the dispersion invariant.",
    "Once Dx is given at the exit, dDx/ds is fixed by this invariant .",
    "In general, one of two values will be possible.  The choice will be given in the next Dialog box."};

// The last two literals have no comma between them and join into one string, so this makes three
// notes, not four.
const std::vector<std::string> DispersionXZNotes{
    "The entry values for the dispersion vectors determine the dispersion invariants in the 2 planes.",
    "Once Dx and Dz are given at the exit, dDx/ds and dDz/ds are fixed by these invariants.",
    "In general, one of two values will be possible in each plane.  The choices will be given in the next Dialog "
    "box."};

// One Note control per string, in the order of the list.
std::vector<Control> Notes(const std::vector<std::string>& texts)
{
    std::vector<Control> notes;
    for (const std::string& text : texts) notes.push_back(Note{text});
    return notes;
}

/// The first drift or lens and its step; the first drift must be longer than 0, a lens may have any strength.
void ReadFirstElement(Input& in, AnalyticBoundaryConditions& c, bool drift)
{
    // Fills the pair that `drift` selects, MinS1 and StepS1 or MinG1 and StepG1; the other pair
    // keeps its values. The sign of what was read is left to the caller to check.
    const auto [minimum, step] = in.Reals(drift ? "length or step" : "int.grad. or step", 112, 113);
    (drift ? c.MinS1 : c.MinG1) = minimum;
    (drift ? c.StepS1 : c.StepG1) = step;
}

// The plane's name as ChooseExitSlope shows it, which tells two otherwise equal dialogs apart when
// both planes are asked in turn.
const char* PlaneName(Plane plane)
{
    return plane == Plane::Horizontal ? "HORIZONTAL" : "VERTICAL";
}

}  // namespace

bool RunSearchConditionsDialog(platform::Owner owner, Model& model)
{
    AnalyticBoundaryConditions c = GetAnalyticBoundaryConditions(model);
    Dialog dialog{
        Caption,
        {EntryAndExit(TwissFields(101, c.Entry), TwissFields(105, c.Exit)),
         Group{202,
               "CONDITIONS FOR SEARCH:",
               {Columns{{{Field(109, "Min. mux [rad] =", c.MinMuX, 5), Field(110, "Step in mux [rad] =", c.StepMuX, 5)},
                         {Field(111, "Min. muz [rad] =", c.MinMuZ, 5),
                          Field(112, "Step in muz [rad] =", c.StepMuZ, 5)}}}}}}};
    // Each attempt starts from the captured copy of the stored conditions. Fields that this dialog
    // does not show, such as the dispersions, therefore pass through unchanged, and a refused
    // attempt leaves nothing behind.
    const auto read = AskUntilValid(owner, dialog, [c](Input& in) {
        AnalyticBoundaryConditions r = c;
        ReadTwiss(in, r, {}, {});
        const auto [minX, stepX, minZ, stepZ] = in.Reals("phase or step", 109, 110, 111, 112);
        // A scan may begin at phase 0, but a step of 0 would never leave its first point.
        in.RequireNonNegative("Phase", minX, minZ);
        in.RequirePositive("Step", stepX, stepZ);
        r.MinMuX = minX;
        r.StepMuX = stepX;
        r.MinMuZ = minZ;
        r.StepMuZ = stepZ;
        return r;
    });
    // Leaving before the Put is what keeps the model's conditions as they were on Cancel.
    if (!read) return false;
    PutAnalyticBoundaryConditions(model, *read);
    return true;
}

bool RunDispersionXConditionsDialog(platform::Owner owner, Model& model, MultipletKind kind)
{
    AnalyticBoundaryConditions c = GetAnalyticBoundaryConditions(model);
    const bool drift = StartsWithDrift(kind);
    // The entry group holds 101 to 104 with Dx and its slope at 109 and 110; the exit group holds
    // 105 to 108 with Dx at 111. The exit slope has no field, since ChooseExitSlope settles it
    // afterwards.
    std::vector<Control> entry = TwissFields(101, c.Entry);
    Append(entry, {Field(109, "Dx [m] =", c.Entry.Dx, 4), Field(110, "dDx/ds", c.Entry.DDx, 5)});
    std::vector<Control> exit = TwissFields(105, c.Exit);
    exit.push_back(Field(111, "Dx [m] =", c.Exit.Dx, 4));
    std::vector<Control> controls{EntryAndExit(std::move(entry), std::move(exit))};
    Append(controls, Notes(DispersionXNotes));
    std::vector<Control> search = FirstElementFields(c, drift);
    Append(search, {Field(114, "Min. muz [rad] =", c.MinMuZ, 5), Field(115, "Step in muz [rad] =", c.StepMuZ, 5)});
    controls.push_back(Group{202, "CONDITIONS FOR SEARCH:", std::move(search)});
    Dialog dialog{Caption, std::move(controls)};
    const auto read = AskUntilValid(owner, dialog, [c, drift](Input& in) {
        AnalyticBoundaryConditions r = c;
        // The id lists name the dispersion fields of each group: 109 and 110 at the entry, 111 at
        // the exit.
        ReadTwiss(in, r, {109, 110}, {111});
        r.Entry.Dx = in.Real("Twiss entry", 109);
        r.Entry.DDx = in.Real("Twiss entry", 110);
        r.Exit.Dx = in.Real("Twiss exit", 111);
        // Must come before the checks below, which look at `r` and not at the controls: until this
        // call `r` still holds the earlier first element and step.
        ReadFirstElement(in, r, drift);
        const auto [minZ, stepZ] = in.Reals("phase or step", 114, 115);
        in.RequirePositive("Steps", drift ? r.StepS1 : r.StepG1, stepZ);
        if (drift) in.RequirePositive("Length", r.MinS1);
        if (!(minZ > 0)) in.Refuse(MessageCode::MustNotBeNegative, "Phase");
        r.MinMuZ = minZ;
        r.StepMuZ = stepZ;
        return r;
    });
    if (!read) return false;
    PutAnalyticBoundaryConditions(model, *read);
    // The typed conditions are already stored here, so cancelling the slope dialog returns false
    // but does not bring the earlier ones back.
    return ChooseExitSlope(owner, model, Plane::Horizontal);
}

bool RunDispersionXZConditionsDialog(platform::Owner owner, Model& model, MultipletKind kind)
{
    AnalyticBoundaryConditions c = GetAnalyticBoundaryConditions(model);
    const bool drift = StartsWithDrift(kind);
    std::vector<Control> entry = TwissFields(101, c.Entry);
    // Ids 114 and 115 are Dz and its slope here, while the horizontal-only dialog uses them for
    // the phase muz and its step. No phase is asked in this dialog, so the stored phase values
    // pass through unchanged.
    Append(entry, {Field(109, "Dx [m] =", c.Entry.Dx, 4), Field(110, "dDx/ds", c.Entry.DDx, 5),
                   Field(114, "Dz [m] =", c.Entry.Dz, 5), Field(115, "dDz/ds", c.Entry.DDz, 5)});
    std::vector<Control> exit = TwissFields(105, c.Exit);
    Append(exit, {Field(111, "Dx [m] =", c.Exit.Dx, 4), Field(116, "Dz [m] =", c.Exit.Dz, 4)});
    std::vector<Control> controls{EntryAndExit(std::move(entry), std::move(exit))};
    Append(controls, Notes(DispersionXZNotes));
    controls.push_back(Group{202, "CONDITIONS FOR SEARCH:", FirstElementFields(c, drift)});
    Dialog dialog{Caption, std::move(controls)};
    const auto read = AskUntilValid(owner, dialog, [c, drift](Input& in) {
        AnalyticBoundaryConditions r = c;
        ReadTwiss(in, r, {109, 110, 114, 115}, {111, 116});
        r.Entry.Dx = in.Real("Twiss entry", 109);
        r.Entry.DDx = in.Real("Twiss entry", 110);
        r.Entry.Dz = in.Real("Twiss entry", 114);
        r.Entry.DDz = in.Real("Twiss entry", 115);
        r.Exit.Dx = in.Real("Twiss exit", 111);
        r.Exit.Dz = in.Real("Twiss exit", 116);
        ReadFirstElement(in, r, drift);
        in.RequirePositive("Step", drift ? r.StepS1 : r.StepG1);
        if (drift) in.RequirePositive("Length", r.MinS1);
        return r;
    });
    if (!read) return false;
    PutAnalyticBoundaryConditions(model, *read);
    // The vertical plane is asked after the horizontal one is accepted. Its call reads the model
    // afresh and so keeps the horizontal slope just chosen; cancelling it does not undo that
    // slope.
    return ChooseExitSlope(owner, model, Plane::Horizontal) && ChooseExitSlope(owner, model, Plane::Vertical);
}

bool ChooseExitSlope(platform::Owner owner, Model& model, Plane plane)
{
    AnalyticBoundaryConditions c = GetAnalyticBoundaryConditions(model);
    // Works on the stored conditions of one plane and yields either two roots for the typed
    // dispersion or, when that is too large, the dispersion to use instead.
    const ExitSlopeChoice choice = ExitDispersionSlopes(c, plane);
    const std::string name = PlaneName(plane);
    const Note retry{"[If not suitable Cancel and re-start]"};
    if (choice.DispersionTooLarge) {
        // The largest dispersion stands in place of the one typed, whatever the user answers.
        SetExitDispersion(c, plane, choice.Dispersion, plane == Plane::Horizontal ? c.Exit.DDx : c.Exit.DDz);
        // Stored before the dialog runs, with the slope still the old one. The proposed slope
        // joins it after OK.
        PutAnalyticBoundaryConditions(model, c);
        // One slope is enough here, because at the largest dispersion the two roots coincide. With
        // beta 4, alpha 1 and an invariant of 1, the limit is sqrt(4 * 1) = 2 and the slope is -1
        // * 2 / 4 = -0.5.
        Dialog dialog{"DISPERSION INVARIANT",
                      {Note{"Modulus of dispersion at the EXIT is too large to satisfy invariant."},
                       Note{"Exit values have been modified to give largest dispersion possible. "}, Note{name, 203},
                       Group{204,
                             "Proposed values at EXIT:",
                             {Static{201, "Dispersion", FittedNumber(choice.Dispersion, 12, 4)},
                              Static{202, "Derivative of disp.", FittedNumber(choice.FirstRoot, 12, 5)}}},
                       retry}};
        if (dialog.Run(owner) != platform::IdOk) return false;
        SetExitDispersion(c, plane, choice.Dispersion, choice.FirstRoot);
        PutAnalyticBoundaryConditions(model, c);
        return true;
    }
    Dialog dialog{"DISPERSION INVARIANT",
                  {Note{"In general, the dispersion invariant allows two possible values for dD/ds"}, Note{name, 306},
                   Group{305,
                         "Choose value for dD/ds:",
                         {Columns{{{Radio{303, "dD/ds (1st root)", true}, Radio{304, "dD/ds (2nd root)"}},
                                   {Static{301, "", FittedNumber(choice.FirstRoot, 12, 5)},
                                    Static{302, "", FittedNumber(choice.SecondRoot, 12, 5)}}}}}},
                   retry}};
    // Nothing has been stored on this path yet, so Cancel leaves the exit values as they were
    // typed.
    if (dialog.Run(owner) != platform::IdOk) return false;
    // Anything but the second button counts as the first root, in line with radio 303 being
    // preset.
    const bool first = dialog.ChosenRadio(305) != 304;
    SetExitDispersion(c, plane, choice.Dispersion, first ? choice.FirstRoot : choice.SecondRoot);
    PutAnalyticBoundaryConditions(model, c);
    return true;
}

}  // namespace kesta::ui
