/*
 * Moves the survey's end towards its target by secant steps. A trial change is set on a unit's
 * whole family, the survey is recomputed, and the response of the end gives the fitted value,
 * which is set and surveyed again. Angles and height have one unknown; the position solves for two
 * drift lengths together. The survey arrays in the model are the shared state, with the start in
 * element 1 and the end in the end slot, so each change of the lattice needs a new survey before
 * the end is read.
 */
#include "core/fits/geometry_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/optics/matrix_algebra.h"
#include "core/optics/survey.h"

namespace kesta {
namespace {

using std::numbers::pi;

constexpr double MaxEdgeAngle = 0.7;  // [rad], of a rectangular bend

int EndSlot(const Model& model)
{
    return model.Lattice.EndSlot();
}

/// The end quantity that a single-parameter stage fits.
double EndValue(const Model& model, GeometryStage stage, int slot)
{
    const Survey& survey = model.Survey;
    switch (stage) {
        case GeometryStage::Elevation: return survey.SurveyZ[slot].Angle;
        case GeometryStage::HorizontalAngle: return survey.SurveyX[slot].Angle;
        case GeometryStage::Height: return survey.SurveyZ[slot].Position;
        // Only X is given for the position; Y is read from `SurveyY` separately.
        case GeometryStage::Position: return survey.SurveyX[slot].Position;
    }
    return 0;
}

/// A difference of horizontal angles across the 0/2π seam, brought back once.
double ReducedOnce(double angle)
{
    // One shift is enough for two angles that both lie in [0, 2π). From 0.1 to 6.2 the difference
    // is 6.1, which becomes about -0.18.
    if (angle >= pi) return angle - 2 * pi;
    if (angle <= -pi) return angle + 2 * pi;
    return angle;
}

int FamilySize(const Lattice& lattice, int unit)
{
    // Units with a blank name form no family, so each counts alone. Otherwise the unit counts
    // itself, and the result is at least 1, which lets callers divide by it.
    if (lattice.UnitName[unit].IsBlank()) return 1;
    int count = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) count += lattice.UnitName[k] == lattice.UnitName[unit];
    return count;
}

/// A vertical bend's trial step kept so that the end's elevation stays within ±π/2.
double LimitedElevationStep(const Model& model, int unit, double step)
{
    if (model.Lattice.UnitName[unit].IsBlank()) return step;
    const int n = FamilySize(model.Lattice, unit);
    const double e0 = EndValue(model, GeometryStage::Elevation, EndSlot(model));
    // The whole family bends, so the elevation changes by n times the step. At e0 = 1.5 there is
    // 0.07 left upwards and 3.07 downwards; a step of 0.1 with n = 1 fits only downwards and
    // becomes -0.1.
    const double total = n * step, up = pi / 2 - e0, down = std::abs(-pi / 2 - e0);
    const bool upOk = std::abs(total) < up, downOk = std::abs(total) < down;
    if (upOk && downOk) return step;
    if (upOk) return std::abs(step);
    if (downOk) return -std::abs(step);
    // When the step fits neither way, the family goes half the distance to the farther limit. At
    // e0 = 1.5 with n = 2 each bend takes about -0.77, and the end comes to about -0.04.
    return down < up ? up / (2 * n) : (-pi / 2 - e0) / (2 * n);
}

/// Sets a bend's angle in its plane with its family; a rectangular bend takes edges of half the angle, unless they
/// would pass the limit, when the angle goes back to `previous`.
bool SetBendAngle(Lattice& lattice, int unit, UnitField field, double angle, double previous)
{
    bool accepted = true;
    if (lattice.Kind(unit) == UnitKind::RectangularBend) {
        // The absolute value keeps the edges positive for either sense of bending. An angle of 1.5
        // gives edges of 0.75, above the limit, so the previous angle and edges of half of it are
        // set instead.
        double edge = 0.5 * std::abs(angle);
        if (edge > MaxEdgeAngle) {
            accepted = false;
            angle = previous;
            edge = 0.5 * std::abs(previous);
        }
        SetFamilyValue(lattice, unit, UnitField::EdgeAngle1, edge);
        SetFamilyValue(lattice, unit, UnitField::EdgeAngle2, edge);
    }
    SetFamilyValue(lattice, unit, field, angle);
    return accepted;
}

}  // namespace

