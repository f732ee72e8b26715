/*
 * Runs the dialog that computes the equilibrium pressures and conductances of a pumped pipe.
 * Pressing Compute reads the eight inputs, rejects those that are not positive, hands the rest to
 * ComputeVacuum and writes five results into the output group. A change to an input sets the
 * results back to their uncomputed text, so figures on show belong to the inputs beside them. The
 * dialog itself holds the state between presses.
 */
#include "ui/aids/vacuum_dialog.h"

#include "base/number_text.h"
#include "core/aids/vacuum_design.h"
#include "ui/aids/open_dialog_input.h"

namespace kesta::ui {
namespace {

using namespace platform;

// The numbers tie the controls to the reading, the clearing and the focus on an error, so each
// must be unique in the dialog, including the group numbers 100, 120 and 121.
constexpr int SeparationEdit = 101, SpeedEdit = 102, MajorEdit = 103, MinorEdit = 104, AreaEdit = 105,
              OutgassingEdit = 106, TemperatureEdit = 107, WeightEdit = 108, ComputeButton = 110;
// The same five numbers stand as literals in MakeDialog and in the Compute handler; renumbering
// has to change all three places. A new output line must be added here as well, or it would keep
// an outdated figure after an edit.
constexpr int Results[] = {111, 112, 113, 114, 115};

// Inputs start empty and outputs start with the NotComputed text, the same state that the clearing
// restores. The units in the labels are the ones in which the values go to ComputeVacuum, since
// nothing converts them on the way.
Dialog MakeDialog()
{
    const std::string none{NotComputed};
    return Dialog{
        "VACUUM DESIGN",
        {Note{"Equilibrium pressure calculation for an infinite regular array of uniformly-spaced vacuum pumps "
              "connected to a vacuum pipe of circular or elliptical cross-section"},
         Columns{{{Group{100,
                         "INPUT:",
                         {Edit{SeparationEdit, "Pump separation [m]=", "", 9, 8},
                          Edit{SpeedEdit, "Pump speed [l/s]=", "", 9, 8},
                          Edit{MajorEdit, "Major half-width of pipe [m]=", "", 9, 8},
                          Edit{MinorEdit, "Minor half-width of pipe [m]=", "", 9, 8},
                          Edit{AreaEdit, "Specific surface area 'seen' by vacuum [cm2/m]=", "", 9, 8},
                          Edit{OutgassingEdit, "Specific out-gassing rate (enter as #.#E-##) [Torr l /s /cm2]=", "", 11,
                               10},
                          Edit{TemperatureEdit, "Absolute temperature [K]=", "", 9, 8},
                          Edit{WeightEdit, "Molecular weight of residual gas =", "", 9, 8}}},
                   Button{.Id = ComputeButton, .Text = "Compute", .Default = true}},
                  {Group{120,
                         "OUTPUT:",
                         {Static{111, "Maximum pressure [Torr]=", none}, Static{112, "Average pressure [Torr]=", none},
                          Static{113, "Minimum pressure [Torr]=", none},
                          Static{114, "Conductance of pipe (over sep. lgth) [l/s]=", none},
                          Static{115, "Specific conductance of pipe [l m/s]=", none}}}}}},
         Group{121,
               "NOTES:",
               {Note{"Specific surface area 'seen' by vacuum should be increased to account for shields, screens, "
                     "bellows etc."},
                Note{"Typical specific out-gassing rates: (enter out-gassing rates in scientific format)"},
                Note{"Stainless steel baked for 24 hour at 300 deg C = 1E-12"},
                Note{"Stainless steel, unbaked after 100 hour pump-down  = 2E-9"},
                Note{"Copper after 10 hour pump-down = 5E-9"}, Note{"Brass after 10 hour pump-down = 2.5E-8"},
                Note{"Teflon and aluminium after 10 hour pump-down = 1E-7"},
                Note{"Araldites B, D, F after 10 hour pump-down = 8E-7, 5E-7 and 4E-7"},
                Note{"Nylon after 10 hour pump-down 4.5E-6"}, Note{" Mol. wt. = 2 (H2); 28 (N2); 32 (O2)."}}}},
        {Button{platform::IdCancel, "Finished", true}}};
}

VacuumInput ReadVacuum(Input& in)
{
    // Each field carries its own message detail and number, so that an unreadable entry can be
    // named and found. The two half-widths share the words "pipe sizes" and differ by the number
    // alone.
    const auto field = [&in](int id, std::string_view name) {
        return in.Real(
            id, {.Code = static_cast<int>(MessageCode::CannotDecipher), .Detail = std::string{name}, .Field = id});
    };
    // All fields are read before the first sign test, so a text that is no number in the last
    // field comes ahead of a zero in the first.
    VacuumInput v;
    v.PumpSeparation = field(SeparationEdit, "separation");
    v.PumpSpeed = field(SpeedEdit, "speed");
    v.PipeMajorHalfWidth = field(MajorEdit, "pipe sizes");
    v.PipeMinorHalfWidth = field(MinorEdit, "pipe sizes");
    v.SpecificArea = field(AreaEdit, "spec. area");
    v.OutgassingRate = field(OutgassingEdit, "out-gas rate");
    v.GasTemperature = field(TemperatureEdit, "temperature");
    v.MolecularWeight = field(WeightEdit, "mol. weight");
    // The first input, in the order of the dialog, that is not above 0 takes the focus.
    const std::pair<double, int> order[] = {{v.PumpSeparation, SeparationEdit},  {v.PumpSpeed, SpeedEdit},
                                            {v.PipeMajorHalfWidth, MajorEdit},   {v.PipeMinorHalfWidth, MinorEdit},
                                            {v.SpecificArea, AreaEdit},          {v.OutgassingRate, OutgassingEdit},
                                            {v.GasTemperature, TemperatureEdit}, {v.MolecularWeight, WeightEdit}};
    for (const auto& [value, id] : order) {
        // Zero is refused along with negative values, and a NaN fails the comparison too.
        in.Require(value > 0,
                   {.Code = static_cast<int>(MessageCode::MustBePositive), .Detail = "Parameters", .Field = id});
    }
    return v;
}

}  // namespace

void RunVacuumDesignDialog(platform::Owner owner)
{
    // The handlers have to be in place before Run, which shows the dialog and works through them.
    Dialog dialog = MakeDialog();
    const auto clear = [](Dialog& d) {
        for (const int id : Results) d.SetText(id, NotComputed);
    };
    // The handlers sit on the inputs alone, so writing results does not clear them again. A new
    // input needs its number in this list.
    for (const int id :
         {SeparationEdit, SpeedEdit, MajorEdit, MinorEdit, AreaEdit, OutgassingEdit, TemperatureEdit, WeightEdit}) {
        dialog.OnChange(id, clear);
    }
    dialog.OnChange(ComputeButton, [](Dialog& d) {
        const auto input = ReadOpenDialog(d, ReadVacuum);
        // With a refused input the outputs are left untouched: an edit since the last computation
        // has already cleared them.
        if (!input) return;
        const VacuumResult r = ComputeVacuum(*input);
        // Pressures can be tiny, and a value such as 2.5E-9 would vanish in fixed decimals; the
        // conductances below are shown with two decimals instead.
        d.SetText(111, Scientific(r.MaximumPressure, 3));
        d.SetText(112, Scientific(r.AveragePressure, 3));
        d.SetText(113, Scientific(r.MinimumPressure, 3));
        d.SetText(114, FittedNumber(r.PipeConductance, 8, 2));
        d.SetText(115, FittedNumber(r.SpecificConductance, 8, 2));
    });
    // Puts the cursor in the first input, so that the values can be typed in the order of the
    // dialog.
    dialog.Focus(SeparationEdit);
    dialog.Run(owner);
}

}  // namespace kesta::ui
