/*
 * Shows the coil design dialog and fills in its results when the user presses Compute. ReadCoil
 * turns the fields into a CoilInput, ComputeCoil works on it, and the handler either writes the
 * results or reports the fault. The chosen material is not read from the radio buttons at that
 * point: their change handlers keep it in a local variable of RunCoilDesignDialog. A change to any
 * input puts the results back to NotComputed, so figures on show belong to the inputs beside them.
 */
#include "ui/aids/coil_dialog.h"

#include "base/number_text.h"
#include "core/aids/coil_design.h"
#include "ui/aids/open_dialog_input.h"

namespace kesta::ui {
namespace {

using namespace platform;

// These ids link the layout, the reading of fields, the focus after a fault and the handlers, so
// each must be unique in the dialog. CurrentEdit is 208 because 108 is taken by the Copper button.
constexpr int HeightEdit = 101, WidthEdit = 102, HoleEdit = 103, RoundingEdit = 104, LengthEdit = 105,
              PressureEdit = 106, TemperatureEdit = 107, CurrentEdit = 208;
constexpr int CopperButton = 108, AluminiumButton = 109, ComputeButton = 110;
// Every edit field belongs here: one left out would keep old results on show after it was changed.
constexpr int InputEdits[] = {HeightEdit, WidthEdit,    HoleEdit,        RoundingEdit,
                              LengthEdit, PressureEdit, TemperatureEdit, CurrentEdit};
// The ids of the Static items in MakeDialog, which ClearResults resets. They do not follow the
// layout: 119, the hot resistance, is shown between 115 and 116.
constexpr int Results[] = {111, 112, 113, 114, 115, 116, 117, 118, 119};

// Builds the layout with empty inputs and uncomputed results. Copper is the preselected radio
// button and must agree with the material that RunCoilDesignDialog starts with, since no change
// handler has run by then. "Finished" carries IdCancel, the same code with which the Compute
// handler ends the dialog when the user does not retry.
Dialog MakeDialog()
{
    return Dialog{
        "COIL  DESIGN",
        {Note{"NOTES:  - Parameters are for a SINGLE water circuit."},
         Note{"-  It is left to the user to combine water circuits in series and/or parallel to get the overall "
              "temperature rise, power consumption, resistance, copper weight etc."},
         Columns{{{Group{100,
                         "INPUT:",
                         {Edit{HeightEdit, "Conductor height [mm]=", "", 9, 8},
                          Edit{WidthEdit, "Conductor width [mm]=", "", 9, 8},
                          Edit{HoleEdit, "Diameter of water hole [mm]=", "", 9, 8},
                          Edit{RoundingEdit, "Radius edge rounding [mm]=", "", 9, 8},
                          Edit{LengthEdit, "Conductor length in a single water circuit [m]=", "", 9, 8},
                          Edit{PressureEdit, "Available water pressure for single circuit [Bar]=", "", 9, 8},
                          Edit{TemperatureEdit, "Input water temp. [deg C]=", "", 9, 8},
                          Edit{CurrentEdit, "Current  [A]=", "", 9, 8}, Note{"Coil material:"},
                          Radio{CopperButton, "Copper", true}, Radio{AluminiumButton, "Aluminium"}}},
                   Button{.Id = ComputeButton, .Text = "Compute", .Default = true}},
                  {Group{120,
                         "OUTPUT FOR SINGLE WATER CIRCUIT:",
                         {Static{111, "Water speed [m/s]=", std::string{NotComputed}},
                          Static{112, "Water flow [l/min]=", std::string{NotComputed}},
                          Static{113, "Laminar/turbulent flow", std::string{NotComputed}},
                          Static{114, "Temperature rise [deg C]=", std::string{NotComputed}},
                          Static{115, "Power dissipation [watt]=", std::string{NotComputed}},
                          Static{119, "Resistance (hot) [ohm]=", std::string{NotComputed}},
                          Static{116, "Current density [A/mm^2]=", std::string{NotComputed}},
                          Static{117, "Conductor mass [Kg]=", std::string{NotComputed}}}},
                   Group{121,
                         "RESPONSE TIME:",
                         {Note{"If the cooling water is cut off, then the temperature will rise at the rate of,"},
                          Static{118, "[deg C/s]", std::string{NotComputed}}}}}}},
         Note{"Typical values for lattice magnets: velocity 3-5 m/s; turbulent flow; current density 3-5 A/mm^2; "
              "pressure 4-8 bar; 10-30 deg C rise."},
         Note{"For septa parameters are more extreme:  Try not to exceed 50A/mm^2, try not to exceed 10m/s water "
              "velocity.  Try to choose a square conductor to facilitate bends in both planes."},
         Note{"For high current densities check the rate of temperature rise if the water stops."}},
        {Button{platform::IdCancel, "Finished", true}}};
}

void ClearResults(Dialog& dialog)
{
    for (const int id : Results) dialog.SetText(id, NotComputed);
}

// Reads all eight fields before it checks any range, so the checks compare values from a complete
// set. `material` comes from the caller and is copied in at the end.
CoilInput ReadCoil(Input& in, const ConductorMaterial& material)
{
    const auto field = [&in](int id, std::string_view name, int focus) {
        return in.Real(
            id, {.Code = static_cast<int>(MessageCode::CannotDecipher), .Detail = std::string{name}, .Field = focus});
    };
    CoilInput coil;
    // Height and width share one name in the message, and so do hole and rounding. A field that
    // cannot be read in either pair sends the focus to the first of the two.
    coil.Height = field(HeightEdit, "height/width", HeightEdit);
    coil.Width = field(WidthEdit, "height/width", HeightEdit);
    coil.HoleDiameter = field(HoleEdit, "hole/rounding", HoleEdit);
    coil.EdgeRadius = field(RoundingEdit, "hole/rounding", HoleEdit);
    coil.Length = field(LengthEdit, "length", LengthEdit);
    coil.Pressure = field(PressureEdit, "pressure", PressureEdit);
    coil.InletTemperature = field(TemperatureEdit, "incoming temperature", TemperatureEdit);
    coil.Current = field(CurrentEdit, "current", CurrentEdit);
    const auto require = [&in](bool holds, MessageCode code, std::string_view name, int focus) {
        in.Require(holds, {.Code = static_cast<int>(code), .Detail = std::string{name}, .Field = focus});
    };
    // One check covers four fields, so its message names them all and the focus goes to the first,
    // whichever of them is at fault.
    require(coil.Height > 0 && coil.Width > 0 && coil.HoleDiameter > 0 && coil.Length > 0, MessageCode::MustBePositive,
            "Height/width/length/hole", HeightEdit);
    // Zero is allowed here, unlike for the other sizes: it stands for a conductor with square
    // edges.
    require(coil.EdgeRadius >= 0, MessageCode::MustNotBeNegative, "Rounding", RoundingEdit);
    require(coil.Pressure > 0, MessageCode::MustBePositive, "Pressure", PressureEdit);
    // Both limits are excluded: 20 passes, 0 and 100 do not. This fault brings its own caption and
    // text in place of a message code.
    in.Require(coil.InletTemperature > 0 && coil.InletTemperature < 100,
               {.Caption = "FAULT",
                .Text = "The input water temperature must lie between 0 and 100 deg C.",
                .Field = TemperatureEdit});
    require(coil.Current > 0, MessageCode::MustBePositive, "Current", CurrentEdit);
    coil.Material = material;
    return coil;
}

}  // namespace

void RunCoilDesignDialog(platform::Owner owner)
{
    // The handlers below hold references to `material`, so they must not run after this function
    // has returned.
    Dialog dialog = MakeDialog();
    // The dialog opens with the copper values, but for a specific heat of 0.1 in place of copper's 0.0919 until a
    // material is chosen; copper's own value is meant.
    ConductorMaterial material = Copper;
    for (const int id : InputEdits) dialog.OnChange(id, ClearResults);
    dialog.OnChange(CopperButton, [&material](Dialog& d) {
        material = Copper;
        ClearResults(d);
    });
    dialog.OnChange(AluminiumButton, [&material](Dialog& d) {
        material = Aluminium;
        ClearResults(d);
    });
    // Leaves the results untouched on every early return. They need no clearing here, because the
    // change that led to a new fault has already reset them.
    dialog.OnChange(ComputeButton, [&material](Dialog& d) {
        const auto coil = ReadOpenDialog(d, [&material](Input& in) { return ReadCoil(in, material); });
        if (!coil) return;
        const CoilOutcome outcome = ComputeCoil(*coil);
        // Both geometry faults are reported alike and differ in text and field: the hole's
        // diameter is to be less than the height and width, the rounding at most half of either.
        // For a conductor of 10 by 8 mm that means a hole under 8 mm and a rounding of up to 4 mm.
        if (outcome.Fault == CoilFault::HoleOutsideConductor || outcome.Fault == CoilFault::RoundingTooLarge) {
            const bool hole = outcome.Fault == CoilFault::HoleOutsideConductor;
            const InputFault fault{
                .Caption = "FAULT",
                .Text = hole ? "The water hole must lie inside the conductor: its diameter must be less than the "
                               "conductor height and width."
                             : "The radius of the edge rounding must not exceed half the conductor height or width.",
                .Field = hole ? HoleEdit : RoundingEdit};
            // A retry keeps the dialog open with the focus on the field to correct; otherwise the
            // whole dialog ends.
            if (RetryAfter(d, fault)) {
                d.Focus(fault.Field);
            } else {
                d.End(platform::IdCancel);
            }
            return;
        }
        // The area depends on several fields, so the fault names none, and a retry goes to the
        // hole.
        if (outcome.Fault == CoilFault::NoConductorArea) {
            if (RetryAfter(d, {.Code = static_cast<int>(MessageCode::MustBePositive), .Detail = "Copper area"})) {
                d.Focus(HoleEdit);
            } else {
                d.End(platform::IdCancel);
            }
            return;
        }
        // No single field is to blame here, so the message has just an OK button, and the dialog
        // stays open with the inputs as they are.
        if (outcome.Fault == CoilFault::ThermalRunaway) {
            platform::ShowMessage(d, "STOP",
                                  "Power dissipation is too high.  Increase in resistance due to temperature "
                                  "dissipates more energy than heat capacity of water times temperature rise.",
                                  platform::Icon::Stop, platform::Buttons::Ok);
            return;
        }
        // Reached only when none of the faults above applies. The numbers here must match the
        // Static ids in MakeDialog; 113 gets a word instead of a figure.
        const CoilResult& r = outcome.Result;
        d.SetText(111, FittedNumber(r.WaterSpeed, 8, 4));
        d.SetText(112, FittedNumber(r.WaterFlow, 8, 4));
        d.SetText(113, r.Turbulent ? "Turbulent" : "Laminar");
        d.SetText(114, FittedNumber(r.TemperatureRise, 8, 4));
        d.SetText(115, FittedNumber(r.Power, 8, 2));
        d.SetText(116, FittedNumber(r.CurrentDensity, 8, 4));
        d.SetText(117, FittedNumber(r.Mass, 8, 4));
        d.SetText(118, FittedNumber(r.HeatingRate, 8, 2));
        d.SetText(119, FittedNumber(r.HotResistance, 8, 5));
    });
    dialog.Focus(HeightEdit);
    dialog.Run(owner);
}

}  // namespace kesta::ui