double ReducedAngle(double angle)
{
    // `std::remainder` takes off the nearest whole number of turns, so 6.2 gives about -0.08 and a
    // full turn gives 0.
    return std::remainder(angle, 2 * pi);
}

FitSnapshot GeometrySnapshot(const Lattice& lattice)
{
    return FitSnapshot{lattice,
                       {UnitField::Length, UnitField::BendAngleH, UnitField::BendAngleV, UnitField::EdgeAngle1,
                        UnitField::EdgeAngle2}};
}

void RecomputeSurvey(Model& model)
{
    const Survey& survey = model.Survey;
    // Element 1 supplies the start of each new survey, so it has to hold the wanted start values
    // before any call.
    const SurveyPoint start{survey.SurveyX[1], survey.SurveyY[1], survey.SurveyZ[1]};
    ComputeSurveyGeometry(model, model.Options.GeometryOverrideMode, start);
}

bool OffersForStage(const Lattice& lattice, int unit, GeometryStage stage)
{
    const UnitKind kind = lattice.Kind(unit);
    switch (stage) {
        // A bend with both angles at zero is offered for either plane.
        case GeometryStage::Elevation: return IsBend(kind) && lattice.BendAngleH[unit] == 0;
        case GeometryStage::HorizontalAngle: return IsBend(kind) && lattice.BendAngleV[unit] == 0;
        case GeometryStage::Height:
        case GeometryStage::Position: return kind == UnitKind::Drift;
    }
    return false;
}

GeometryStep PresentGeometry(const Model& model, GeometryStage stage, std::array<double, 2> desired, bool closeRing)
{
    const int end = EndSlot(model);
    GeometryStep step;
    // The second quantity is Y. For the other stages the second elements stay 0.
    const int count = stage == GeometryStage::Position ? 2 : 1;
    for (int q = 0; q < count; ++q) {
        const bool y = q == 1;
        const double at = y ? model.Survey.SurveyY[end].Position : EndValue(model, stage, end);
        if (closeRing) {
            const double start = y ? model.Survey.SurveyY[1].Position : EndValue(model, stage, 1);
            double error = at - start;
            // A closed ring turns by a whole turn, which is no error.
            if (stage == GeometryStage::HorizontalAngle) error = ReducedAngle(error);
            // With a target of 0 the closing error is both the obtained value and the residual.
            step.Desired[q] = 0;
            step.Obtained[q] = step.Residual[q] = error;
        } else {
            step.Desired[q] = desired[q];
            step.Obtained[q] = at;
            step.Residual[q] = at - desired[q];
        }
    }
    return step;
}

GeometryStep ComputeGeometryStep(Model& model, GeometryStage stage, int unit, double step, double desired,
                                 bool closeRing)
{
    Lattice& lattice = model.Lattice;
    const int end = EndSlot(model);
    const UnitField field = stage == GeometryStage::Elevation         ? UnitField::BendAngleV
                            : stage == GeometryStage::HorizontalAngle ? UnitField::BendAngleH
                                                                      : UnitField::Length;
    // This reads the survey in memory, which therefore has to match the present lattice when the
    // step begins.
    const double before = EndValue(model, stage, end);
    const double start = FieldValue(lattice, unit, field);
    if (stage == GeometryStage::Elevation) step = LimitedElevationStep(model, unit, step);
    if (stage == GeometryStage::Height) {
        // The trial changes the length by at most 0.5 and turns round where the length would
        // become negative: from 0.2, a step of -0.5 becomes +0.5 and the trial length is 0.7.
        step = std::clamp(step, -0.5, 0.5);
        if (start + step < 0) step = -step;
    }
    SetFamilyValue(lattice, unit, field, start + step);
    RecomputeSurvey(model);
    const double trial = EndValue(model, stage, end);

    GeometryOutcome outcome = GeometryOutcome::Done;
    double change = trial - before, wanted = desired - before;
    if (stage == GeometryStage::HorizontalAngle) {
        // Both differences cross the seam in the same manner, so their ratio below stays
        // meaningful when the end angle jumps between 0 and 2π.
        change = ReducedOnce(change);
        wanted = ReducedOnce(wanted);
    }
    // Without a response the secant would divide by zero. The trial set this one field alone, so
    // putting it back restores the lattice.
    if (change == 0) {
        SetFamilyValue(lattice, unit, field, start);
        outcome = GeometryOutcome::NoEffect;
    } else {
        // The response is taken as linear. With start 2, step 0.5, a change of 0.1 and 0.3 wanted,
        // the fitted value is 2 + 0.3 * 0.5 / 0.1 = 3.5.
        const double fitted = start + wanted * step / change;
        if (stage == GeometryStage::Height) {
            const bool negative = fitted < 0;
            SetFamilyValue(lattice, unit, field, negative ? start : fitted);
            if (negative) outcome = GeometryOutcome::NegativeLength;
        } else {
            // The trial left the edge angles alone; they follow the bend angle here, and on
            // refusal they are set from the start angle.
            if (!SetBendAngle(lattice, unit, field, fitted, start)) outcome = GeometryOutcome::EdgeTooLarge;
        }
    }
    // Until this call the survey still shows the trial, not the value finally set.
    RecomputeSurvey(model);
    GeometryStep result = PresentGeometry(model, stage, {desired, 0}, closeRing);
    result.Outcome = outcome;
    return result;
}

