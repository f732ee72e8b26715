/*
 * Builds the dialogs in which the user picks one member of a coupling resonance family or the sum
 * over the whole family. The tunes give a preset constant, rounded to an integer. One builder of
 * controls and one reader serve both the difference and the sum family, which differ by their
 * control ids and texts.
 */
#include "ui/modes/studies/resonance_choice.h"

#include <cmath>

#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using namespace platform;

/// The controls of one resonance family: its two modes and its constant.
struct FamilyIds {
    // The initializers below rely on this order: the edit field of the constant, then the two
    // radio buttons.
    int Constant, Single, Summed;
};

constexpr FamilyIds DifferenceIds{101, 103, 104};
constexpr FamilyIds SumIds{102, 107, 108};

/// The nearest integer, halves away from zero.
int Nearest(double tune)
{
    // Tunes of 6.2 and 5.4 differ by 0.8 and preset 1; a difference of -0.5 presets -1.
    return static_cast<int>(std::lround(tune));
}

std::vector<Control> FamilyControls(const FamilyIds& ids, const char* constant, int preset, const char* family,
                                    bool explained)
{
    std::vector<Control> controls{Radio{ids.Single, "'SINGLE' RESONANCE MODE:", true}};
    if (explained) controls.push_back(Note{"The nearest difference coupling resonance driven by skew quadrupoles is:"});
    controls.push_back(Edit{ids.Constant, constant, AsInteger(preset), 6});
    if (explained) {
        controls.push_back(Note{"EDIT CONSTANT if you wish to evaluate a different member of this resonance family."});
    }
    controls.push_back(Radio{ids.Summed, "'SUMMED' RESONANCE MODE:"});
    controls.push_back(
        Note{std::string{"In this mode, all azimuthal harmonics, p, for the "} + family + " family are summed."});
    return controls;
}

ResonanceChoice ReadFamily(Input& in, const FamilyIds& ids, int preset)
{
    // In summed mode the edit field is not read, so the preset is returned even if another
    // constant was typed.
    if (in.Checked(ids.Summed)) return {preset, true};
    return {in.Integer("resonance #", ids.Constant), false};
}

}  // namespace

std::optional<ResonanceChoice> AskDiffResonance(Owner owner, double tuneX, double tuneZ)
{
    const int preset = Nearest(tuneX - tuneZ);
    Dialog dialog{"2ND ORDER DIFF. COUPLING RESONANCE",
                  {Group{105, "CHOOSE SINGLE OR MULTIPLE RESONANCE MODE:",
                         FamilyControls(DifferenceIds, "Qx - Qz =", preset, "difference", true)}}};
    return AskUntilValid(owner, dialog, [&](Input& in) { return ReadFamily(in, DifferenceIds, preset); });
}

std::optional<ResonancePair> AskSumDiffResonances(Owner owner, double tuneX, double tuneZ)
{
    const int difference = Nearest(tuneX - tuneZ);
    const int sum = Nearest(tuneX + tuneZ);
    Dialog dialog{"2ND ORDER SUM AND DIFF. COUPLING RESONANCES",
                  {Columns{{{Group{105, "DIFFERENCE RESONANCE",
                                   FamilyControls(DifferenceIds, "Qx - Qz =", difference, "difference", false)}},
                            {Group{106, "SUM RESONANCE", FamilyControls(SumIds, "Qx +Qz =", sum, "sum", false)}}}}}};
    // Braced initializers are evaluated from left to right, so the difference family is read
    // before the sum family.
    return AskUntilValid(owner, dialog, [&](Input& in) {
        return ResonancePair{ReadFamily(in, DifferenceIds, difference), ReadFamily(in, SumIds, sum)};
    });
}

}  // namespace kesta::ui
