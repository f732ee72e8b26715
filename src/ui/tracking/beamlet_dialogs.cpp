#include "ui/tracking/beamlet_dialogs.h"

#include <array>
#include <vector>

#include "base/number_text.h"
#include "ui/common/input.h"

namespace kesta::ui {

using namespace platform;

std::optional<std::pair<SegmentCorners, Coordinate>> AskExtractedSegment(Owner owner, const SegmentCorners& c,
                                                                         Coordinate centreZ, bool normalised)
{
    const auto corner = [](int id, const char* label, const Coordinate& at) {
        return Columns{{{Edit{id, label, AsFixed(at.Position, 4)}}, {Edit{id + 1, "", AsFixed(at.Angle, 6)}}}};
    };
    Dialog dialog{"Dialog_113",
                  "SLOW-EXTRACTED BEAM SEGMENT",
                  {Static{168, "", normalised ? "Please enter normalised values" : "Please enter real-space values"},
                   Group{100,
                         "Horizontal phase space (define beamlet as a narrow rectangle)",
                         {corner(160, "Left upper corner, (x, x')", c.LeftUpper),
                          corner(162, "Left lower corner (x, x')", c.LeftLower),
                          corner(164, "Right upper corner (x, x')", c.RightUpper),
                          corner(166, "Right lower corner (x, x')", c.RightLower)}},
                   Group{101,
                         "Vertical phase space (give beamlet centre)",
                         {Edit{115, "Beamlet centre on z-axis (horiz.)", AsFixed(centreZ.Position, 4)},
                          Edit{116, "Beamlet centre on z'-axis (vert.)", AsFixed(centreZ.Angle, 6)}}},
                   Note{"The vertical default position of the beamlet is calculated from its momentum "
                        "deviation and the dispersion function."}},
                  {OkButton, CancelButton}};
    const auto entered = AskUntilValid(owner, dialog, [](Input& in) {
        const auto x = in.Reals("hor. position", 160, 162, 164, 166);
        const auto slope = in.Reals("hor. slope", 161, 163, 165, 167);
        const auto z = in.Reals("ver. posn/slope", 115, 116);
        std::array<Coordinate, 4> points;
        for (std::size_t i = 0; i < points.size(); ++i) points[i] = {x[i], slope[i]};
        return std::pair{SortSegmentCorners(points), Coordinate{z[0], z[1]}};
    });
    if (!entered) return std::nullopt;
    return *entered;
}

std::optional<BeamletPosition> AskBeamletPosition(Owner owner, const BeamletPosition& defaults,
                                                  const BeamletPosition& last, bool normalised, bool injection)
{
    const auto shown = [](double value) { return Fixed(value, 6); };
    std::vector<Control> user{Edit{113, "x", AsFixed(defaults.X.Position, 6)},
                              Edit{114, "x'", AsFixed(defaults.X.Angle, 6)},
                              Edit{115, injection ? "z STARTING POSITION:" : "z", AsFixed(defaults.Z.Position, 6)}};
    std::vector<Control> lastShown{Static{306, "x", shown(last.X.Position)}, Static{307, "x'", shown(last.X.Angle)},
                                   Static{308, "z", shown(last.Z.Position)}};
    if (injection) {
        user.push_back(Edit{117, "z FINAL POSITION:", AsFixed(defaults.FinalZ, 6)});
        lastShown.push_back(Static{310, "z final", shown(last.FinalZ)});
    }
    user.push_back(Edit{116, "z'", AsFixed(defaults.Z.Angle, 6)});
    lastShown.push_back(Static{309, "z'", shown(last.Z.Angle)});
    // The choices side by side, each over what it gives.
    std::vector<std::vector<Control>> choices{
        {Radio{311, injection ? "USER SPECIFIED POSITION OF BEAMLET:" : "USER SPECIFIED (please edit defaults):", true},
         Group{0, "", user}}};
    if (!injection) {
        choices.push_back(
            {Radio{312, "ESTIMATED from dispersion and dipole kick errors*: "},
             Group{0,
                   "",
                   {Static{301, "x", shown(defaults.X.Position)}, Static{302, "x'", shown(defaults.X.Angle)},
                    Static{303, "z", shown(defaults.Z.Position)}, Static{304, "z'", shown(defaults.Z.Angle)}}}});
    }
    choices.push_back({Radio{313, "LAST VALUES ENTERED:"}, Group{0, "", lastShown}});
    std::vector<Control> options{Columns{choices}};
    if (injection) {
        options.push_back(
            Note{"To suppress vertical painting put same value in both positions.  (Painting occurs "
                 "during the no. of turns for injection)"});
    }
    Dialog dialog{injection ? "Dialog_156" : "Dialog_65",
                  injection ? "BEAM POSITION AND VERTICAL PAINTING" : "POSITION OF BEAMLET",
                  {Static{124, "", normalised ? "Please enter normalised values" : "Please enter real-space values"},
                   Group{300, "", options},
                   Note{"The default values for the user specified option are based on the dispersion "
                        "function without account of any orbit bump."}},
                  {OkButton, CancelButton}};
    return AskUntilValid(owner, dialog, [&](Input& in) -> BeamletPosition {
        if (in.Checked(313)) return last;
        if (!injection && in.Checked(312)) {
            // The estimate as shown, that is rounded to its six decimals.
            const auto rounded = [](double value) { return ParseReal(Fixed(value, 6)).value_or(value); };
            return {{rounded(defaults.X.Position), rounded(defaults.X.Angle)},
                    {rounded(defaults.Z.Position), rounded(defaults.Z.Angle)},
                    rounded(defaults.Z.Position)};
        }
        const auto h = in.Reals("hor. posn/slope", 113, 114);
        const auto v = in.Reals("ver. posn/slope", 115, 116);
        const double final = injection ? in.Real("ver. posn/slope", 117) : v[0];
        return {{h[0], h[1]}, {v[0], v[1]}, final};
    });
}

}  // namespace kesta::ui
