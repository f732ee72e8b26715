#include "core/orbits/off_momentum_orbit.h"

#include "core/orbits/momentum_scaling.h"

namespace kesta {

void SeedOrbitFromDispersion(Model& model, double dpp)
{
    const Twiss& twiss = model.Twiss;
    model.Beam.MomentumDeviation = dpp;
    model.Orbit.OrbitX[1] = {twiss.Dx[1] * dpp, twiss.DDx[1] * dpp};
    model.Orbit.OrbitZ[1] = {twiss.Dz[1] * dpp, twiss.DDz[1] * dpp};
}

TurnClosure SearchOrbitAtMomentum(Model& model)
{
    const NominalStrengths nominal = ScaleStrengthsByMomentum(model, model.Beam.MomentumDeviation);
    const TurnClosure closure = FindClosedOrbit(model);
    RestoreNominalStrengths(model, nominal);
    return closure;
}

}  // namespace kesta
