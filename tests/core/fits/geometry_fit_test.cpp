/*
 * Drives the geometry fits on small example lattices: a step changes a bend angle or drift lengths
 * until the end of a line, or the closing point of a ring, gets the wanted direction, height or
 * position. Each test computes the survey of its example first, then calls a step and reads the
 * changed lattice and survey back from the same model. Angle is fitted before position, because
 * turning a bend moves the end point. Where a step is refused, the lattice must equal a copy taken
 * before it.
 */
#include "core/fits/geometry_fit.h"

#include <numbers>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "core/optics/survey.h"
#include "support/lattices.h"

namespace kesta {
namespace {

using std::numbers::pi;

int FirstUnitNamed(const Lattice& lattice, std::string_view name)
{
    // Units are numbered from 1. Names are trimmed before the comparison, so padding does not
    // matter, and a missing name throws rather than giving an index that a test would go on to
    // use.
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (Trim(lattice.UnitName[k].View()) == name) return k;
    }
    throw std::runtime_error{"no unit of that name"};
}

Model Surveyed(std::string_view example)
{
    Model model = test::LoadExample(example);
    ComputeSurveyGeometry(model);
    return model;
}

TEST(GeometryFit, TakesTheLineToItsEndPointOneComputeAStage)
{
    Model model = Surveyed("line");
    // A reference, so the checks below see what each step writes into the model.
    const Lattice& lattice = model.Lattice;
    const GeometryTargets target{.X = 46.5, .Y = 25.8, .Z = 2.5, .HorizontalAngle = 0.62, .Elevation = 0};
    const int bend = FirstUnitNamed(lattice, "BH"), height = FirstUnitNamed(lattice, "D220");
    const std::array drifts{FirstUnitNamed(lattice, "D150"), FirstUnitNamed(lattice, "D250")};

    EXPECT_EQ(
        ComputeGeometryStep(model, GeometryStage::HorizontalAngle, bend, 0.01, target.HorizontalAngle, false).Outcome,
        GeometryOutcome::Done);
    // Half of the 0.62 wanted at the end: the named bend does not make the whole turn alone.
    EXPECT_NEAR(lattice.BendAngleH[bend], 0.31, 1e-9);
    ComputeGeometryStep(model, GeometryStage::Height, height, 0.01, target.Z, false);
    EXPECT_NEAR(lattice.UnitLength[height], 3.2407143, 1e-7);
    // X and Y need two lengths solved together, and they come last because a later change of angle
    // would shift the end point again.
    const GeometryStep position = ComputePositionStep(model, drifts, {0.1, 0.1}, {target.X, target.Y}, false);
    EXPECT_EQ(position.Outcome, GeometryOutcome::Done);
    EXPECT_NEAR(lattice.UnitLength[drifts[0]], 1.6374597, 1e-7);
    EXPECT_NEAR(lattice.UnitLength[drifts[1]], 2.1624161, 1e-7);

    const int end = lattice.EndSlot();
    // No survey call stands between the steps and these checks: the steps themselves must leave
    // the survey matching the new lattice.
    const Survey& survey = model.Survey;
    EXPECT_NEAR(survey.SurveyX[end].Position, target.X, 1e-9);
    EXPECT_NEAR(survey.SurveyY[end].Position, target.Y, 1e-9);
    EXPECT_NEAR(survey.SurveyZ[end].Position, target.Z, 1e-9);
    EXPECT_NEAR(survey.SurveyX[end].Angle, target.HorizontalAngle, 1e-9);
    EXPECT_NEAR(survey.SurveyZ[end].Angle, target.Elevation, 1e-9);
    EXPECT_NEAR(position.Residual[0], 0, 1e-9);
    EXPECT_NEAR(position.Residual[1], 0, 1e-9);
}

/// fodo with every MB bending 0.2 rad and one D080 renamed and 0.1 m longer, so that it no longer closes.
Model OpenedRing()
{
    Model model = test::LoadExample("fodo");
    Lattice& lattice = model.Lattice;
    SetFamilyValue(lattice, FirstUnitNamed(lattice, "MB"), UnitField::BendAngleH, 0.2);
    int renamed = 0;
    for (int k = 1; k <= lattice.UnitCount && renamed < 2; ++k) {
        if (Trim(lattice.UnitName[k].View()) != "D080") continue;
        // Two units get names of their own, so each is a family of one and the position fit can
        // change its length without touching the remaining D080 units. Just the first is
        // lengthened.
        lattice.UnitName[k] = NameText{renamed == 0 ? "D080A" : "D080B"};
        if (renamed == 0) lattice.UnitLength[k] += 0.1;
        ++renamed;
    }
    ComputeSurveyGeometry(model);
    return model;
}

TEST(GeometryFit, ClosesARingByItsBendsAndTwoDrifts)
{
    Model model = OpenedRing();
    const Lattice& lattice = model.Lattice;
    const int bend = FirstUnitNamed(lattice, "MB");
    const std::array drifts{FirstUnitNamed(lattice, "D080A"), FirstUnitNamed(lattice, "D080B")};
    const Survey& survey = model.Survey;
    const double startAngle = survey.SurveyX[1].Angle;
    // A closed ring ends in the direction it started with. From a start angle of 0 that is asked
    // for as the full turn 2 pi, not as 0.
    const double angleTarget = startAngle == 0 ? 2 * pi : startAngle;

    const GeometryStep angle =
        ComputeGeometryStep(model, GeometryStage::HorizontalAngle, bend, 0.01, angleTarget, true);
    // With pi/16 closing the ring, 32 bends share the turn; at 0.2 rad they made 6.4 rad, about
    // 0.117 too much.
    EXPECT_NEAR(lattice.BendAngleH[bend], pi / 16, 1e-9);
    // A whole turn is no closing error.
    EXPECT_NEAR(angle.Obtained[0], 0, 1e-9);
    // The target is the ring's own start point, fitted after the angle so that the drifts correct
    // a ring whose direction already closes.
    const GeometryStep position =
        ComputePositionStep(model, drifts, {0.1, 0.1}, {survey.SurveyX[1].Position, survey.SurveyY[1].Position}, true);
    EXPECT_NEAR(lattice.UnitLength[drifts[0]], 0.8, 1e-9);
    EXPECT_NEAR(lattice.UnitLength[drifts[1]], 0.8, 1e-9);
    // Compared as text, so a tiny negative error must also print without a minus sign.
    for (const double error : {position.Obtained[0], position.Obtained[1], position.Desired[0]})
        EXPECT_EQ(Fixed(error, 6), "0.000000");
}

TEST(GeometryFit, RefusesWhatWouldBreakTheLatticeAndLeavesItAsItWas)
{
    Model model = Surveyed("line");
    const Lattice before = model.Lattice;
    const int height = FirstUnitNamed(model.Lattice, "D220");
    // So far down that the drift would need a negative length.
    EXPECT_EQ(ComputeGeometryStep(model, GeometryStage::Height, height, 0.01, -1000, false).Outcome,
              GeometryOutcome::NegativeLength);
    // Exact equality over the whole lattice: a trial change made on the way to the refusal must be
    // taken back without a rounding trace.
    EXPECT_EQ(model.Lattice, before);
    // A drift in the horizontal part of the line does not move the height.
    const int flat = FirstUnitNamed(model.Lattice, "D150");
    EXPECT_EQ(ComputeGeometryStep(model, GeometryStage::Height, flat, 0.01, 5, false).Outcome,
              GeometryOutcome::NoEffect);
    EXPECT_EQ(model.Lattice, before);
}

TEST(GeometryFit, RefusesOneFamilyOfDriftsForBothLengths)
{
    Model model = OpenedRing();
    const Lattice before = model.Lattice;
    const int drift = FirstUnitNamed(model.Lattice, "D080");
    // A second unit of the same family: the pair {drift, other} names two units whose lengths are
    // still one variable, so it must be refused just like {drift, drift}.
    int other = drift + 1;
    while (model.Lattice.UnitName[other] != model.Lattice.UnitName[drift]) ++other;
    const std::array<double, 2> start{model.Survey.SurveyX[1].Position, model.Survey.SurveyY[1].Position};
    for (const std::array units : {std::array{drift, drift}, std::array{drift, other}}) {
        const GeometryStep step = ComputePositionStep(model, units, {0.1, 0.1}, start, true);
        EXPECT_EQ(step.Outcome, GeometryOutcome::SharedFamily);
        EXPECT_EQ(model.Lattice, before);
    }
}

TEST(GeometryFit, SnapshotGivesBackRectangularBendsWithTheirEdges)
{
    Model model = test::LoadExample("rbend");
    ComputeSurveyGeometry(model);
    const Lattice before = model.Lattice;
    const FitSnapshot snapshot = GeometrySnapshot(model.Lattice);
    int bend = 0;
    for (int k = 1; k <= model.Lattice.UnitCount && bend == 0; ++k) {
        // A bend with no vertical angle, so that the horizontal stage can act on it; 0 stands for
        // none found, as units start at 1.
        if (model.Lattice.Kind(k) == UnitKind::RectangularBend && model.Lattice.BendAngleV[k] == 0) bend = k;
    }
    ASSERT_NE(bend, 0);
    const double end = model.Survey.SurveyX[model.Lattice.EndSlot()].Angle;
    // The target lies 0.05 rad beyond the present end angle, which guarantees that the step has
    // something to change.
    ComputeGeometryStep(model, GeometryStage::HorizontalAngle, bend, 0.01, end + 0.05, false);
    // The edge angle follows the bend as half its size, so the step alters more than the bend
    // angle and the snapshot has to give back both.
    EXPECT_DOUBLE_EQ(model.Lattice.EdgeAngle1[bend], 0.5 * std::abs(model.Lattice.BendAngleH[bend]));
    snapshot.Restore(model.Lattice);
    EXPECT_EQ(model.Lattice, before);
}

}  // namespace
}  // namespace kesta
