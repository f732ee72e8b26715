#include "core/orbits/statistics_runs.h"

#include <algorithm>
#include <cmath>

#include "core/orbits/closed_orbit.h"
#include "core/orbits/error_generators.h"

namespace kesta {
namespace {

bool HasRandomDipoleErrors(const RandomDipoleErrors& e)
{
    return e.KickSigmaH != 0 || e.KickSigmaV != 0 || e.AxialShiftSigma != 0 || e.TiltSigma != 0 ||
           e.QuadShiftSigmaH != 0 || e.QuadShiftSigmaV != 0 || e.SeriesKickSigmaH != 0 || e.SeriesKickSigmaV != 0;
}

/// Peak-to-peak and largest absolute position over units 1..N+1.
std::pair<double, double> RangeAndMaxAbs(const UnitArray<Coordinate>& orbit, int end)
{
    double low = orbit[1].Position, high = low, largest = 0;
    for (int k = 1; k <= end; ++k) {
        const double x = orbit[k].Position;
        low = std::min(low, x), high = std::max(high, x), largest = std::max(largest, std::abs(x));
    }
    return {high - low, largest};
}

}  // namespace

StatisticsRun GenerateRandomClosedOrbits(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                         const StatisticsProgress& progress)
{
    if (!HasRandomDipoleErrors(model.Settings.KickErrorSettings.RandomDipole)) {
        return {.Outcome = Status::Incomplete, .Message = NoRandomErrors};
    }
    const int n = model.Lattice.UnitCount, end = n + 1;
    const std::optional<ClosedOrbitOptics> optics = ClosedOrbitOptics::Of(model.Twiss, n);
    if (!optics) return {.Outcome = Status::Unstable};

    // Each machine is made in the model's kick memory, which gets its own kicks back at the end.
    const Orbit kept = model.Orbit;
    StatisticsRun run;
    run.Samples.reserve(std::clamp(machineCount, 0, MaxMachines));
    for (int machine = 1; machine <= std::min(machineCount, MaxMachines); ++machine) {
        if (progress && !progress(machine - 1, machineCount)) break;
        for (int k = 1; k <= n; ++k) model.Orbit.KickArray[k] = {};
        AddErrors(model, ErrorKind::Dipole, true, random);
        AddErrors(model, ErrorKind::Dipole, false, random);
        optics->FillOrbit(model.Orbit.KickArray, model.Orbit.OrbitX, model.Orbit.OrbitZ);
        if (observationUnit == 0) {
            const auto [rangeX, largestX] = RangeAndMaxAbs(model.Orbit.OrbitX, end);
            const auto [rangeZ, largestZ] = RangeAndMaxAbs(model.Orbit.OrbitZ, end);
            run.Samples.push_back({rangeX, rangeZ, largestX, largestZ});
        } else {
            run.Samples.push_back({UndefinedStatistic, UndefinedStatistic,
                                   std::abs(model.Orbit.OrbitX[observationUnit].Position),
                                   std::abs(model.Orbit.OrbitZ[observationUnit].Position)});
        }
    }
    model.Orbit = kept;
    if (run.Samples.empty()) run.Outcome = Status::Incomplete;
    return run;
}

}  // namespace kesta
