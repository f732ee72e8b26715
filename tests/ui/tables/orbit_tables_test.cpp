// The closed-orbit and betatron-modulation tables, filled by the ring window's closed-orbit command.
#include "ui/tables/orbit_tables.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "base/random.h"
#include "base/text.h"
#include "core/orbits/closed_orbit.h"
#include "core/studies/study_entry.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/modes/studies/entered_study.h"
#include "ui/modes/studies/study_window.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_models.h"

namespace kesta::ui {
namespace {

// Reads the cell through its shown text, so every comparison is limited by the digits printed.
// std::stod throws when the text does not begin with a number, so a cell that shows "-----No
// Data-----" fails the test instead of counting as zero.
double CellNumber(const Model& model, const TableKind& table, int line, int column)
{
    const std::string text = CellText(model, table, line, column);
    return std::stod(std::string{Trim(text)});
}

// Sets kicks, runs the command through the window, and compares each shown orbit with
// ComputeClosedOrbitAtUnit, which works from the same model. The comparison therefore covers both
// the stored result and the way the table lays it out.
TEST(ClosedOrbitTable, TheResumedCommandShowsTheOrbitOfTheFormulaForRandomKicks)
{
    Model model = test::LoadExample("fodo");
    test::ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    const int n = model.Lattice.UnitCount;
    RandomGenerator random{11};
    // Kicks go to units 1, 6, 11 and so on, each plane with a draw of its own. Subtracting 0.5
    // lets both signs occur: a draw of 0.75 gives 2e-4 * 0.25 = 5e-5.
    for (int k = 1; k <= n; k += 5) {
        model.Orbit.KickArray[k] = {2e-4 * (random.Uniform() - 0.5), 2e-4 * (random.Uniform() - 0.5)};
    }
    // Replaces the random kick of unit 1 with known values of opposite sign, so it has to follow
    // the loop. The last two checks compare the kick columns with these constants and would notice
    // exchanged planes.
    model.Orbit.KickArray[1] = {1e-4, -1e-4};
    SetResultValid(model, Result::DipoleKicks);
    // As the kick window's return leaves it: the command skips its dialog and calculates with the kicks in memory.
    SetActionCode(model.State, "CO");
    Session session{.Model = model};
    // Constructing the window is what runs the command, as the checks right after it expect the
    // finished result. The kicks, their validity and the action code must all be set before this
    // line.
    const ShownStudyWindow window{session};

    EXPECT_EQ(model.State.DisplayKind, TableOf(Result::ClosedOrbit));
    EXPECT_TRUE(model.State.ActionCode == "SO");
    EXPECT_TRUE(model.State.ResultValid[Result::ClosedOrbit]);
    const TableKind table = DescribeClosedOrbit(model);
    // The loop below reads lines up to n + 1, so a table of another length ends the test here.
    ASSERT_EQ(table.LastLine, n + 1);
    // The positions and the normalised orbit; the end row shows unit 1's orbit again.
    const int x = test::ColumnHeaded(table, "x-C.O."), z = test::ColumnHeaded(table, "z-C.O.");
    const int normalisedX = test::ColumnHeaded(table, "x-C.O.-norm."),
              normalisedZ = test::ColumnHeaded(table, "z-C.O.-norm.");
    for (int line = 1; line <= n + 1; ++line) {
        SCOPED_TRACE(line);
        // The end row is compared with unit 1, because the orbit closes after one turn. The result
        // is empty when no orbit can be given, hence the assertion before it is dereferenced.
        const auto expected = ComputeClosedOrbitAtUnit(model, line == n + 1 ? 1 : line);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(CellNumber(model, table, line, x), expected->first, 1e-9);
        EXPECT_NEAR(CellNumber(model, table, line, z), expected->second, 1e-9);
        const int unit = line == n + 1 ? 1 : line;
        // The normalised orbit is the position divided by the root of the beta function in the
        // same plane: 0.002 at a beta of 4 gives 0.001. The end row takes the beta of unit 1 as
        // well.
        EXPECT_NEAR(CellNumber(model, table, line, normalisedX), expected->first / std::sqrt(model.Twiss.BetaX[unit]),
                    1e-9);
        EXPECT_NEAR(CellNumber(model, table, line, normalisedZ), expected->second / std::sqrt(model.Twiss.BetaZ[unit]),
                    1e-9);
    }
    EXPECT_NEAR(CellNumber(model, table, 1, test::ColumnHeaded(table, "Kick-x")), 1e-4, 1e-12);
    EXPECT_NEAR(CellNumber(model, table, 1, test::ColumnHeaded(table, "Kick-z")), -1e-4, 1e-12);
}

// Runs the same checks on a ring and on a line, as the heading and the scale of the shift column
// both depend on the mode that was entered.
TEST(BetatronModulationTable, TheShiftIsATuneShiftInAClosedRingAndAPhaseShiftInALine)
{
    struct Case {
        std::string_view Example;
        kesta::Mode Kind;
        const char* Heading;
        // What the stored phase shift is divided by before it is shown: 0.03 appears as about
        // 0.004775 in the ring and as 0.03 in the line.
        double Divisor;
    };
    for (const Case& c : {Case{"fodo", Mode::Ring, "Qx-shift", TwoPi}, Case{"line", Mode::Line, "mux-shift", 1}}) {
        SCOPED_TRACE(c.Example);
        Model model = test::LoadExample(c.Example);
        test::ScriptedDialogs dialogs{model};
        ASSERT_EQ(c.Kind == Mode::Ring ? EnterRingMode(model, dialogs).Outcome : EnterLineMode(model, dialogs).Outcome,
                  StudyOutcome::Entered);
        model.Modulation.PhaseShiftX = 0.03;
        // A marker in the beta column of unit 2, which has to reach the cell unchanged; the exact
        // comparison below checks that.
        model.Modulation.DeltaBetaX[2] = -999;
        const TableKind table = DescribeBetatronModulation(model);
        EXPECT_EQ(table.ColumnAt(9)->Heading.Top, c.Heading);
        EXPECT_EQ(table.ColumnAt(16)->Role, ColumnRole::End);
        EXPECT_NEAR(CellNumber(model, table, 7, 9), 0.03 / c.Divisor, 1e-10);
        EXPECT_EQ(CellNumber(model, table, 2, 7), -999);
        // The marker of a lattice that the errors made unstable is shown as it is, in a ring too.
        model.Modulation.Unstable = true;
        // Divided by two pi, the marker would show as about -159. The table was described before
        // these assignments, so the checks also need its cells to read the model at the time of
        // the call.
        model.Modulation.PhaseShiftX = model.Modulation.PhaseShiftZ = -999;
        EXPECT_EQ(CellNumber(model, table, 7, 9), -999);
        EXPECT_EQ(CellNumber(model, table, 7, 15), -999);
    }
}

}  // namespace
}  // namespace kesta::ui

