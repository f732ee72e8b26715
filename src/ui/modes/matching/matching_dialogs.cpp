/*
 * Builds and runs four dialogs over the matching settings: what the mismatch weighs, the search
 * steps, the ratio of a new link and a list of variables and links. Those that take input go
 * through AskUntilValid, whose callback reads the controls by number and states what they must
 * satisfy. The boundary and step dialogs write to the model after that result is in hand, so a
 * cancelled dialog leaves it as it was. Control numbers tie the layout, the change handlers and
 * the reading together and must be altered in all three at once.
 */
#include "ui/modes/matching/matching_dialogs.h"

#include <cmath>

#include <fmt/format.h>

#include "base/number_text.h"
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using platform::Check;
using platform::CheckState;
using platform::Edit;
using platform::Group;
using platform::Note;
using platform::Static;

CheckState StateOf(bool on)
{
    return on ? CheckState::Checked : CheckState::Unchecked;
}

// An unticked point gets an empty edit and not a zero, because PairPoint takes blank text as the
// sign that the point is off.
std::string UnitText(bool on, int unit)
{
    return on ? fmt::format("{:5}", unit) : std::string{};
}

/// An inner point's box follows what is typed in its edit, and the edit follows the box.
void PairPoint(Dialog& dialog, int box, int edit, int& index)
{
    // `index` is held by reference beyond this call, so the caller's variable must live as long as
    // the dialog. It remembers the last integer read, with which the edit is refilled when the box
    // is ticked again.
    dialog.OnChange(edit, [box, edit, &index](Dialog& d) {
        const std::string text = d.Text(edit);
        if (text.find_first_not_of(' ') == std::string::npos) {
            d.SetChecked(box, false);
            return;
        }
        // Text that is no integer still ticks the box but keeps the last good index. After 12,
        // typing x leaves 12 remembered, and the reading of the finished dialog reports the text.
        if (const std::optional<int> read = d.Integer(edit)) index = *read;
        d.SetChecked(box, true);
    });
    dialog.OnChange(box, [box, edit, &index](Dialog& d) {
        d.SetText(edit, UnitText(d.Checked(box), index));
        d.Focus(edit);
    });
}

void Exclude(Dialog& dialog, int a, int b)
{
    dialog.OnChange(a, [b](Dialog& d) { d.SetChecked(b, false); });
    dialog.OnChange(b, [a](Dialog& d) { d.SetChecked(a, false); });
}

}  // namespace

