// The trajectory and envelope tables: their lines through several turns, the turn columns and the envelope's centre.
#include "ui/tables/track_tables.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "core/model/beam_sizes.h"
#include "core/optics/orbit_point.h"
#include "ui/tables/cell_text.h"
#include "ui/tables/table_models.h"

namespace kesta::ui {
namespace {

// The trajectory, envelope and orbit tests share one path: take the model from test::TableModel,
// set the state under test, have a Describe function build a TableKind, then read cells by line
// and column. Number gives raw values, CellText the formatted text and PaintedCellText what is
// painted, which can be blank where CellText is not. The model is set before the table is
// described, as members such as LastLine and Title belong to the description returned. Columns
// without a constant here are given as plain numbers.
constexpr int TrajectoryTurnColumn = 8, EnvelopeBetaX = 5, EnvelopeCentreX = 9, EnvelopeBetaZ = 14,
              EnvelopeCentreZ = 18;

// PlaceOf turns the table line into the place that the column reads. std::get throws if the cell
// holds anything but a double, so a text column fails the test instead of passing as a number.
double Number(const TableKind& table, int line, int column)
{
    return std::get<double>(table.ColumnAt(column)->Value(table.PlaceOf(line)));
}

TEST(TurnText, IsTheNumberInSixCharactersBetweenTheWordAndTwoBlanks)
{
    EXPECT_EQ(TurnText(3), "    Turn      3  ");
    // Four blanks, "Turn" and one blank make 9 characters, the number field 6 and the end 2: 17.
    // Six digits just fill the field, so the width stays the same.
    EXPECT_EQ(TurnText(123456).size(), 17u);
}

TEST(TrajectoryTable, RunsThroughTheTurnsWithTheUnitsOfEachAndTheTrackOfEachLine)
{
    Model model = test::TableModel();
    const int n = model.Lattice.UnitCount;
    ASSERT_GE(n, 2);
    model.State.ModeName = Mode::Ring;
    model.Survey.IsCircularMachine = true;
    model.Orbit.MultiTurnDisplay = true;
    model.Orbit.DisplayTurnCount = 3;
    model.Orbit.DisplayFirstTurn = 5;
    // The orbit is indexed by the running line, not by the unit, and each slot gets its own value.
    // Line n + 1 must therefore give 0.01 * (n + 1), while its length comes from unit 1.
    for (int k = 1; k <= 3 * n; ++k) model.Orbit.OrbitX[k] = {0.01 * k, 0};
    const TableKind table = DescribeTrajectory(model);
    EXPECT_EQ(table.LastLine, 3 * n);
    EXPECT_TRUE(table.EndRows.empty());
    EXPECT_EQ(PaintedCellText(table, 3 * n + 1, FirstValueColumn, false), "");
    // The first unit of the second turn.
    const int line = n + 1;
    EXPECT_EQ(table.PlaceOf(line).Slot, 1);
    EXPECT_EQ(CellText(model, table, line, TrajectoryTurnColumn), "    Turn      6  ");
    EXPECT_EQ(CellText(model, table, 3 * n, TrajectoryTurnColumn), "    Turn      7  ");
    EXPECT_DOUBLE_EQ(Number(table, line, FirstValueColumn), model.Lattice.UnitLength[1]);
    EXPECT_DOUBLE_EQ(Number(table, line, 6), 0.01 * line);
    EXPECT_EQ(table.Columns.size(), 21u);
    // Every line opens the matrix of its own unit.
    EXPECT_EQ(table.Detail, LineDetail::UnitMatrix);
    EXPECT_GE(table.LastDetailLine, 3 * n);
}

// A lost track ends at the loss, with the unit and turn where it was lost in view, and no blank lines behind it.
TEST(TrajectoryTable, OfALostParticleEndsAtTheLossWithItsUnitAndTurn)
{
    Model model = test::TableModel();
    const int n = model.Lattice.UnitCount;
    model.State.ModeName = Mode::Ring;
    model.Survey.IsCircularMachine = true;
    model.Orbit.MultiTurnDisplay = true;
    model.Orbit.DisplayTurnCount = 3;
    model.Orbit.DisplayFirstTurn = 1;
    const int loss = n + 2;  // behind unit 1 of turn 2
    model.Orbit.OrbitX[loss] = {-0.3, 0};
    model.Orbit.TrackLossSlot = loss;
    model.Orbit.TrackLossTurn = 2;
    const TableKind table = DescribeTrajectory(model);
    // Three turns would give 3 * n lines; the loss cuts them at n + 2.
    EXPECT_EQ(table.LastLine, loss);
    EXPECT_EQ(CellText(model, table, loss, 2), "   Lost     ");
    EXPECT_DOUBLE_EQ(Number(table, loss, 6), -0.3);
    EXPECT_EQ(PaintedCellText(table, loss + 1, FirstValueColumn, false), "");
    // Slot n + 1 is the start of turn 2 and n + 2 the point behind its first unit, so the title
    // has to name unit 1, not 2.
    const std::string unit = fmt::format("unit 1 ({}), turn 2", Trim(model.Lattice.UnitName[1].View()));
    EXPECT_NE(table.Title.find(unit), std::string::npos) << table.Title;
}

TEST(TrajectoryTable, OutsideAClosedRingHasNoTurns)
{
    Model model = test::TableModel();
    model.State.ModeName = Mode::Line;
    const TableKind table = DescribeTrajectory(model);
    // Without turns there is one line for each unit and one more for the exit.
    EXPECT_EQ(table.LastLine, model.Lattice.UnitCount + 1);
    EXPECT_EQ(PaintedCellText(table, 1, TrajectoryTurnColumn, true), "");
    model.State.ModeName = Mode::Ring;
    model.Survey.IsCircularMachine = true;
    // The table is described afresh, since the one above was made in line mode.
    EXPECT_EQ(CellText(model, DescribeTrajectory(model), 1, TrajectoryTurnColumn), "    Turn      1  ");
}

TEST(TrajectoryTable, ShowsTheTrackInTheHallNotTheEnvelope)
{
    Model model = test::TableModel();
    const TableKind table = DescribeTrajectory(model);
    for (const int line : {1, 3}) {
        // The expected values come from the program's own calculation, so this checks which
        // quantity the columns show, not the geometry itself.
        const OrbitPoint point = ComputeOrbitPointInSpace(model, Study::Ring, line);
        EXPECT_DOUBLE_EQ(Number(table, line, 19), point.Position.X);
        EXPECT_DOUBLE_EQ(Number(table, line, 22), point.HorizontalAngle);
    }
}

struct CentreCase {
    bool OnTrack;
    bool OnMomentum;
    double Expected;
};

// GoogleTest needs a distinct name of letters, digits or underscores for each case; the two flags
// together give one.
std::string CentreName(const CentreCase& c)
{
    return std::string{c.OnTrack ? "OnTrack" : "OffTrack"} + (c.OnMomentum ? "OnMomentum" : "OffMomentum");
}

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the bytes of
// the struct.
void PrintTo(const CentreCase& c, std::ostream* os)
{
    *os << CentreName(c);
}

class EnvelopeCentreCase : public testing::TestWithParam<CentreCase> {};

// With a track at 0.003 and a dispersion orbit of 2 * 0.001 = 0.002, the cases expect the sum, the
// track alone and the dispersion orbit alone. OnMomentum is thus the flag that adds the dispersion
// part.
INSTANTIATE_TEST_SUITE_P(Envelopes, EnvelopeCentreCase,
                         testing::Values(CentreCase{true, true, 0.005}, CentreCase{true, false, 0.003},
                                         CentreCase{false, true, 0.002}),
                         [](const auto& info) { return CentreName(info.param); });

TEST_P(EnvelopeCentreCase, FollowsTheTrackAndTheDispersionOrbitAsTheEnvelopeWasMade)
{
    Model model = test::TableModel();
    model.Beam.MomentumDeviation = 0.001;
    model.Twiss.Dx[2] = 2;
    model.Orbit.OrbitX[2] = {0.003, 0};
    model.Orbit.EnvelopeOnTrack = GetParam().OnTrack;
    model.Orbit.OrbitOnMomentum = GetParam().OnMomentum;
    const TableKind table = DescribeEnvelopes(model);
    const double centre = Number(table, 2, EnvelopeCentreX);
    EXPECT_NEAR(centre, GetParam().Expected, 1e-15);
    // The limits lie around the centre by the momentum and betatron half-widths of the unit.
    const double momentum = GetDispersionSize(model, Plane::Horizontal, 2);
    const double betatron = GetScaledBeamHalfSize(model, Plane::Horizontal, 2);
    // Columns 7 to 11 run from the lowest limit to the highest with the centre in the middle,
    // column 9. The inner pair leaves out the betatron part.
    EXPECT_NEAR(Number(table, 2, 7), centre - momentum - betatron, 1e-15);
    EXPECT_NEAR(Number(table, 2, 8), centre - momentum, 1e-15);
    EXPECT_NEAR(Number(table, 2, 10), centre + momentum, 1e-15);
    EXPECT_NEAR(Number(table, 2, 11), centre + momentum + betatron, 1e-15);
}

TEST(EnvelopeTable, AroundTheDispersionOrbitOnMomentumIsCentredOnTheAxis)
{
    Model model = test::TableModel();
    model.Beam.MomentumDeviation = 0;
    model.Orbit.EnvelopeOnTrack = false;
    const TableKind table = DescribeEnvelopes(model);
    // With neither a track nor a momentum deviation both parts of the centre vanish, so zero is
    // compared exactly and the outer limits mirror each other.
    for (int line = 1; line <= table.LastLine; ++line) {
        EXPECT_EQ(Number(table, line, EnvelopeCentreX), 0);
        EXPECT_EQ(Number(table, line, EnvelopeCentreZ), 0);
        EXPECT_DOUBLE_EQ(Number(table, line, 7), -Number(table, line, 11));
    }
}

TEST(EnvelopeTable, InATrackOfSeveralTurnsRepeatsTheWidthsWhileTheCentreFollowsTheTrack)
{
    Model model = test::TableModel();
    const int n = model.Lattice.UnitCount;
    model.Orbit.MultiTurnDisplay = true;
    model.Orbit.DisplayTurnCount = 2;
    model.Orbit.EnvelopeOnTrack = true;
    // This keeps the dispersion part out, so the centre is the track's value alone.
    model.Orbit.OrbitOnMomentum = false;
    model.Orbit.OrbitX[1] = {0.001, 0};
    model.Orbit.OrbitX[n + 1] = {0.004, 0};
    const TableKind table = DescribeEnvelopes(model);
    EXPECT_EQ(table.LastLine, 2 * n);
    EXPECT_DOUBLE_EQ(Number(table, n + 1, EnvelopeCentreX), 0.004);
    // The centres of the two lines differ, 0.004 against 0.001, so the limits do too; only their
    // difference, in which the centre cancels, can be compared.
    EXPECT_NEAR(Number(table, n + 1, 11) - Number(table, n + 1, 7), Number(table, 1, 11) - Number(table, 1, 7), 1e-15);
    EXPECT_DOUBLE_EQ(Number(table, n + 1, 6), Number(table, 1, 6));
}

TEST(EnvelopeTable, UnderCoupledOpticsHidesBeta)
{
    Model model = test::TableModel();
    model.Options.CoupledOpticsOn = true;
    const TableKind table = DescribeEnvelopes(model);
    // A hidden column keeps its number, so the columns behind it do not shift. Heading and painted
    // cell are blank, while CellText still gives the "No Data" filler.
    for (const int column : {EnvelopeBetaX, EnvelopeBetaZ}) {
        EXPECT_EQ(table.ColumnAt(column)->Heading.Top, "");
        EXPECT_EQ(PaintedCellText(table, 1, column, true), "");
        EXPECT_EQ(CellText(model, table, 1, column), "-----No Data-----");
    }
    // The beam half-width stays on show although beta is hidden.
    EXPECT_DOUBLE_EQ(Number(table, 1, 6), GetBeamHalfSize(model, Plane::Horizontal, 1));
}

TEST(OrbitSurveyTable, ShowsTheOrbitAndTheSurveyUpToTheExit)
{
    const Model model = test::TableModel();
    const int exit = model.Lattice.UnitCount + 1;
    // Both tables share these column numbers and run to the slot behind the last unit, where
    // column 17 holds the end mark.
    for (const TableKind& table : {DescribeOffAxisOrbit(model), DescribeDistortedOrbit(model)}) {
        EXPECT_EQ(table.LastLine, exit);
        EXPECT_DOUBLE_EQ(Number(table, exit, 6), model.Orbit.OrbitX[exit].Position);
        EXPECT_DOUBLE_EQ(Number(table, exit, 11), model.Survey.SurveyX[exit].Position);
        EXPECT_DOUBLE_EQ(Number(table, exit, 16), model.Survey.SurveyZ[exit].Angle);
        EXPECT_EQ(CellText(model, table, exit, 17), "-------End-------");
    }
    EXPECT_EQ(DescribeDistortedOrbit(model).Title, "DISTORTED ORBIT");
}

}  // namespace
}  // namespace kesta::ui
