/*
 * Checks where the survey places the units in space and what it concludes about the shape of the
 * machine. Most tests lay out a short list of units through Surveyed and compare slots with
 * positions worked out by hand or with another layout that must end in the same place. The later
 * ones build on such a survey: they check chord, sagitta and radius of bends, and the points where
 * an orbit crosses the slanted faces of magnets.
 */
#include "core/optics/survey.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/model/points.h"
#include "core/optics/bend_geometry.h"
#include "core/optics/orbit_point.h"
#include "support/lattices.h"

namespace kesta {
namespace {

using test::Drift;
using test::Repeat;
using test::SectorBend;

Unit VerticalBend(double length, double angle)
{
    return {.UnitType = "SBEND", .UnitLength = length, .BendAngleV = angle};
}

Model Surveyed(const std::vector<Unit>& units, const SurveyPoint& start = {})
{
    Model model = test::ModelOf(units);
    ComputeSurveyGeometry(model, false, start);
    return model;
}

// Slot k is the entry of unit k, so the end of a lattice of n units is slot n + 1.
Vector3 PlaceOf(const Model& model, int slot)
{
    return FrameAt(GetSurveyPoint(model.Survey, slot)).Origin;
}

void ExpectSame(const Vector3& actual, const Vector3& expected)
{
    EXPECT_LT(Norm(actual - expected), 1e-12) << actual.X << ", " << actual.Y << ", " << actual.Z;
}

TEST(Survey, UnitsTurnInTheirOwnSenses)
{
    const auto dipole = [](int order) {
        return Unit{.UnitType = "MPOLE", .MultipoleStrength = Pi / 2, .MultipoleOrder = order};
    };
    // An arc of length π that turns by π/2 has radius 2 and ends at (2, 2); the drift then adds a
    // metre along the new direction. The rectangular bend with two angles follows the horizontal
    // one, the quadrupole ignores its angle, and of the multipoles only orders 1 and -1 turn the
    // axis.
    const std::pair<Unit, Vector3> cases[] = {
        {SectorBend("", Pi, Pi / 2), {2, 3, 0}},
        {SectorBend("", Pi, -Pi / 2), {2, -3, 0}},
        {VerticalBend(Pi, Pi / 2), {2, 0, 3}},
        {{.UnitType = "RBEND", .UnitLength = Pi, .BendAngleH = Pi / 2, .BendAngleV = 1}, {2, 3, 0}},
        {{.UnitType = "QUADR", .UnitLength = 2, .BendAngleH = 1}, {3, 0, 0}},
        {dipole(1), {0, -1, 0}},
        {dipole(-1), {0, 0, 1}},
        {dipole(2), {1, 0, 0}}};
    for (const auto& [unit, end] : cases) ExpectSame(PlaceOf(Surveyed({unit, Drift("", 1)}), 3), end);
}

TEST(Survey, TellsRingsAndPeriodsFromAnyStart)
{
    const Unit drift = Drift("", 1), bend = SectorBend("", 1, Pi / 8);
    // Sixteen bends of π/8 make a full turn and close exactly, so the extra unit alone sets the
    // gap.
    const auto ringAnd = [&](const Unit& extra) {
        std::vector<Unit> units = Repeat({bend, drift}, 16);
        units.push_back(extra);
        return units;
    };
    // A ring may stay open by 0.9 mm but not by 1.5 mm. For an arc the number of periods is a full
    // turn over its angle, 2π / (π/2) = 4, and 0 where that is no whole number, where the height
    // changes or where nothing bends in total.
    const struct {
        const char* Name;
        std::vector<Unit> Units;
        bool Circular;
        int Periods;
    } cases[] = {{"ring, 0.9 mm open", ringAnd(Drift("", 0.0009)), true, 0},
                 {"ring, 1.5 mm open", ringAnd(Drift("", 0.0015)), false, 0},
                 {"quadrant", Repeat({drift, bend}, 4), false, 4},
                 {"half", Repeat({drift, bend}, 8), false, 2},
                 {"no divisor", {SectorBend("", 1, TwoPi / 4.01)}, false, 0},
                 {"spiral", {VerticalBend(1, 0.1), VerticalBend(1, -0.1), bend}, false, 0},
                 {"straight", {drift}, false, 0},
                 {"dog-leg", {SectorBend("", 1, 0.1), SectorBend("", 1, 0.2), SectorBend("", 1, -0.3)}, false, 0}};
    // The second start is shifted and tilted, which must not change the verdict.
    for (const SurveyPoint& start : {SurveyPoint{}, SurveyPoint{{5, -14}, {-2, 0.4}, {1, 0.3}}}) {
        for (const auto& [name, units, circular, periods] : cases) {
            const Model model = Surveyed(units, start);
            EXPECT_EQ(model.Survey.IsCircularMachine, circular) << name;
            EXPECT_EQ(model.Survey.PeriodsPerRing, periods) << name;
        }
    }
    // These kinks displace the end by only about a micrometre but turn it by 0.4 mrad, so the
    // direction has to close as well as the position.
    for (const Unit& kink : {SectorBend("", 1e-6, 0.0004), VerticalBend(1e-6, 0.0004)}) {
        EXPECT_FALSE(Surveyed(ringAnd(kink)).Survey.IsCircularMachine);
    }
}

TEST(Survey, AnOffAxisLatticeRemainsARing)
{
    Model model = Surveyed(Repeat({SectorBend("", 1, Pi / 2)}, 4));
    // A longer arc of the same angle has a radius larger by 0.1 / (π/2) = 0.2/π, about 64 mm, far
    // beyond the gap a ring is allowed. With the off-axis result marked valid, the second survey
    // keeps the verdict of the first, which is why the closed ring is surveyed before the change.
    model.Lattice.UnitLength[1] = 1.1;
    model.State.ResultValid[Result::OffAxisOrbit] = true;
    ComputeSurveyGeometry(model);
    EXPECT_TRUE(model.Survey.IsCircularMachine);
    EXPECT_NEAR(model.Survey.SurveyClosure.X, 0.2 / Pi, 1e-12);
    EXPECT_DOUBLE_EQ(model.Lattice.TotalLength(), 4.1);
}

TEST(Survey, ARotationPlaneTiltsAllThatFollows)
{
    // Tilting before or after the straight drift has to give the same end, since a drift has no
    // bending plane. Only the slot where the tilt begins differs, as the loop over the slots
    // checks.
    for (const int unit : {1, 2}) {
        Model model = test::ModelOf({Drift("", 1), SectorBend("", 2, 1)});
        model.Tables.RotationPlaneTable[1] = {.UnitIndex = unit, .TiltAngle = Pi / 2};
        model.Options.RotationPlanesOn = true;
        ComputeSurveyGeometry(model);
        ExpectSame(PlaceOf(model, 3), PlaceOf(Surveyed({Drift("", 1), VerticalBend(2, 1)}), 3));
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(model.Survey.SurveyY[k].Angle, k < unit ? 0 : Pi / 2, 1e-14);
    }
}

TEST(Survey, OverrideModeLevelsTheFrameAfterEachUnit)
{
    // A quarter turn on a slope ends level but tilted, so that the next one leads down again.
    Model model = Surveyed({VerticalBend(1, 0.3), SectorBend("", 1, Pi / 2), SectorBend("", 1, Pi / 2)});
    EXPECT_NEAR(model.Survey.SurveyY[3].Angle, -0.3, 1e-14);
    EXPECT_NEAR(model.Survey.SurveyZ[4].Angle, -0.3, 1e-14);
    model.Options.GeometryOverrideMode = true;
    ComputeSurveyGeometry(model);
    EXPECT_EQ(model.Survey.SurveyY[3].Angle, 0);
    EXPECT_NEAR(model.Survey.SurveyZ[4].Angle, 0, 1e-14);
}

TEST(BendGeometry, MatchesTheSurveyedArc)
{
    for (const Plane plane : BothPlanes) {
        const auto arc = [&](double part) {
            return plane == Plane::Horizontal ? SectorBend("", 3 * part, -0.8 * part)
                                              : VerticalBend(3 * part, -0.8 * part);
        };
        const Model whole =
            Surveyed({arc(1), {.UnitType = "QUADR", .UnitLength = 2, .BendAngleH = 1, .BendAngleV = 1}});
        // Half the length with half the angle keeps the radius, so the end of the half arc is the
        // middle of the whole one. The survey starts at the origin, so the end point is also the
        // chord.
        const Vector3 end = PlaceOf(whole, 2), middle = PlaceOf(Surveyed({arc(0.5)}), 2);
        EXPECT_NEAR(BendChordLength(whole.Lattice, 1), Norm(end), 1e-14);
        // The sagitta is the distance between the middle of the arc and the middle of the chord,
        // with the sign of the bend, which is negative here.
        EXPECT_NEAR(BendSagitta(whole.Lattice, 1, plane), -Norm(middle - 0.5 * end), 1e-14);
        EXPECT_DOUBLE_EQ(BendRadius(whole.Lattice, 1, plane), -3.75);
        // A quadrupole counts as straight even with bend angles entered: no radius, and a chord
        // equal to its length.
        EXPECT_EQ(BendRadius(whole.Lattice, 2, plane), 0);
        EXPECT_EQ(BendChordLength(whole.Lattice, 2), 2);
    }
}

TEST(OrbitPoint, ThePoleFacesOfARectangularMagnetAreParallelWhicheverWayItBends)
{
    // The edge angle of 0.3 is half the bend angle of 0.6, which makes the faces parallel. It
    // keeps its sign when the bend changes direction, so its sense has to follow the bend.
    for (const auto& [h, v] : {std::pair{0.6, 0.0}, {-0.6, 0.0}, {0.0, 0.6}, {0.0, -0.6}}) {
        const Unit bend{.UnitType = "RBEND",
                        .UnitLength = 2,
                        .BendAngleH = h,
                        .BendAngleV = v,
                        .EdgeAngle1 = 0.3,
                        .EdgeAngle2 = 0.3};
        Model model = Surveyed({Drift("", 1), Drift("marker", 0), bend, Drift("", 1)}, {{1, 2}, {3, 0.5}, {4, -0.2}});
        model.Orbit.OrbitX.Fill({0.01, 0});
        model.Orbit.OrbitZ.Fill({-0.02, 0});
        const Vector3 entry = ComputeOrbitPointInSpace(model, Study::Line, 3).Position;
        // With parallel faces and the same offset at both, the crossing points are as far apart,
        // and in the same direction, as the points on the axis.
        ExpectSame(ComputeOrbitPointInSpace(model, Study::Line, 4).Position - entry,
                   PlaceOf(model, 4) - PlaceOf(model, 3));
        // The marker has no length, so its entry is the same place in space and must use the face
        // of the magnet behind it.
        ExpectSame(ComputeOrbitPointInSpace(model, Study::Line, 2).Position, entry);
    }
}

TEST(OrbitPoint, LaterTurnsAndTheStartOfARingUseTheFaceThatStandsThere)
{
    Unit bend = SectorBend("", 1, Pi);
    // A face at 45° shifts the crossing point along the axis by as much as the orbit lies beside
    // it, here 10 mm.
    bend.EdgeAngle2 = Pi / 4;
    Model model = Surveyed(Repeat({Drift("", 1), bend}, 2));
    model.Orbit.OrbitX[5] = {0.01, 0.75};
    model.Orbit.OrbitZ[5] = {0.02, 1.25};

    const OrbitPoint point = ComputeOrbitPointInSpace(model, Study::Ring, 5, 4);
    ExpectSame(point.Position, {-0.01, -0.01, 0.02});
    // The slopes 0.75 and 1.25 give the direction (1, -0.75, 1.25), because a positive horizontal
    // offset points to negative Y. Its level part has length 1.25, equal to the rise, hence the
    // elevation of 45°.
    ExpectSame(point.Direction, std::sqrt(0.5) * Vector3{0.8, -0.6, 1});
    EXPECT_DOUBLE_EQ(point.HorizontalAngle, TwoPi - std::atan(0.75));
    EXPECT_DOUBLE_EQ(point.Elevation, Pi / 4);
    // As a line, the same place gets no shift along the axis.
    ExpectSame(ComputeOrbitPointInSpace(model, Study::Line, 5, 4).Position, {0, -0.01, 0.02});
}

}  // namespace
}  // namespace kesta