bool RunBoundaryConditionsDialog(platform::Owner owner, Model& model)
{
    Matching& m = model.Matching;
    MatchConditionFlags& flags = m.Conditions;
    const bool scattering = model.Options.ScatterersInBeam;
    // Working copies: the handlers alter these while the dialog is up, and the model's own indices
    // stay untouched until the answer is accepted.
    int mid1 = m.MatchMid1Unit, mid2 = m.MatchMid2Unit;
    const auto& relation = flags.MatchRelationFlags;
    Dialog dialog{
        "BOUNDARY  CONDITIONS",
        {Note{"The basic matching ALWAYS includes the Twiss parameters at the entry and exit."},
         Group{200,
               "You can also include:",
               {Check{101, "Horizontal dispersion", StateOf(flags.DispersionX)},
                Check{102, "Vertical dispersion", StateOf(flags.DispersionZ)},
                Check{103, "Betatron phases advances", StateOf(flags.PhaseAdvances && !scattering)},
                Check{104, "An intermediate matching position", StateOf(flags.Mid1Used)},
                Edit{108, "Enter lattice index for 1st mid point", UnitText(flags.Mid1Used, mid1), 6},
                Check{105, "A second intermediate position", StateOf(flags.Mid2Used)},
                Edit{109, "Enter lattice index for 2nd mid point", UnitText(flags.Mid2Used, mid2), 6},
                Check{106, "Emittances (only with scattering)", StateOf(flags.Emittances && scattering)},
                Check{107, "Beam sizes (only with scattering)", StateOf(flags.BeamSizes && scattering)}}},
         Group{201,
               "And, special matching conditions:",
               {Check{110, "Equal betas at exit (betax=betaz)", StateOf(relation[0])},
                Check{111, "Equal alphas at exit (alphax=alphaz)", StateOf(relation[1])},
                Check{112, "Opp. alphas at exit (alphax= -alphaz)", StateOf(relation[2])},
                Check{113, "Collimation (D'x/Dx= -alphax/betax)", StateOf(relation[3])}, Check{114, "Not used."},
                Check{115, "Not used."}, Check{116, "Not used."}}},
         Note{"The boundary conditions according to the above choices will be presented in the following table.  A "
              "boundary constraint can be removed by entering a zero weight."}}};
    // Rows 25 to 30 hold the phases without scatterers and the emittances or widths with them: the other choices
    // would be matched against values that the table never shows.
    if (scattering) {
        dialog.Disable(103);
    } else {
        dialog.Disable(106);
        dialog.Disable(107);
    }
    PairPoint(dialog, 104, 108, mid1);
    PairPoint(dialog, 105, 109, mid2);
    // Emittances and beam sizes would need the same rows of the table, so each box clears the
    // other; both may be off.
    Exclude(dialog, 106, 107);
    Exclude(dialog, 111, 112);
    // Collimation is a condition on the horizontal dispersion.
    dialog.OnChange(101, [](Dialog& d) {
        if (!d.Checked(101)) d.SetChecked(113, false);
    });
    // The two handlers keep one rule from both ends: no collimation without horizontal dispersion.
    // Unticking 101 drops 113, and ticking 113 brings 101 with it.
    dialog.OnChange(113, [](Dialog& d) {
        if (d.Checked(113)) d.SetChecked(101, true);
    });
    const int units = model.Lattice.UnitCount;
    const auto points = AskUntilValid(owner, dialog, [units](Input& in) {
        const InputFault unreadable{.Caption = "INPUT ERROR",
                                    .Text = "Cannot decipher index of an intermediate point."};
        const InputFault outside{.Caption = "INPUT ERROR",
                                 .Text = "Index of an intermediate point is outside range of lattice."};
        // The 1 merely fills the place of a point that is off; the assignments after the dialog
        // ask for the box again before they store anything.
        std::array<int, 2> read{1, 1};
        const int boxes[] = {104, 105}, edits[] = {108, 109};
        for (int k = 0; k < 2; ++k) {
            if (!in.Checked(boxes[k])) continue;
            read[k] = in.Integer(edits[k], unreadable);
            // Units count from 1 and both ends are allowed: in a line of 40 units, 1 and 40 pass
            // while 0 and 41 are refused.
            in.Require(read[k] >= 1 && read[k] <= units, outside);
        }
        return read;
    });
    if (!points) return false;
    const auto on = [&](int id) { return dialog.Checked(id); };
    if (on(104)) m.MatchMid1Unit = (*points)[0];
    if (on(105)) m.MatchMid2Unit = (*points)[1];
    flags.DispersionX = on(101);
    flags.DispersionZ = on(102);
    flags.PhaseAdvances = on(103) && !scattering;
    flags.Mid1Used = on(104);
    flags.Mid2Used = on(105);
    flags.Emittances = on(106) && scattering;
    // Emittances win if both boxes are ticked, as they can be when both flags were set on opening:
    // the result is then emittances on and beam sizes off.
    flags.BeamSizes = on(107) && scattering && !flags.Emittances;
    // The order is fixed: 0 equal betas, 1 equal alphas, 2 opposite alphas, 3 collimation. The
    // boundary table and the values panel of the minimisation window read the relations by these
    // positions.
    flags.MatchRelationFlags = {on(110), on(111), on(112), on(113)};
    return true;
}

