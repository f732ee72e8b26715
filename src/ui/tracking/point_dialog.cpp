/*
 * Asks for one particle's coordinates, momentum deviation and colour in a modal form. The form is
 * filled from the caller's point, its fields are read back and checked in a callback, and the
 * result reaches the caller's variables only once an entry has been accepted.
 */
#include "ui/tracking/point_dialog.h"

#include <array>
#include <cmath>

#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using namespace platform;

struct ColourButton {
    int Id;
    const char* Label;
    Color Colour;
};

// The dialog places the buttons by index, three to a column, so it needs six entries here, and
// their order is the order on show. The Ids must stay clear of 101 to 106, which the fields and
// the group use.
constexpr std::array Colours = {
    ColourButton{107, "Yellow", Rgb(0xffff00)},  ColourButton{108, "Red", Rgb(0xff0000)},
    ColourButton{109, "Cyan", Rgb(0x00ffff)},    ColourButton{110, "Green", Rgb(0x00ff00)},
    ColourButton{111, "Magenta", Rgb(0xff00ff)}, ColourButton{112, "White", Rgb(0xffffff)},
};

struct PointEntry {
    TrackStart Point;
    Color Colour;
};

}  // namespace

// Values come back as typed: nothing here converts between normalised and real coordinates, so the
// caller must read them according to its view. On false, both arguments are unchanged. The
// incoming colour is not read.
bool AskPointCoordinates(Owner owner, TrackStart& point, Color& colour)
{
    std::vector<Control> buttons;
    for (const ColourButton& button : Colours) buttons.push_back(Radio{button.Id, button.Label, button.Id == 107});

    Dialog dialog{"ENTER  COORDINATES OF A POINT/PARTICLE",
                  {Note{"If Window is in \"normalised\" mode, enter normalised values.  If Window is in "
                        "\"unnormalised\" mode, enter real space values."},
                   Edit{101, "Position on x-axis (horiz.)", AsFixed(point.X.Position, 4)},
                   Edit{102, "Position on x'-axis (vert.)", AsFixed(point.X.Angle, 4)},
                   Edit{103, "Position on z-axis (horiz.)", AsFixed(point.Z.Position, 4)},
                   Edit{104, "Position on z'-axis (vert.)", AsFixed(point.Z.Angle, 4)},
                   Edit{105, "Momentum deviation", AsFixed(point.MomentumDeviation, 4)},
                   Group{106,
                         "Particle colour",
                         {Columns{{{buttons[0], buttons[1], buttons[2]}, {buttons[3], buttons[4], buttons[5]}}}}}}};

    const auto entry = AskUntilValid(owner, dialog, [](Input& in) {
        const InputFault unreadable{.Caption = "NO ACTION",
                                    .Text = "Cannot decipher a co-ordinate value or the momentum deviation."};
        const TrackStart entered{.X = {in.Real(101, unreadable), in.Real(102, unreadable)},
                                 .Z = {in.Real(103, unreadable), in.Real(104, unreadable)},
                                 .MomentumDeviation = in.Real(105, unreadable)};
        // The deviation is a fraction, so 1 % is entered as 0.01; -1 and 1 themselves pass, 1.01
        // is refused.
        in.Require(std::abs(entered.MomentumDeviation) <= 1,
                   {.Caption = "NO ACTION", .Text = "Momentum deviation (dp/p) too large", .Field = 105});
        // Yellow stands if no button is checked.
        Color chosen = Colours.front().Colour;
        for (const ColourButton& button : Colours) {
            if (in.Checked(button.Id)) chosen = button.Colour;
        }
        return PointEntry{entered, chosen};
    });
    if (!entry) return false;
    point = entry->Point;
    colour = entry->Colour;
    return true;
}

}  // namespace kesta::ui