GeometryStep ComputePositionStep(Model& model, std::array<int, 2> units, std::array<double, 2> steps,
                                 std::array<double, 2> desired, bool closeRing)
{
    Lattice& lattice = model.Lattice;
    if (SameFamily(lattice, units[0], units[1])) {
        // The length set for the second would undo the fit of the first.
        GeometryStep refused = PresentGeometry(model, GeometryStage::Position, desired, closeRing);
        refused.Outcome = GeometryOutcome::SharedFamily;
        return refused;
    }
    // The reference sees every recomputed survey, while x0, y0 and the start lengths are copies
    // that stay as the base of the step.
    const Survey& survey = model.Survey;
    const int end = EndSlot(model);
    const double x0 = survey.SurveyX[end].Position, y0 = survey.SurveyY[end].Position;
    const std::array<double, 2> start{lattice.UnitLength[units[0]], lattice.UnitLength[units[1]]};
    std::array<std::array<double, 2>, 2> response{};  // [unit][x or y] per metre
    for (int j = 0; j < 2; ++j) {
        double& step = steps[j];
        step = std::clamp(step, -0.5, 0.5);
        if (start[j] + step < 0) step = -step;
        SetFamilyValue(lattice, units[j], UnitField::Length, start[j] + step);
        RecomputeSurvey(model);
        // Dividing by the step as limited and perhaps reversed keeps the sign of the response
        // right.
        response[j] = {(survey.SurveyX[end].Position - x0) / step, (survey.SurveyY[end].Position - y0) / step};
        // The first length goes back before the second is tried, so both responses are measured
        // from the same base.
        SetFamilyValue(lattice, units[j], UnitField::Length, start[j]);
    }
    GeometryOutcome outcome = GeometryOutcome::Done;
    std::array<double, 2> fitted = start;
    const double determinant = response[0][0] * response[1][1] - response[1][0] * response[0][1];
    // The negated test also sends a NaN determinant to the one-length fit, where the second drift
    // keeps its start length.
    if (!(std::abs(determinant) >= 1e-8)) {
        outcome = GeometryOutcome::BestFit;
        fitted[0] += SolveTwoParameterStep(response[0][1], response[0][0], desired[1], desired[0], y0, x0);
    } else {
        const double dx = desired[0] - x0, dy = desired[1] - y0;
        // The 2x2 system is solved by determinants. With responses (1, 0) and (0.6, 0.8) and an
        // error of (0.3, 0.4), the determinant is 0.8, the first length stays and the second grows
        // by 0.5.
        fitted[0] += (response[1][1] * dx - response[1][0] * dy) / determinant;
        fitted[1] += (-response[0][1] * dx + response[0][0] * dy) / determinant;
    }
    // One negative length gives back both, since either correction holds only together with the
    // other. This outcome also replaces `BestFit`.
    if (fitted[0] < 0 || fitted[1] < 0) {
        outcome = GeometryOutcome::NegativeLength;
        fitted = start;
    }
    for (int j = 0; j < 2; ++j) SetFamilyValue(lattice, units[j], UnitField::Length, fitted[j]);
    RecomputeSurvey(model);
    GeometryStep result = PresentGeometry(model, GeometryStage::Position, desired, closeRing);
    result.Outcome = outcome;
    return result;
}

}  // namespace kesta
