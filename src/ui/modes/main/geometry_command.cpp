// "Geometry and fitting...": the survey's mode and start values, or a lattice fitted to an end point or closed on
// itself.
#include <numbers>

#include "core/fits/geometry_fit.h"
#include "core/model/points.h"
#include "core/optics/survey.h"
#include "platform/busy_cursor.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/common/input.h"
#include "ui/fits/geometry_fit_dialogs.h"
#include "ui/modes/main/main_window.h"

namespace kesta::ui {
namespace {

using namespace platform;
using std::numbers::pi;

enum GeometryIds {
    Standard = 101,
    Override = 102,
    ModeGroup = 103,
    Calculate = 104,
    Adjust = 105,
    CloseRing = 106,
    CalculationGroup = 107,
};

/// "GEOMETRY": the mode, then what to do; none if cancelled. It always opens on the standard mode.
std::optional<std::pair<bool, int>> AskGeometryChoice(Owner owner)
{
    // Ids are shared by the dialog and the caller: the pair returned holds the override tick
    // first, then the id of the radio chosen under CalculationGroup, which the caller compares
    // with Calculate and CloseRing.
    Dialog dialog{"GEOMETRY",
                  {Group{ModeGroup,
                         "Calculation modes :",
                         {Radio{Standard, "Standard mode", true}, Radio{Override, "Override mode"},
                          Note{"(Limited validity - See Help)"}}},
                   Group{CalculationGroup,
                         "Calculations:",
                         {Radio{Calculate, "Calculate geometry ", true},
                          Radio{Adjust, "Adjust lattice to an end point"}, Radio{CloseRing, "Close a ring"},
                          Note{"(To close correctly lattice must be"}, Note{"be within 180 deg. of one turn)"}}}}};
    if (dialog.Run(owner) != IdOk) return std::nullopt;
    return std::pair{dialog.Checked(Override), dialog.ChosenRadio(CalculationGroup)};
}

/// "COORDINATES FOR SURVEY GEOMETRY": the title and the start values; none if cancelled. A rejected entry shows the
/// stored values again.
std::optional<std::pair<std::string, SurveyPoint>> AskSurveyStart(Owner owner, const Model& model, bool overrideMode)
{
    // The stored values are only read here. Each pass of the loop builds its controls from them
    // again, which is why a rejected entry is lost, the title included.
    const SurveyPoint& start = model.Start.SurveyStartValues;
    for (;;) {
        std::vector<Control> controls{
            Note{overrideMode ? "[ Override mode ]" : "[ Standard mode ]"},
            Edit{201, "Title (69 char. max.) [optional]", std::string{model.Header.LatticeTitle.View()}, 40, 69,
                 platform::Holds::Text},
            Edit{202, "X-coord. at entry to 1st element, [m] =", AsFixed(start.X.Position, 6), 13, 14},
            Edit{203, "Y-coord. at entry to 1st element, [m] =", AsFixed(start.Y.Position, 6), 13, 14},
            Edit{204, "Z-coord. at entry to 1st element, [m] =", AsFixed(start.Z.Position, 6), 13, 14},
            Edit{205, " Horiz. angle of C.O. w.r.t. X-axis, [rad] =", AsFixed(start.X.Angle, 6), 13, 14}};
        // Field 206 exists in standard mode only, so each later read of it must be guarded by the
        // same test; the tilt is taken as 0 otherwise.
        if (overrideMode) {
            controls.push_back(Note{"[Tilt of element around C.O. is constrained to be zero in Override Mode]"});
        } else {
            controls.push_back(Edit{206, "Tilt of element around C.O., [rad] =", AsFixed(start.Y.Angle, 6), 13, 14});
        }
        controls.push_back(Edit{207,
                                overrideMode ? "Elevation angle of C.O. , [rad] =" : "Elevation angle of C.O., [rad] =",
                                AsFixed(start.Z.Angle, 6), 13, 14});
        Dialog dialog{overrideMode ? "COORDINATES  FOR  SURVEY  GEOMETRY" : "COORDINATES FOR SURVEY GEOMETRY",
                      controls};
        if (dialog.Run(owner) != IdOk) return std::nullopt;
        const auto fault = detail::Attempt(
            [&](Input& in) {
                // The positions have no range to keep to and the results are dropped: the reads
                // are for the check alone, and the dereferences after the loop's check rely on
                // them.
                for (const int id : {202, 203, 204}) in.Real("position", id);
                const double angle = in.Real("horiz. angle", 205);
                const double tilt = overrideMode ? 0 : in.Real("tilt", 206);
                const double elevation = in.Real("elevation angle", 207);
                // The heading is not wrapped into range: -0.1 is refused and has to be entered as
                // 6.183185. Both ends count as valid, so 0 and 2*Pi are two different entries for
                // one direction.
                in.Require(angle >= 0 && angle <= 2 * pi,
                           {.Caption = "FAULT", .Text = "The HORIZONTAL ANGLE must be in the range 0 to 2*Pi."});
                in.Require(std::abs(tilt) <= pi,
                           {.Caption = "FAULT", .Text = "The TILT ANGLE must be in the range -Pi to +Pi."});
                in.Require(std::abs(elevation) <= pi / 2,
                           {.Caption = "FAULT", .Text = "The ELEVATION ANGLE must be in the range -Pi/2 to +Pi/2."});
            },
            dialog);
        // Declining to retry counts as a cancel of the whole dialog.
        if (fault) {
            if (!RetryAfter(owner, *fault)) return std::nullopt;
            continue;
        }
        const double tilt = overrideMode ? 0 : *dialog.Real(206);
        // Each axis carries one angle beside its position: X the horizontal angle, Y the tilt, Z
        // the elevation. The ids therefore do not run in order here.
        return std::pair{dialog.Text(201), SurveyPoint{{*dialog.Real(202), *dialog.Real(205)},
                                                       {*dialog.Real(203), tilt},
                                                       {*dialog.Real(204), *dialog.Real(207)}}};
    }
}

// Reads a survey slot as a target for the fit, with the angles found under X and Z as above. The
// tilt, held under Y, has no place among the targets and is left out.
GeometryTargets TargetsOf(const Survey& survey, int slot)
{
    return {.X = survey.SurveyX[slot].Position,
            .Y = survey.SurveyY[slot].Position,
            .Z = survey.SurveyZ[slot].Position,
            .HorizontalAngle = survey.SurveyX[slot].Angle,
            .Elevation = survey.SurveyZ[slot].Angle};
}

}  // namespace

// Takes one of two paths after the mode is chosen. Calculate writes new start values into slot 1
// and finishes at once; the two fits first survey the lattice as it stands, settle the targets,
// and let the fitting dialogs work before finishing. Both paths end in FinishGeometry, which takes
// the start point from slot 1.
void TMainWindow::CMGeometryAndFitting()
{
    Model& m = model();
    if (!m.State.LatticeCheckedOk) {
        ShowLatticeMayHaveErrors(*this);
        return;
    }
    const auto choice = AskGeometryChoice(*this);
    if (!choice) return;
    // Kept so that a cancel in the start values dialog, which already needs the new mode for its
    // fields, can put the old mode back.
    const bool oldOverride = m.Options.GeometryOverrideMode;
    m.Options.GeometryOverrideMode = choice->first;
    Survey& survey = m.Survey;

    if (choice->second == Calculate) {
        const auto start = AskSurveyStart(*this, m, m.Options.GeometryOverrideMode);
        if (!start) {
            m.Options.GeometryOverrideMode = oldOverride;
            return;
        }
        m.Header.LatticeTitle = start->first;
        // Slot 1 must be filled before FinishGeometry, which recomputes the survey and then copies
        // this slot into the stored start values.
        survey.SurveyX[1] = start->second.X;
        survey.SurveyY[1] = start->second.Y;
        survey.SurveyZ[1] = start->second.Z;
        const BusyCursor busy;
        FinishGeometry(false);
        return;
    }

    // The survey from the start values in force, in the mode chosen: the end point is read from it.
    ComputeSurveyGeometry(m, m.Options.GeometryOverrideMode, m.Start.SurveyStartValues);
    const int end = m.Lattice.EndSlot();
    const bool closeRing = choice->second == CloseRing;
    // For a ring the end has to meet the start, so the targets are those of slot 1 unless the end
    // point dialog replaces them.
    GeometryTargets targets = TargetsOf(survey, 1);
    if (!closeRing) {
        const auto entry = RunEndPointDialog(*this, {TargetsOf(survey, 1), TargetsOf(survey, end)});
        if (!entry) return;
        // The dialog gives no tilt, so only the position of Y is replaced and its angle stays as
        // surveyed.
        survey.SurveyX[1] = {entry->Start.X, entry->Start.HorizontalAngle};
        survey.SurveyY[1].Position = entry->Start.Y;
        survey.SurveyZ[1] = {entry->Start.Z, entry->Start.Elevation};
        // The slots after the first still follow the old start; they are brought into line before
        // the fitting begins. The start point is stored straight after, so it is kept even if the
        // strategy box is aborted.
        RecomputeSurvey(m);
        m.Start.SurveyStartUnit = 1;
        m.Start.SurveyStartValues = GetSurveyPoint(survey, 1);
        targets = entry->End;
    } else if (targets.HorizontalAngle == 0) {
        // A start heading of 0 becomes a target of 6.283185, one full turn, since 0 would ask for
        // no turn at all. Another heading, say 1.5, is used unchanged.
        targets.HorizontalAngle = 2 * pi;
    }
    Dialog strategy{
        "STRATEGY",
        {Note{"The geometry fitting routines are presented in the order: "}, Note{"1)  Elevation angle"},
         Note{"2)  Horizontal angle"}, Note{"3)  Height"}, Note{"4)  X-Y position"},
         Note{"At each stage, the user can either: optimise, or jump to the next stage or quit completely."}},
        {Button{IdOk, "Continue", true}, Button{IdCancel, "Abort", true}}};
    if (strategy.Run(*this) != IdOk) return;
    // No outcome is looked at: the user may have skipped stages or quit, and the lattice is
    // treated as changed in each case.
    RunEndPointFitting(*this, m, targets, closeRing);
    const BusyCursor busy;
    FinishGeometry(true);
}

// Common end of both paths: remakes the survey, stamps the lattice, sets the result flags and
// shows the geometry table. `fitted` tells whether the elements themselves may have changed, and
// so whether results built on them are dropped.
void TMainWindow::FinishGeometry(bool fitted)
{
    Model& m = model();
    RecomputeSurvey(m);
    SetLatticeDate(m.Header);
    SetLatticeTime(m.Header);
    if (fitted) {
        // Lengths and angles may have changed: the matrices and the optics must be made again, the eddy-current
        // data stay as they are.
        const bool eddyCurrents = m.State.ResultValid[Result::EddyCurrents];
        SetResultValid(m, Result::Matrices, false);
        m.State.ResultValid[Result::EddyCurrents] = eddyCurrents;
    }
    // Set after the matrices are dropped, so that the clearing cannot take the new geometry with
    // it, and before EnableMainMenu, which reads the flags to open the geometry table and views.
    SetResultValid(m, Result::Geometry);
    EnableMainMenu();
    SetActionCode(m.State, "G");
    m.Start.SurveyStartUnit = 1;
    m.Start.SurveyStartValues = GetSurveyPoint(m.Survey, 1);
    tableView().TopRow = 0;
    CMTableGeometry();
}

}  // namespace kesta::ui
