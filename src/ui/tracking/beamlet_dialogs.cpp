/*
 * Runs the three dialogs that define a beam or beamlet: its distribution and optics, the corners
 * of an extracted segment, and the position of its centre. Each function fills a dialog from the
 * given defaults, lets the user retry after a faulty entry, and returns a complete new value, or
 * nothing when cancelled. An injection flag adds or removes controls, so the code that builds,
 * changes and reads a dialog has to test the flag in the same way. Nothing here changes the model;
 * the caller applies the result.
 */
#include "ui/tracking/beamlet_dialogs.h"

#include <array>
#include <vector>

#include "base/number_text.h"
#include "core/model/particle_store.h"
#include "core/orbits/momentum_scaling.h"
#include "ui/common/input.h"

namespace kesta::ui {

using namespace platform;

namespace {

// The distribution buttons, and the fields that each shows beside the emittances.
enum : int {
    UniformCorrelated = 131,
    GaussianCorrelated = 134,
    UniformUncorrelated = 137,
    GaussianUncorrelated = 140,
    ExtractedSegment = 143,
    SegmentNote = 144,  // stands for the horizontal emittance of a segment, whose corners the next dialog asks
};
// Runs parallel to Kinds: button k stands for kind k, so both lists must change together. The
// extracted segment stays last because an injection reads just the first four.
constexpr int KindButtons[] = {UniformCorrelated, GaussianCorrelated, UniformUncorrelated, GaussianUncorrelated,
                               ExtractedSegment};
constexpr BeamDistributionKind Kinds[] = {
    BeamDistributionKind::UniformCorrelated, BeamDistributionKind::GaussianCorrelated,
    BeamDistributionKind::UniformUncorrelated, BeamDistributionKind::GaussianUncorrelated,
    BeamDistributionKind::ExtractedSegment};
// Has to name every field that ShowKindFields can show, since a field left out would stay visible
// after another kind is chosen.
constexpr int KindFields[] = {101, 102, 103, 112, 136, 142, 151, SegmentNote};

/// The truncation edit of a kind, 0 for the uniform kinds.
int TruncationField(int button)
{
    switch (button) {
        case GaussianCorrelated: return 136;
        case GaussianUncorrelated: return 142;
        case ExtractedSegment: return 151;
        default: return 0;
    }
}

// Hides all the kind fields first and then shows those of the button, so the result does not
// depend on the kind chosen before. Button 0 means no kind and leaves them all hidden.
void ShowKindFields(Dialog& d, int button, bool injection)
{
    for (const int id : KindFields) d.Hide(id);
    if (button == 0) return;
    // The segment's note takes the place of the horizontal emittance, as its horizontal shape is
    // given by corners and not by an emittance.
    d.Show(button == ExtractedSegment ? SegmentNote : 101);
    d.Show(102);
    // In an injection these two stay hidden with their default text, which the reading code still
    // parses and hands back unchanged.
    if (!injection) d.Show(103), d.Show(112);
    if (const int truncation = TruncationField(button)) {
        d.Show(truncation);
        d.Focus(truncation);
    }
}

}  // namespace

// Builds the dialog, ties the kind buttons of its two groups together, and then runs it until an
// entry is accepted or given up. The entry starts as a copy of the defaults, so whatever the
// chosen kind does not ask for comes back as it was.
std::optional<BeamDistributionEntry> AskBeamDistribution(Owner owner, const BeamDistributionEntry& b, bool injection,
                                                         int room)
{
    std::vector<Control> colours;
    const char* names[] = {"Yellow", "Red", "Cyan", "Green", "Magenta", "White"};
    // A colour outside 1 to 6 falls back to yellow; 7, for example, becomes 1. Without this no
    // button would be marked.
    const int colour = b.Colour >= 2 && b.Colour <= 6 ? b.Colour : 1;
    // Colour c has the control id 105 + c, so the six buttons take 106 to 111, and 105 itself is
    // the id of their group.
    for (int c = 1; c <= 6; ++c) colours.push_back(Radio{105 + c, names[c - 1], c == colour});
    std::vector<Control> uncorrelated{
        Columns{{{Radio{UniformUncorrelated, "Uniform 2D"}}, {Radio{GaussianUncorrelated, "Gaussian 2D"}}}}};
    uncorrelated.push_back(Edit{142, "Truncate at # of sigma=", AsFixed(b.SigmasH, 3), 6, 6});
    // The button does not exist in an injection dialog, which is why each later loop over the
    // buttons skips it there.
    if (!injection) uncorrelated.push_back(Radio{ExtractedSegment, "Simulation of the beam from a slow extraction"});
    uncorrelated.push_back(
        Edit{151, "In vert. plane, beam is Gaussian. Enter # of sigma for truncation", AsFixed(b.SigmasV, 3), 6, 6});
    const TwissPoint& t = b.At;
    Dialog dialog{
        injection ? "Beam for multi-turn injection" : "INPUT OF MONO-ENERGETIC BEAMLETS",
        {Note{"A beamlet will contain   100 mono-energetic particles.  The beamlet will be constructed from its "
              "1-sigma emittance.  Up to  50 beamlets can be superpositioned."},
         Group{130,
               "Correlated distributions Ex+Ez=const.",
               {Columns{{{Radio{UniformCorrelated, "Uniform 2D"}}, {Radio{GaussianCorrelated, "Gaussian 2D"}}}},
                Edit{136, "Truncate at # of sigma=", AsFixed(b.SigmasH, 3), 6, 6}}},
         Group{139, "Uncorrelated or factorised distributions", uncorrelated},
         Note{"Horiz. parameters. See next Dialog", SegmentNote},
         Edit{101, "Hor. 1-sigma geom. emitt. [Pi mm mrad]", AsFixed(b.EmittanceH, 4)},
         Edit{102, "Ver. 1-sigma geom. emitt. [Pi mm mrad]", AsFixed(b.EmittanceV, 4)},
         Edit{103, "Relative momentum deviation", AsFixed(b.MomentumDeviation, 4)},
         Edit{112, "No. of beamlets to be added", AsInteger(b.Beamlets), 5, 5, platform::Holds::WholeNumber},
         Group{200,
               "TWISS PARAMETERS:",
               {Note{"Defaults are matched values.  Edit Twiss values if a mismatched beam is wanted."},
                Columns{{{Edit{201, "Beta-x", AsFixed(t.BetaX, 4)}, Edit{202, "Alpha-x", AsFixed(t.AlphaX, 4)},
                          Edit{203, "Horiz. dispersion", AsFixed(t.Dx, 4)},
                          Edit{204, "Derivative of horiz. dispersion", AsFixed(t.DDx, 4)}},
                         {Edit{205, "Beta-z", AsFixed(t.BetaZ, 4)}, Edit{206, "Alpha-z", AsFixed(t.AlphaZ, 4)},
                          Edit{207, "Vertical dispersion", AsFixed(t.Dz, 4)},
                          Edit{208, "Derivative of vertical dispersion", AsFixed(t.DDz, 4)}}}}}},
         // An injection paints one beam, of one colour.
         Group{105,
               injection ? "PARTICLE COLOUR:" : "PARTICLE COLOURS:",
               {Columns{{{colours[0], colours[1], colours[2]}, {colours[3], colours[4], colours[5]}}}}}},
        {Button{IdOk, "Continue", true}, CancelButton}};
    // The buttons stand in two separate groups, so choosing in one does not clear the other by
    // itself; each handler clears the other buttons and shows the fields of its own kind.
    for (const int button : KindButtons) {
        if (injection && button == ExtractedSegment) continue;
        // The two groups frame one choice.
        dialog.OnChange(button, [button, injection](Dialog& d) {
            // A button that has just been cleared must do nothing here, or it would clear the
            // newly chosen one in turn.
            if (!d.Checked(button)) return;
            for (const int other : KindButtons) {
                if (other != button && (!injection || other != ExtractedSegment)) d.SetChecked(other, false);
            }
            ShowKindFields(d, button, injection);
        });
    }
    // Each showing starts with no kind chosen and the colour given; a Retry keeps what was typed.
    const auto fresh = [&] {
        for (const int button : KindButtons) {
            if (!injection || button != ExtractedSegment) dialog.SetChecked(button, false);
        }
        dialog.SetChecked(105 + colour);
        ShowKindFields(dialog, 0, injection);
    };
    // Reads the fields of the other kinds' common part even when they are hidden, so their text
    // must stay readable. A fault ends the reading and reaches the loop below through Attempt.
    const auto read = [&](Input& in) -> std::optional<BeamDistributionEntry> {
        int chosen = -1;
        for (int k = 0; k < (injection ? 4 : 5); ++k) {
            if (in.Checked(KindButtons[k])) chosen = k;
        }
        // With no kind chosen there is no message: the empty entry is no fault, so the loop
        // returns it and the caller sees the same result as after Cancel.
        if (chosen < 0) return std::nullopt;
        BeamDistributionEntry e = b;
        e.Kind = Kinds[chosen];
        e.EmittanceH = in.Real("emittance", 101);
        e.EmittanceV = in.Real("emittance", 102);
        e.MomentumDeviation = in.Real("mom. spread", 103);
        in.RequirePositive("Emittance", e.EmittanceH, e.EmittanceV);
        // A momentum at or below −1 would reverse every magnet.
        if (!IsValidMomentumDeviation(e.MomentumDeviation)) in.Refuse(MessageCode::CannotDecipher, "mom. spread");
        e.Beamlets = in.Integer("# of beamlets", 112);
        in.Require(
            e.Beamlets >= 1 && e.Beamlets <= MaxBeamlets,
            {.Caption = "FAULT", .Text = "No. of beamlets is either too large or zero or negative.", .Field = 112});
        // The room counts particles, not beamlets. With 100 particles to a beamlet and room for
        // 250, 2 beamlets pass and 3 are refused.
        in.Require(BeamletSize * e.Beamlets <= room,
                   {.Caption = "STOPPING", .Text = "Memory limitation", .Field = 112});
        // A Gaussian kind has one truncation for both planes. A segment sets the vertical one
        // alone and keeps the default horizontal value, and a uniform kind keeps both defaults.
        if (const int truncation = TruncationField(KindButtons[chosen])) {
            const double sigmas = in.Real("# of sigma", truncation);
            in.RequirePositive("# of sigma", sigmas);
            e.SigmasV = sigmas;
            if (e.Kind != BeamDistributionKind::ExtractedSegment) e.SigmasH = sigmas;
        }
        // The horizontal values are tw[0] to tw[3] and the vertical ones tw[4] to tw[7], in the
        // order of the ids; the initialiser below picks from both halves because the struct orders
        // its members differently.
        const auto tw = in.Reals("Twiss", 201, 202, 203, 204, 205, 206, 207, 208);
        in.RequirePositive("Beta", tw[0], tw[4]);
        e.At = {.BetaX = tw[0],
                .AlphaX = tw[1],
                .BetaZ = tw[4],
                .AlphaZ = tw[5],
                .Dx = tw[2],
                .DDx = tw[3],
                .Dz = tw[6],
                .DDz = tw[7]};
        for (int c = 1; c <= 6; ++c) {
            if (in.Checked(105 + c)) e.Colour = c;
        }
        return e;
    };
    fresh();
    while (dialog.Run(owner) == IdOk) {
        std::optional<BeamDistributionEntry> entry;
        const auto fault = detail::Attempt([&](Input& in) { entry = read(in); }, dialog);
        if (!fault) return entry;
        if (!RetryAfter(owner, *fault)) return std::nullopt;
        // Clears the kind again but leaves the typed numbers, so after a Retry the user has to
        // choose a kind before the entry can be accepted.
        fresh();
        if (fault->Field != 0) dialog.Focus(fault->Field);
    }
    return std::nullopt;
}

std::optional<std::pair<SegmentCorners, Coordinate>> AskExtractedSegment(Owner owner, const SegmentCorners& c,
                                                                         Coordinate centreZ, bool normalised)
{
    // A corner takes two ids in a row, the position at id and the slope at id + 1. The reading
    // below relies on this: even ids 160 to 166 are positions, odd ids 161 to 167 slopes.
    const auto corner = [](int id, const char* label, const Coordinate& at) {
        return Columns{{{Edit{id, label, AsFixed(at.Position, 4)}}, {Edit{id + 1, "", AsFixed(at.Angle, 6)}}}};
    };
    Dialog dialog{"SLOW-EXTRACTED BEAM SEGMENT",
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
        // The points go on as a plain array without their labels, so the corners returned are
        // those that SortSegmentCorners assigns, whatever field a point was typed in.
        for (std::size_t i = 0; i < points.size(); ++i) points[i] = {x[i], slope[i]};
        return std::pair{SortSegmentCorners(points), Coordinate{z[0], z[1]}};
    });
    if (!entered) return std::nullopt;
    return *entered;
}

