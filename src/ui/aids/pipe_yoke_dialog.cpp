/*
 * Runs one dialog over a lattice unit and its eddy-current entry, with a computation for the
 * chamber and another for the yoke. Each Compute button reads the fields, puts its results in a
 * local DialogState and sets a flag; a change to an input clears the flags and shown results that
 * depend on it. A set flag therefore means that the fields still hold what the results were
 * computed from. After "Finished", the flags decide which fields and results are copied into the
 * model.
 */
#include "ui/aids/pipe_yoke_dialog.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/aids/eddy_currents.h"
#include "core/model/families.h"
#include "ui/aids/open_dialog_input.h"

namespace kesta::ui {
namespace {

using namespace platform;

// The layout, the handlers and the storing at the end all find a control by these numbers, so they
// must stay distinct, also from the two blocks of statics below.
constexpr int TitleText = 200, HalfGapEdit = 100, FirstWallEdit = 101, SecondWallEdit = 102, WallEdit = 103,
              PipeResistivityEdit = 104, LaminationEdit = 105, EndPlateEdit = 106, YokeResistivityEdit = 107,
              IronPathEdit = 208, PoleWidthEdit = 133, SolidButton = 130, LaminatedButton = 131,
              ComputeChamberButton = 108, ComputeYokeButton = 120, LaminationTau = 118, EndPlateTau = 119;
// Each block takes nine numbers, three for each m: 109 to 117 and 121 to 129. LaminationTau,
// EndPlateTau and ComputeYokeButton sit between them at 118 to 120, and SolidButton follows at
// 130, so neither block has room to grow.
constexpr int ChamberStatics = 109, SolidStatics = 121;

/// The static of time constant [row][m] in a block that starts at `first`: the statics run m by m, row by row within.
int StaticOf(int first, int row, int m)
{
    // For the solid yoke, row 1 of m = 2 is 121 + 6 + 1 = 128. Three rows are reserved for each m
    // even for a quadrupole, which uses two and leaves the third number free.
    return first + 3 * m + row;
}

// The rows stand for odd n in a dipole (1, 3, 5) and even n in a quadrupole (2, 4), while the
// second index is odd in both. Row 1 with m = 2 gives "T 3,5=" for a dipole and "T 4,5=" for a
// quadrupole.
std::string Label(bool dipole, int row, int m)
{
    const int n = dipole ? 2 * row + 1 : 2 * (row + 1);
    return fmt::format("T {},{}=", n, 2 * m + 1);
}

// Builds one column for each m with its rows beneath, and wraps them as a single control so that
// the result can be the content of a Group. The row limit must match the one in the lambdas that
// later write to these statics.
std::vector<platform::Control> TimeConstantStatics(bool dipole, int first)
{
    std::vector<std::vector<platform::Control>> columns(3);
    for (int m = 0; m < 3; ++m) {
        for (int row = 0; row < (dipole ? 3 : 2); ++row) {
            columns[m].push_back(Static{StaticOf(first, row, m), Label(dipole, row, m), std::string{NotComputed}});
        }
    }
    return {Columns{std::move(columns)}};
}

// Holds the results until the dialog is finished. A result has a meaning only while its flag is
// set; for the yoke, either Solid or the pair Lamination and EndPlate was filled, depending on the
// kind chosen at the time.
struct DialogState {
    bool Dipole = true;
    bool ChamberComputed = false, YokeComputed = false;
    EddyTimeConstants Chamber{}, Solid{};
    double Lamination = 0, EndPlate = 0;
};

}  // namespace

void RunPipeYokeDataDialog(platform::Owner owner, Model& model, int unit, int entryIndex)
{
    Lattice& lattice = model.Lattice;
    EddyCurrentRecord& entry = model.Tables.EddyCurrentTable[entryIndex];
    DialogState state;
    state.Dipole = IsBend(lattice.Kind(unit));
    const bool dipole = state.Dipole;
    // A bend with a vertical angle works on the vertical chamber walls; the other units,
    // quadrupoles included, work on the horizontal ones. The same choice is made again when the
    // walls are stored.
    const bool vertical = dipole && lattice.BendAngleV[unit] != 0;
    const Walls walls = vertical ? lattice.ChamberWallsV[unit] : lattice.ChamberWallsH[unit];
    const double length = lattice.UnitLength[unit];
    // The default path in iron is this multiple of the half gap: 0.05 m gives 2 m for a dipole and
    // 0.5 m for a quadrupole. A half gap of zero leaves the path at zero, and the handler of
    // HalfGapEdit can fill it in later.
    const double pathFactor = dipole ? 40 : 10;
    // Defaults that the entry takes at once.
    if (entry.IronPathLength == 0) entry.IronPathLength = pathFactor * lattice.MagnetGap[unit];
    // The distance between the horizontal walls serves even for a vertical bend: walls at -0.06
    // and 0.06 give a pole width of 0.12 m.
    if (entry.PoleWidth == 0) entry.PoleWidth = lattice.ChamberWallsH[unit].High - lattice.ChamberWallsH[unit].Low;

    // A stored zero counts as not given and shows the fallback, so 7.2e-7 appears as 0.00000072.
    // The fallback exists in the text alone; the entry receives it when that part has been
    // computed and is stored.
    const auto resistivity = [](double value, double fallback) {
        return value == 0 ? AsFixed(fallback, 8) : AsFixed(value, 10);
    };
    const std::string none{NotComputed};
    // The edits are the working copy of the data. The Compute handlers and the final storing read
    // their text back, so a number that is stored has the decimals given here, five for the walls.
    Dialog dialog{
        dipole ? "DIPOLE  EDDY  CURRENT  DATA" : "QUADRUPOLE  EDDY  CURRENT  DATA",
        {Static{TitleText, "", fmt::format("{:4d}_{}", unit, lattice.UnitName[unit].View())},
         Columns{
             {{Group{150,
                     "DATA FROM LATTICE FILE:",
                     {Edit{HalfGapEdit, "Half gap [m]", AsFixed(lattice.MagnetGap[unit], 8), 10},
                      Edit{FirstWallEdit, "Inner/lower wall [m]", AsFixed(walls.Low, 5), 10},
                      Edit{SecondWallEdit, "Outer/upper wall [m]", AsFixed(walls.High, 5), 10}}},
               Group{
                   151,
                   dipole ? "EXTRA PIPE DATA: " : "EXTRA PIPE DATA : ",
                   {Edit{WallEdit, "Wall thickness [m]", AsFixed(entry.PipeWallThickness, 8), 10},
                    Edit{PipeResistivityEdit, "Resistivity [ohm m]", resistivity(entry.PipeResistivity, 7.2e-7), 12}}},
               Button{ComputeChamberButton, "Compute chamber"},
               Group{152, "TIME CONSTANTS FOR CHAMBER, T n,m [s]:", TimeConstantStatics(dipole, ChamberStatics)}},
              {Group{
                   153,
                   "EXTRA YOKE DATA:",
                   {Edit{PoleWidthEdit, "Pole width [m]", AsFixed(entry.PoleWidth, 8), 10},
                    Radio{SolidButton, "Solid", entry.SolidYoke}, Radio{LaminatedButton, "Laminated", !entry.SolidYoke},
                    Edit{LaminationEdit, "Lamination [m]", AsFixed(entry.LaminationThickness, 8), 10},
                    Edit{EndPlateEdit, "End plate [m]", AsFixed(entry.EndPlateThickness, 8), 10},
                    Edit{YokeResistivityEdit, "Resist. [ohm m]", resistivity(entry.YokeResistivity, 1e-7), 12},
                    Edit{IronPathEdit, "Path in iron [m]", AsFixed(entry.IronPathLength, 8), 10}}},
               Button{ComputeYokeButton, "Compute yoke "},
               Group{154,
                     "TIME CONSTANTS FOR LAMINATED YOKE [s]:",
                     {Static{LaminationTau, "T 1,1 lamination=", none}, Static{EndPlateTau, "T 1,1 endplate=", none}}},
               Group{155, "TIME CONSTANTS FOR SOLID YOKE [s]:", TimeConstantStatics(dipole, SolidStatics)}}}},
         Note{"RESISTIVITIES (20 deg. C)  [ohm m] :  Carbon steel 10E-8,  Stainless steel 72E-8,  Inconnel X 122E-8,  "
              "Ti 4.4E-8,  Cu 1.7E-8,  Al 2.8E-8"},
         Note{"See the help topics \"Eddy currents\" and \"How to calculate eddy currents\"."}},
        {Button{platform::IdOk, "Finished", true}, platform::CancelButton}};

    // A null pointer puts the NotComputed marker in the statics. The row limit follows `dipole`,
    // because a quadrupole's dialog has no static for row 2.
    const auto chamberStatics = [dipole](Dialog& d, const EddyTimeConstants* tau) {
        for (int row = 0; row < (dipole ? 3 : 2); ++row) {
            for (int m = 0; m < 3; ++m) {
                d.SetText(StaticOf(ChamberStatics, row, m),
                          tau ? FittedNumber((*tau)[row][m], 10, 7) : std::string{NotComputed});
            }
        }
    };
    // Writes the statics of both kinds of yoke, although a computation fills just one kind. The
    // other kind's statics get whatever DialogState holds, which does not show, since showYokeKind
    // keeps them hidden.
    const auto yokeStatics = [dipole](Dialog& d, const DialogState* s) {
        for (int row = 0; row < (dipole ? 3 : 2); ++row) {
            for (int m = 0; m < 3; ++m) {
                d.SetText(StaticOf(SolidStatics, row, m),
                          s ? FittedNumber(s->Solid[row][m], 10, 7) : std::string{NotComputed});
            }
        }
        d.SetText(LaminationTau, s ? FittedNumber(s->Lamination, 10, 7) : std::string{NotComputed});
        d.SetText(EndPlateTau, s ? FittedNumber(s->EndPlate, 10, 7) : std::string{NotComputed});
    };
    // Exchanges the solid yoke's statics for the plate fields and their two results. Pole width,
    // iron path and resistivity serve both kinds and stay in view.
    const auto showYokeKind = [dipole](Dialog& d, bool solid) {
        for (int row = 0; row < (dipole ? 3 : 2); ++row) {
            for (int m = 0; m < 3; ++m) d.Show(StaticOf(SolidStatics, row, m), solid);
        }
        for (const int id : {LaminationEdit, EndPlateEdit, LaminationTau, EndPlateTau}) d.Show(id, !solid);
    };
    // With a solid yoke the two plate fields hold the marker and no number. When "Laminated" is
    // chosen, yokeKind recognises the marker and replaces it with the entry's thicknesses.
    if (entry.SolidYoke) {
        dialog.SetText(LaminationEdit, NotComputed);
        dialog.SetText(EndPlateEdit, NotComputed);
    }
    showYokeKind(dialog, entry.SolidYoke);

    // `field` is the control that gets the focus after Retry, and `name` is the detail that goes
    // with the message.
    const auto fault = [](MessageCode code, std::string_view name, int field) {
        return InputFault{.Code = static_cast<int>(code), .Detail = std::string{name}, .Field = field};
    };
    // The old results are cleared before the input is read, so that a fault leaves markers and a
    // false flag, not numbers that belong to other input. The handlers hold this function's locals
    // by reference, which works because the dialog runs and ends within the function.
    dialog.OnChange(ComputeChamberButton, [&](Dialog& d) {
        state.ChamberComputed = false;
        chamberStatics(d, nullptr);
        const auto tau = ReadOpenDialog(d, [&](Input& in) {
            // The fields are all read before the first range check, so text that is no number is
            // reported ahead of a value out of range.
            const double h = in.Real(HalfGapEdit, fault(MessageCode::CannotDecipher, "half gap", HalfGapEdit));
            // Both walls share this fault, so the focus goes to the first wall whichever of the
            // two cannot be read.
            const auto wallFault = fault(MessageCode::CannotDecipher, "inner/outer wall", FirstWallEdit);
            const double first = in.Real(FirstWallEdit, wallFault), second = in.Real(SecondWallEdit, wallFault);
            const double rho =
                in.Real(PipeResistivityEdit, fault(MessageCode::CannotDecipher, "resistivity", PipeResistivityEdit));
            const double d = in.Real(WallEdit, fault(MessageCode::CannotDecipher, "thickness", WallEdit));
            in.Require(h > 0, fault(MessageCode::MustBePositive, "Half gap", HalfGapEdit));
            // A wall may have a negative position; what counts is the difference. Walls at -0.04
            // and 0.04 give an aperture of 0.08 m, while equal or exchanged walls are refused.
            in.Require(second - first > 0, fault(MessageCode::MustBePositive, "Chamber aperture", FirstWallEdit));
            // A thickness of zero is accepted for a dipole but refused for a quadrupole.
            if (dipole) {
                in.Require(d >= 0, fault(MessageCode::MustNotBeNegative, "Thickness", WallEdit));
            } else {
                in.Require(d > 0, fault(MessageCode::MustBePositive, "Thickness", WallEdit));
            }
            in.Require(rho > 0, fault(MessageCode::MustBePositive, "Resistivity", PipeResistivityEdit));
            return ChamberTimeConstants(dipole, h, second - first, d, rho, length);
        });
        if (!tau) return;
        state.Chamber = *tau;
        state.ChamberComputed = true;
        chamberStatics(d, tau ? &*tau : nullptr);
    });
    dialog.OnChange(ComputeYokeButton, [&](Dialog& d) {
        state.YokeComputed = false;
        yokeStatics(d, nullptr);
        const bool solid = d.Checked(SolidButton);
        // The lambda writes its results straight into `state`, after the checks, and returns true
        // merely to give ReadOpenDialog a value. Whether the optional holds one tells if the input
        // passed.
        const bool done =
            ReadOpenDialog(d, [&](Input& in) {
                YokeData yoke;
                yoke.HalfGap = in.Real(HalfGapEdit, fault(MessageCode::CannotDecipher, "half gap", HalfGapEdit));
                yoke.Resistivity = in.Real(YokeResistivityEdit,
                                           fault(MessageCode::CannotDecipher, "resistivity", YokeResistivityEdit));
                yoke.IronPath = in.Real(IronPathEdit, fault(MessageCode::CannotDecipher, "iron path", IronPathEdit));
                yoke.PoleWidth =
                    in.Real(PoleWidthEdit, fault(MessageCode::CannotDecipher, "pole width", PoleWidthEdit));
                in.Require(yoke.HalfGap > 0, fault(MessageCode::MustBePositive, "Half gap", HalfGapEdit));
                in.Require(yoke.Resistivity > 0,
                           fault(MessageCode::MustBePositive, "Resistivity", YokeResistivityEdit));
                in.Require(yoke.IronPath > 0, fault(MessageCode::MustBePositive, "Iron path", IronPathEdit));
                in.Require(yoke.PoleWidth > 0, fault(MessageCode::MustBePositive, "Pole width", PoleWidthEdit));
                // A solid yoke returns before the plate fields are read, since these can hold the
                // NotComputed marker, which is no number.
                if (solid) {
                    state.Solid = SolidYokeTimeConstants(dipole, yoke, length);
                    return true;
                }
                const auto thickness = fault(MessageCode::CannotDecipher, "thickness", LaminationEdit);
                const double lamination = in.Real(LaminationEdit, thickness), plate = in.Real(EndPlateEdit, thickness);
                in.Require(lamination >= 0 && plate >= 0,
                           fault(MessageCode::MustNotBeNegative, "Thickness", LaminationEdit));
                // Two end plates and at least one lamination must take less than the unit's
                // length: plates of 0.02 m with a lamination of 0.001 m need more than 0.041 m.
                in.Require(2 * plate + lamination < length,
                           {.Code = static_cast<int>(MessageCode::PlatesTooThick), .Field = EndPlateEdit});
                std::tie(state.Lamination, state.EndPlate) =
                    LaminatedYokeTimeConstants(dipole, yoke, lamination, plate);
                return true;
            }).has_value();
        if (!done) return;
        state.YokeComputed = true;
        yokeStatics(d, &state);
    });
    // Serves both radio buttons. A thickness is taken from the entry only where the marker still
    // stands, so numbers typed earlier survive a change to solid and back.
    const auto yokeKind = [&](Dialog& d, bool solid) {
        showYokeKind(d, solid);
        if (!solid) {
            if (d.Text(LaminationEdit) == NotComputed)
                d.SetNumber(LaminationEdit, AsFixed(entry.LaminationThickness, 8));
            if (d.Text(EndPlateEdit) == NotComputed) d.SetNumber(EndPlateEdit, AsFixed(entry.EndPlateThickness, 8));
        }
        // The yoke's results belong to the kind that they were computed for.
        state.YokeComputed = false;
        yokeStatics(d, nullptr);
    };
    dialog.OnChange(SolidButton, [&](Dialog& d) { yokeKind(d, true); });
    dialog.OnChange(LaminatedButton, [&](Dialog& d) { yokeKind(d, false); });
    // The half gap enters both computations, so both results are dropped. An iron path of zero is
    // filled in from a positive gap; a path that is already there is kept.
    dialog.OnChange(HalfGapEdit, [&](Dialog& d) {
        const auto path = d.Real(IronPathEdit), gap = d.Real(HalfGapEdit);
        if (path && *path == 0 && gap && *gap > 0) d.SetNumber(IronPathEdit, AsFixed(pathFactor * *gap, 8));
        state.ChamberComputed = state.YokeComputed = false;
        chamberStatics(d, nullptr);
        yokeStatics(d, nullptr);
    });
    // These four fields feed the chamber alone, so the yoke's results stay valid.
    for (const int id : {FirstWallEdit, SecondWallEdit, WallEdit, PipeResistivityEdit}) {
        dialog.OnChange(id, [&](Dialog& d) {
            state.ChamberComputed = false;
            chamberStatics(d, nullptr);
        });
    }
    for (const int id : {LaminationEdit, EndPlateEdit}) {
        // `id` is captured by value because the loop variable is gone by the time the handler
        // runs.
        dialog.OnChange(id, [&, id](Dialog& d) {
            if (d.Checked(SolidButton)) {
                d.SetText(id, NotComputed);
                platform::ShowMessage(d, "INFORMATION", "Select laminated yoke first", platform::Icon::Information);
                return;
            }
            state.YokeComputed = false;
            yokeStatics(d, nullptr);
        });
    }
    for (const int id : {YokeResistivityEdit, IronPathEdit, PoleWidthEdit}) {
        dialog.OnChange(id, [&](Dialog& d) {
            state.YokeComputed = false;
            yokeStatics(d, nullptr);
        });
    }

    if (dialog.Run(owner) != platform::IdOk) return;
    // With neither part computed there is nothing to store, and the dialog ends without a
    // confirmation.
    if (!state.ChamberComputed && !state.YokeComputed) return;
    // The computed values themselves are stored, and the fields that they were computed from.
    const auto value = [&dialog](int id) { return dialog.Real(id).value_or(0); };
    // The gap is stored if either part was computed. Changing it clears both flags, so this is the
    // gap that the remaining results were computed with.
    lattice.MagnetGap[unit] = value(HalfGapEdit);
    PropagateToSameNamedUnits(lattice, unit, UnitField::MagnetGap);
    if (state.ChamberComputed) {
        Walls& written = vertical ? lattice.ChamberWallsV[unit] : lattice.ChamberWallsH[unit];
        // The walls go back to the plane they were read from and on to the units of the same name;
        // the pipe's own data go to this entry alone.
        written = {value(FirstWallEdit), value(SecondWallEdit)};
        PropagateToSameNamedUnits(lattice, unit, vertical ? UnitField::LowerWall : UnitField::InnerWall);
        PropagateToSameNamedUnits(lattice, unit, vertical ? UnitField::UpperWall : UnitField::OuterWall);
        entry.PipeWallThickness = value(WallEdit);
        entry.PipeResistivity = value(PipeResistivityEdit);
        entry.PipeTimeConstants = state.Chamber;
    }
    // The flag is written even when it is false: finishing with just the yoke computed marks the
    // chamber data as not valid, although their old numbers remain in the entry. The yoke's flag
    // below works the same way.
    entry.PipeDataValid = state.ChamberComputed;
    if (state.YokeComputed) {
        entry.YokeResistivity = value(YokeResistivityEdit);
        entry.IronPathLength = value(IronPathEdit);
        entry.PoleWidth = value(PoleWidthEdit);
        entry.SolidYoke = dialog.Checked(SolidButton);
        // Only the chosen kind's results are written, and the thicknesses only for a laminated
        // yoke. The other kind's values stay as they were, so SolidYoke must be consulted before
        // either set is used.
        if (entry.SolidYoke) {
            entry.SolidYokeTimeConstants = state.Solid;
        } else {
            entry.LaminationThickness = value(LaminationEdit);
            entry.EndPlateThickness = value(EndPlateEdit);
            entry.LaminationTimeConstant = state.Lamination;
            entry.EndPlateTimeConstant = state.EndPlate;
        }
    }
    entry.YokeDataValid = state.YokeComputed;
    const char* text = state.ChamberComputed && state.YokeComputed
                           ? "New pipe and yoke data checked, calculated and stored."
                       : state.ChamberComputed ? "New pipe data checked, calculated and stored."
                                               : "New yoke data checked, calculated and stored.";
    platform::ShowMessage(owner, "CONFIRMATION", text, platform::Icon::Information);
}

}  // namespace kesta::ui
