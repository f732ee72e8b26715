// The fit of the survey's end point, in four stages: the elevation angle by a vertical dipole, the horizontal angle by
// a horizontal dipole, the height by a drift space and the X-Y position by two drift spaces. Each Compute is one
// secant step from the values in force, on the whole family of the unit, with the survey computed anew each time.
#pragma once

#include <array>

#include "core/fits/fit_frame.h"
#include "core/model/model.h"

namespace kesta {

enum class GeometryStage { Elevation = 1, HorizontalAngle, Height, Position };

/// What the survey's end should reach, or, for "Close a ring", the start it should meet.
struct GeometryTargets {
    double X = 0, Y = 0, Z = 0;
    double HorizontalAngle = 0;  ///< [rad]
    double Elevation = 0;        ///< [rad]
};

/// The arrays that the geometry fit changes: lengths, bend angles and the edge angles of rectangular bends.
FitSnapshot GeometrySnapshot(const Lattice& lattice);

/// The survey from the start values in element 1 of the survey arrays, in the mode in force.
void RecomputeSurvey(Model& model);

/// Whether a unit is offered by a stage's inventory: a bend that bends only in the other plane (or not at all) for
/// the angles, a drift space for the height and the position.
bool OffersForStage(const Lattice& lattice, int unit, GeometryStage stage);

enum class [[nodiscard]] GeometryOutcome{
    Done,
    NoEffect,        ///< the trial left the end as it was: nothing changed
    NegativeLength,  ///< the fit needs a negative length: nothing changed
    EdgeTooLarge,    ///< a rectangular bend's edge angle would pass 0.7 rad: nothing changed
    BestFit,         ///< two drift spaces of parallel effect: the first alone was fitted
    SharedFamily,    ///< both drift spaces are one family: nothing changed
};

/// The quantities of a stage after a Compute: the desired, obtained and residual values, one per quantity (two for
/// the position). In close-ring mode the desired values are 0 and the obtained ones the closing errors.
struct GeometryStep {
    GeometryOutcome Outcome = GeometryOutcome::Done;
    std::array<double, 2> Desired{}, Obtained{}, Residual{};
};

/// One Compute of a single-parameter stage with the unit and step given; `desired` is the target of the stage.
GeometryStep ComputeGeometryStep(Model& model, GeometryStage stage, int unit, double step, double desired,
                                 bool closeRing);
/// One Compute of the position with two drift spaces and their increments, towards (`desiredX`, `desiredY`).
GeometryStep ComputePositionStep(Model& model, std::array<int, 2> units, std::array<double, 2> steps,
                                 std::array<double, 2> desired, bool closeRing);
/// The quantities of a stage as the survey in memory has them, for its dialog's start.
GeometryStep PresentGeometry(const Model& model, GeometryStage stage, std::array<double, 2> desired, bool closeRing);

/// An angle brought into [−π, π].
double ReducedAngle(double angle);

}  // namespace kesta