// Offers up to three sources for the centre, chosen by the buttons 311 to 313, and reads the edits
// just when neither of the other two is chosen. The estimate, button 312, is not offered for an
// injection.
std::optional<BeamletPosition> AskBeamletPosition(Owner owner, const BeamletPosition& defaults,
                                                  const BeamletPosition& last, bool normalised, bool injection)
{
    const auto shown = [](double value) { return ShownNumber(value, 6); };
    std::vector<Control> user{Edit{113, "x", AsFixed(defaults.X.Position, 6)},
                              Edit{114, "x'", AsFixed(defaults.X.Angle, 6)},
                              Edit{115, injection ? "z STARTING POSITION:" : "z", AsFixed(defaults.Z.Position, 6)}};
    std::vector<Control> lastShown{Static{306, "x", shown(last.X.Position)}, Static{307, "x'", shown(last.X.Angle)},
                                   Static{308, "z", shown(last.Z.Position)}};
    // The final z goes in before z' so that the start and the end of the painting stand next to
    // each other in both lists.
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
    Dialog dialog{injection ? "BEAM POSITION AND VERTICAL PAINTING" : "POSITION OF BEAMLET",
                  {Static{124, "", normalised ? "Please enter normalised values" : "Please enter real-space values"},
                   Group{300, "", options},
                   Note{"The default values for the user specified option are based on the dispersion "
                        "function without account of any orbit bump."}},
                  {OkButton, CancelButton}};
    return AskUntilValid(owner, dialog, [&](Input& in) -> BeamletPosition {
        // Returned as it was stored and not read back from the text shown, so its digits beyond
        // the sixth decimal survive.
        if (in.Checked(313)) return last;
        if (!injection && in.Checked(312)) {
            // The estimate as shown: rounded to its six decimals, or to the digits of its scientific notation.
            const auto rounded = [&shown](double value) { return ParseReal(shown(value)).value_or(value); };
            return {{rounded(defaults.X.Position), rounded(defaults.X.Angle)},
                    {rounded(defaults.Z.Position), rounded(defaults.Z.Angle)},
                    rounded(defaults.Z.Position)};
        }
        const auto h = in.Reals("hor. posn/slope", 113, 114);
        const auto v = in.Reals("ver. posn/slope", 115, 116);
        // Outside an injection the final z equals the starting z, which means no painting; the
        // same holds for the estimate above.
        const double final = injection ? in.Real("ver. posn/slope", 117) : v[0];
        return {{h[0], h[1]}, {v[0], v[1]}, final};
    });
}

}  // namespace kesta::ui
