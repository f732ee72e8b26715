/*
 * Asks for the values that the structure, renaming, aperture and subdivision commands of the
 * editor need. Each function builds its dialog, runs it for the given owner and returns the value,
 * or nothing when the user cancels; none of them touches the lattice. Those that use AskUntilValid
 * check the fields while the dialog is in charge. The renaming and repeat dialogs return what was
 * typed, and their callers judge it.
 */
#include "ui/modes/edit/edit_dialogs.h"

#include "base/number_text.h"
#include "platform/dialog.h"
#include "ui/common/input.h"

namespace kesta::ui {

using namespace platform;

// No check is made here on either name. Whether the new name is blank or already taken depends on
// the lattice, so the caller decides that.
std::optional<Renaming> RunRenamingDialog(Owner owner, const NameText& current)
{
    enum { Present = 101, New = 102 };
    const std::string name = current.String();
    Dialog dialog{
        "GLOBAL  RENAMING  OF  UNITS  (I.E. SERIES  STRINGS)",
        {Edit{Present, "&Present name of unit(s)  [max. 12 chars]", name, 14, NameText::MaxLength,
              platform::Holds::Text},
         Edit{New, "&New name of unit(s)  [max. 12 chars]", name, 14, NameText::MaxLength, platform::Holds::Text},
         Note{"NOTE: If \"newname\" is left blank the series becomes individual unnamed magnets."}}};
    // The present name is usually right already, so typing starts in the field for the new one.
    dialog.Focus(New);
    if (dialog.Run(owner) != IdOk) return std::nullopt;
    return Renaming{NameText{dialog.Text(Present)}, NameText{dialog.Text(New)}};
}

// Returns the text itself, so that the caller can tell Cancel, which ends the command silently,
// from a bad number, which deserves a message. ReadRepeatCount makes the conversion.
std::optional<std::string> RunRepeatDialog(Owner owner)
{
    enum { Repeats = 101 };
    Dialog dialog{"REPEAT  SELECTED  STRUCTURE  'N'  TIMES",
                  {Edit{Repeats, "Enter number of repeats for structure", "1", 4, 2, platform::Holds::WholeNumber}}};
    dialog.Focus(Repeats);
    if (dialog.Run(owner) != IdOk) return std::nullopt;
    return dialog.Text(Repeats);
}

std::optional<int> ReadRepeatCount(std::string_view typed)
{
    const std::optional<int> count = ParseInteger(typed);
    // Text that is no number and a number out of range give the same empty result: "7" gives 7,
    // while "x", "-1" and "100" give none. Zero is allowed.
    if (!count || *count < 0 || *count > 99) return std::nullopt;
    return count;
}

}  // namespace kesta::ui

namespace kesta::ui {

// The walls start from the defaults, but the form always starts as rectangular: the shape in
// `defaults` is not used.
std::optional<Chamber> RunChamberDialog(Owner owner, const Chamber& defaults, std::string_view heading)
{
    constexpr int Heading = 100, Inner = 101, Outer = 102, Lower = 103, Upper = 104, Form = 105;
    constexpr int Rectangular = 106, Elliptical = 107, SuperEllipse = 108;
    Dialog dialog{"GLOBAL  APERTURE  DIMENSIONS",
                  {Static{Heading, "", std::string{heading}},
                   Edit{Inner, "Inner wall  [m] =", AsFixed(defaults.WallsH.Low, 6), 12},
                   Edit{Outer, "Outer wall  [m] =", AsFixed(defaults.WallsH.High, 6), 12},
                   Edit{Lower, "Lower wall  [m] =", AsFixed(defaults.WallsV.Low, 6), 12},
                   Edit{Upper, "Upper wall  [m] =", AsFixed(defaults.WallsV.High, 6), 12},
                   Group{Form,
                         "Form of aperture",
                         {Radio{Rectangular, "Rectangular or square", true}, Radio{Elliptical, "Elliptical or round"},
                          Radio{SuperEllipse, "\"Super\" ellipse shape"}}}}};
    return AskUntilValid(owner, dialog, [](Input& in) {
        const auto [inner, outer, lower, upper] = in.Reals("aperture", Inner, Outer, Lower, Upper);
        // Both openings must be greater than zero. Walls at -0.05 and 0.05 pass, but 0.05 and 0.05
        // are refused, as are walls given in the wrong order. One message covers both planes, so
        // the field it names is the inner wall even when the vertical pair is at fault.
        in.Require(outer > inner && upper > lower,
                   {.Caption = "FAULT",
                    .Text = "Either chamber has zero aperture ,or positions of walls have been inverted.",
                    .Field = Inner});
        // Rectangular is what remains when neither of the other two buttons is checked, so the
        // result always holds one of the letters E, S or R.
        const char shape = in.Checked(Elliptical) ? 'E' : in.Checked(SuperEllipse) ? 'S' : 'R';
        return Chamber{.WallsH = {inner, outer}, .WallsV = {lower, upper}, .Shape = shape};
    });
}

std::optional<double> RunMagnetGapDialog(Owner owner, double gap, std::string_view heading)
{
    enum { Heading = 100, Gap = 101 };
    Dialog dialog{"HALF GAP HEIGHT OR INSCRIBED CIRCLE RADIUS",
                  {Static{Heading, "", std::string{heading}},
                   Edit{Gap, "Half height of magnet gap or inscribed circle radius  [m] =", AsFixed(gap, 6), 12}}};
    return AskUntilValid(owner, dialog, [](Input& in) {
        const double value = in.Real("Magnet gap", Gap);
        // Zero is accepted as a gap; only negative values are refused.
        in.RequireNonNegative("Magnet gap", value);
        return value;
    });
}

std::optional<double> RunSliceLengthDialog(Owner owner)
{
    constexpr int Length = 101;
    Dialog dialog{"SUB-DIVISION  OF  ALL  LATTICE  UNITS",
                  {Edit{Length, "Maximum length of slice into which elements can be divided [m]", "0.5", 8, 6}}};
    dialog.Focus(Length);
    return AskUntilValid(owner, dialog, [](Input& in) {
        const double length = in.Real("slice length", Length);
        // A slice length of zero would divide a unit without end, so the value must be greater
        // than zero.
        in.RequirePositive("Slice length", length);
        return length;
    });
}

std::optional<int> RunSliceCountDialog(Owner owner)
{
    constexpr int Count = 101;
    Dialog dialog{"SUB-DIVISION  OF  SELECTED  LATTICE  UNIT",
                  {Edit{Count, "Number of slices into which selected element is to be sub-divided", "2", 5, 3,
                        platform::Holds::WholeNumber},
                   Note{"NOTES :  Selected unit is on first high-lighted line or has high-light box.  All units with "
                        "the same name are treated equally."}}};
    dialog.Focus(Count);
    return AskUntilValid(owner, dialog, [](Input& in) {
        const int count = in.Integer("# of slices", Count);
        // A count of 1 passes here although it divides nothing; the subdivision command treats it
        // as no change.
        in.Require(count >= 1 && count <= 100, {.Caption = "NO ACTION!",
                                                .Text = "The number of slices must be in the range of 1 to 100.",
                                                .Field = Count});
        return count;
    });
}

}  // namespace kesta::ui