bool RunStepsDialog(platform::Owner owner, Model& model)
{
    MatchSteps& steps = model.Matching.Steps;
    const bool scattering = model.Options.ScatterersInBeam;
    const auto field = [](double step) { return platform::NumberText{Fixed(step, 12, 10), step}; };
    std::vector<platform::Control> controls{
        Edit{101, "Step size for search with drift lengths [m]", field(steps.Length), 13},
        Edit{102, "Step size for search with bending angles [rad]", field(steps.BendAngle), 13},
        Edit{103, "Step size for search with dipole end angles [rad]", field(steps.EndAngle), 13},
        Edit{104, "Step size for search with norm. gradients [m-2]", field(steps.Gradient), 13}};
    // Control 105 exists only with scatterers, so the callback below must read it under the same
    // test.
    if (scattering)
        controls.push_back(Edit{105, "Step size for search with scatteres [m]", field(steps.Thickness), 13});
    Dialog dialog{scattering ? "STEPS  FOR  MATCHING  VARIABLES" : "STEPS FOR MATCHING VARIABLES",
                  std::move(controls),
                  {platform::Button{platform::IdOk, "Continue", true}}};
    const auto read = AskUntilValid(owner, dialog, [&](Input& in) {
        const auto limit = [](const char* text) { return InputFault{.Caption = "LIMIT", .Text = text}; };
        // Starting from the present steps keeps the scatterer step when its field is not shown,
        // and the model is not touched while the input is still being checked.
        MatchSteps s = steps;
        const auto [length, bend, end, gradient] = in.Reals("step", 101, 102, 103, 104);
        // The limits are on the magnitude, so a negative step is accepted: -0.5 m passes and -1.5
        // m is refused. MultiplySteps in the minimisation window caps at the same bounds, and the
        // two must agree.
        in.Require(std::abs(length) <= 1, limit("The maximum permitted step in drift-space length is +/-1m."));
        in.Require(std::abs(bend) <= 0.25 && std::abs(end) <= 0.25,
                   limit("The maximum permitted step for bending and edge angles is +/-0.25 rad."));
        in.Require(std::abs(gradient) <= 1, limit("The maximum permitted step in normalised gradient is +/- 1."));
        s.Length = length;
        s.BendAngle = bend;
        s.EndAngle = end;
        s.Gradient = gradient;
        if (scattering) {
            s.Thickness = in.Real("step size", 105);
            in.Require(std::abs(s.Thickness) <= 0.01,
                       limit("The maximum permitted step in scatterer thickness is +/- 1 cm."));
        }
        return s;
    });
    if (!read) return false;
    steps = *read;
    return true;
}

std::optional<double> AskLinkRatio(platform::Owner owner, int n, bool length)
{
    Dialog dialog{"ENTER RATIO THAT LINKS VARIABLES",
                  {Static{100, "", fmt::format("Ratio of (Link VAR)/(VAR{:2})=", n)}, Edit{101, "", "1.0", 12, 12}}};
    dialog.Focus(101);
    return AskUntilValid(owner, dialog, [length](Input& in) {
        const double ratio = in.Real("Link Ratio", 101);
        in.RequireNonZero("Link Ratio", ratio);
        // A negative ratio suits angles and gradients, where -1 makes an opposite pair. For
        // lengths, -1 with a drift of 2 m would ask for a linked drift of -2 m.
        if (length) in.RequirePositive("For lgths, Link Ratio", ratio);
        return ratio;
    });
}

void RunLinksDialog(platform::Owner owner, const Model& model)
{
    // In the order of MatchParameter, which counts from 1: a gradient has the value 6 and is found
    // at index 5.
    static constexpr const char* KindNames[] = {"Length   ", "Hor. ang.", "Ver. ang.", "Edge ang1",
                                                "Edge ang2", "Gradient ", "Position "};
    const Matching& m = model.Matching;
    const auto name = [&](const MatchCell& cell) {
        return fmt::format("{} {}", KindNames[static_cast<int>(cell.Parameter) - 1],
                           model.Lattice.UnitName[cell.Unit].View());
    };
    // One row a variable: its linked cell (statics 101-124), the link factor (201-224) and the variable (301-324).
    // Rows after the last variable stay blank.
    std::vector<platform::Control> numbers{Note{"No."}}, linked{Note{"Linked variable"}}, factors{Note{"Link factor"}},
        masters{Note{"Master variable"}};
    // Variables count from 1, so n is at once the row number, the array index and the offset of
    // the control numbers: variable 3 fills 103, 203 and 303.
    for (int n = 1; n <= MaxMatchVars; ++n) {
        std::string link, factor, master;
        if (n <= m.MatchVarCount) {
            const MatchCell& cell = m.MatchLinkedCells[n];
            // Units count from 1, which leaves 0 free to mean that the variable has no link; a
            // name is looked up only for a real unit.
            const bool isLinked = cell.Unit != 0;
            link = isLinked ? name(cell) : "No link        ";
            factor = isLinked ? FittedNumber(m.MatchLinks[n], 10, 4) : "None      ";
            master = name(m.MatchVariables[n].Cell);
        }
        numbers.push_back(Note{fmt::format("{:2}", n)});
        linked.push_back(Static{100 + n, "", link});
        factors.push_back(Static{200 + n, "", factor});
        masters.push_back(Static{300 + n, "", master});
    }
    Dialog dialog{"LINKS", {platform::Columns{{numbers, linked, factors, masters}}}, {platform::OkButton}};
    dialog.Run(owner);
}

}  // namespace kesta::ui