namespace kesta::ui {
namespace {

// The measured orbit stands at the monitors of its plane alone: a pickup of both planes shows both, a horizontal
// pickup the horizontal orbit, other units and the end row the marks.
TEST(MeasuredOrbitTable, ShowsEachPlaneAtItsMonitors)
{
    Model model = test::ModelOf({{.UnitName = NameText{"M"}, .UnitType = UnitKind::HVPickup},
                                 {.UnitName = NameText{"H"}, .UnitType = UnitKind::HPickup},
                                 test::Quadrupole("Q", 0.5, 1.2)});
    model.Orbit.OrbitX[1].Position = 1e-3;
    model.Orbit.OrbitZ[1].Position = -2e-3;
    model.Orbit.OrbitX[2].Position = 3e-3;
    const TableKind table = DescribeMeasuredOrbit(model);
    EXPECT_EQ(table.DisplayKind, TableOf(Result::MeasuredOrbit));
    const std::string marks{PickupPlaceholder};
    struct Row {
        int Line;
        std::string X, Z;
    };
    const int x = test::ColumnHeaded(table, "x-C.O."), z = test::ColumnHeaded(table, "z-C.O.");
    const int normalisedX = test::ColumnHeaded(table, "x-C.O.-norm."),
              normalisedZ = test::ColumnHeaded(table, "z-C.O.-norm.");
    for (const Row& row : {Row{1, "0.0010000000", "-0.0020000000"}, Row{2, "0.0030000000", marks}, Row{3, marks, marks},
                           Row{4, marks, marks}}) {
        SCOPED_TRACE(row.Line);
        EXPECT_EQ(std::string{Trim(CellText(model, table, row.Line, x))}, row.X);
        EXPECT_EQ(std::string{Trim(CellText(model, table, row.Line, z))}, row.Z);
        // Compares two yes-or-no answers: the normalised cell shows the marks exactly where the
        // position does. Its number is not checked, since this test sets no beta functions. The
        // text is compared untrimmed, so the marks must fill the whole cell.
        EXPECT_EQ(CellText(model, table, row.Line, normalisedX) == marks, row.X == marks);
        EXPECT_EQ(CellText(model, table, row.Line, normalisedZ) == marks, row.Z == marks);
    }
    // The kicks and lengths stand in every line, as in the closed orbit's table.
    const TableKind closed = DescribeClosedOrbit(model);
    EXPECT_EQ(closed.DisplayKind, TableOf(Result::ClosedOrbit));
    for (const char* heading : {"Length", "Kick-x", "Kick-z"}) {
        const int column = test::ColumnHeaded(table, heading);
        // The column number found in the measured table is used for both, so the two tables must
        // keep these columns in the same places.
        EXPECT_EQ(CellText(model, table, 3, column), CellText(model, closed, 3, column));
    }
    // The same quadrupole line that shows marks in the measured table shows a plain zero here,
    // because the closed orbit has a value at every unit.
    EXPECT_EQ(Trim(CellText(model, closed, 3, x)), "0.0000000000");
}

}  // namespace
}  // namespace kesta::ui
