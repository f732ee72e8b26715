/*
 * Sets the start of the closed-orbit search in slot 1 and runs the search with scaled strengths.
 * Both seeds overwrite that start; the one from the linear turn also needs the beam's momentum
 * deviation, which the dispersion seed sets.
 */
#include "core/orbits/off_momentum_orbit.h"

#include <cmath>
#include <limits>

#include "core/optics/lattice_matrices.h"
#include "core/orbits/momentum_scaling.h"
#include "core/particle/trajectory.h"

namespace kesta {

void SeedOrbitFromDispersion(Model& model, double dpp)
{
    const Twiss& twiss = model.Twiss;
    model.Beam.MomentumDeviation = dpp;
    model.Orbit.OrbitX[1] = {twiss.Dx[1] * dpp, twiss.DDx[1] * dpp};
    model.Orbit.OrbitZ[1] = {twiss.Dz[1] * dpp, twiss.DDz[1] * dpp};
}

void SeedOrbitFromLinearTurn(Model& model)
{
    Orbit& orbit = model.Orbit;
    const int end = model.Lattice.EndSlot();
    // Tracked from zero, the end of the turn is the constant part of the map y → M·y + image,
    // whose fixed point is sought.
    orbit.OrbitX[1] = orbit.OrbitZ[1] = {};
    TrackTrajectory(model, 1, end, {.NonlinearKicks = false, .CoupledTransport = false});
    const Coordinate imageX = orbit.OrbitX[end], imageZ = orbit.OrbitZ[end];
    const Matrix6& turn = model.UnitMatrix[UncoupledProductSlot(model.Lattice)];
    // (I − M)·y = image, with M the plane's 2×2 one-turn matrix.
    const auto solve = [](const PlaneMatrix& m, const Coordinate& image) -> Coordinate {
        const double a = 1 - m.R11, b = -m.R12, c = -m.R21, d = 1 - m.R22;
        // With R11 = R22 = 0, R12 = 1, R21 = −1 the determinant is 2, and the image {0.002, 0}
        // gives the start {0.001, −0.001}.
        const double determinant = a * d - b * c;
        // Written as a negation so that a NaN determinant also gives a zero start.
        if (!(std::abs(determinant) > 1e-12)) return {};
        return {(d * image.Position - b * image.Angle) / determinant,
                (a * image.Angle - c * image.Position) / determinant};
    };
    orbit.OrbitX[1] = solve(GetPlaneMatrix(turn, Plane::Horizontal), imageX);
    orbit.OrbitZ[1] = solve(GetPlaneMatrix(turn, Plane::Vertical), imageZ);
}

TurnClosure SearchOrbitAtMomentum(Model& model)
{
    if (!IsValidMomentumDeviation(model.Beam.MomentumDeviation)) {
        constexpr double Never = std::numeric_limits<double>::infinity();
        return {{Never, Never}, {Never, Never}};
    }
    // Needs its name: a temporary would end at the semicolon and restore the nominal strengths
    // before the search.
    const ScaledToMomentum scaled{model, model.Beam.MomentumDeviation};
    return FindClosedOrbit(model);
}

}  // namespace kesta
