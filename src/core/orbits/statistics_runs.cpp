#include "core/orbits/statistics_runs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/kept_values.h"
#include "core/model/range_statistics.h"
#include "core/optics/lattice_matrices.h"
#include "core/orbits/betatron_modulation.h"
#include "core/orbits/closed_orbit.h"
#include "core/orbits/error_generators.h"
#include "core/particle/trajectory.h"

namespace kesta {
namespace {

bool HasRandomDipoleErrors(const RandomDipoleErrors& e)
{
    return e.KickSigmaH != 0 || e.KickSigmaV != 0 || e.AxialShiftSigma != 0 || e.TiltSigma != 0 ||
           e.QuadShiftSigmaH != 0 || e.QuadShiftSigmaV != 0 || e.SeriesKickSigmaH != 0 || e.SeriesKickSigmaV != 0;
}

/// The random errors that can move the orbit of one plane.
bool HasRandomDipoleErrors(const RandomDipoleErrors& e, Plane plane)
{
    const bool h = plane == Plane::Horizontal;
    return (h ? e.KickSigmaH : e.KickSigmaV) != 0 || e.AxialShiftSigma != 0 || e.TiltSigma != 0 ||
           (h ? e.QuadShiftSigmaH : e.QuadShiftSigmaV) != 0 || (h ? e.SeriesKickSigmaH : e.SeriesKickSigmaV) != 0;
}

bool HasRandomGradientErrors(const RandomQuadrupoleErrors& e)
{
    return e.DipoleSigma != 0 || e.QuadrupoleSigma != 0 || e.SeriesSigma != 0;
}

/// Peak-to-peak and largest absolute position over units 1..N+1.
std::pair<double, double> RangeAndMaxAbs(const UnitArray<Coordinate>& orbit, int unitCount)
{
    const Extremes e = ColumnExtremes(orbit, 1, unitCount, &Coordinate::Position);
    return {e.Range(), e.MaxAbs()};
}

/// The four numbers of an orbit or trajectory in memory.
StatisticsSample OrbitSample(const Model& model, int observationUnit)
{
    const int n = model.Lattice.UnitCount;
    if (observationUnit != 0) {
        return {UndefinedStatistic, UndefinedStatistic, std::abs(model.Orbit.OrbitX[observationUnit].Position),
                std::abs(model.Orbit.OrbitZ[observationUnit].Position)};
    }
    const auto [rangeX, largestX] = RangeAndMaxAbs(model.Orbit.OrbitX, n);
    const auto [rangeZ, largestZ] = RangeAndMaxAbs(model.Orbit.OrbitZ, n);
    return {rangeX, rangeZ, largestX, largestZ};
}

/// Clears the kicks of units 1..N and adds a new machine's random and then systematic errors. The kicks of the end
/// slot are left as they are. Errors in a closed ring put the second half of the last unit's error at unit 1.
void NewMachine(Model& model, Study study, ErrorKind kind, RandomGenerator& random)
{
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) model.Orbit.KickArray[k] = {};
    AddErrors(model, study, kind, true, random);
    AddErrors(model, study, kind, false, random);
}

/// The frame of every run: up to `MaxMachines` machines, each of which gives a sample or is left out, with a look
/// before each. No sample kept is no data.
template <class Machine>
StatisticsRun RunMachines(int machineCount, const StatisticsProgress& progress, Machine machine)
{
    StatisticsRun run;
    const int count = std::clamp(machineCount, 0, MaxMachines);
    run.Samples.reserve(count);
    for (int i = 1; i <= count; ++i) {
        if (progress && !progress(i - 1, machineCount)) break;
        if (const std::optional<StatisticsSample> sample = machine()) {
            run.Samples.push_back(*sample);
        } else {
            ++run.RejectedCount;
        }
    }
    if (run.Samples.empty()) run.Outcome = Status::Incomplete;
    return run;
}

/// The modulation statistics of the gradient errors in memory; none if the perturbed ring is unstable.
std::optional<StatisticsSample> ModulationSample(const Model& model, int observationUnit)
{
    const BetatronModulation& m = model.Modulation;
    const int n = model.Lattice.UnitCount;
    if (observationUnit != 0) {
        return StatisticsSample{std::abs(m.RelativeBetaX[observationUnit]), std::abs(m.RelativeBetaZ[observationUnit]),
                                m.PhaseShiftX, m.PhaseShiftZ};
    }
    double largestX = m.RelativeBetaX[1], largestZ = m.RelativeBetaZ[1];
    for (int k = 2; k <= n + 1; ++k) {
        largestX = std::max(largestX, m.RelativeBetaX[k]);
        largestZ = std::max(largestZ, m.RelativeBetaZ[k]);
    }
    return StatisticsSample{largestX, largestZ, m.PhaseShiftX, m.PhaseShiftZ};
}

StatisticsRun GradientRun(Model& model, Study study, int machineCount, int observationUnit, RandomGenerator& random,
                          const StatisticsProgress& progress)
{
    if (!HasRandomGradientErrors(model.Settings.KickErrorSettings.RandomQuadrupole)) {
        return {.Outcome = Status::Incomplete, .Message = NoRandomErrors};
    }
    // The matrices and the optics without errors are kept for the run: each machine only adds its thin lenses to
    // the matrices, and the model gets both back once at the end. The modulation is a ring's or a line's by `study`.
    const int slots = FullProductSlot(model.Lattice);
    std::vector<Matrix6> clean(model.UnitMatrix.begin(), model.UnitMatrix.begin() + slots);  // slots 1 to the products
    const Twiss reference = model.Twiss;
    const Undo optics{[&] {
        std::copy(clean.begin(), clean.end(), model.UnitMatrix.begin());
        model.Twiss = reference;
    }};
    const KeptValues kicks{model.State.ResultValid[Result::QuadrupoleKicks]};
    model.State.ResultValid[Result::QuadrupoleKicks] = true;  // the kicks are read as gradient errors
    return RunMachines(machineCount, progress, [&]() -> std::optional<StatisticsSample> {
        NewMachine(model, study, ErrorKind::Quadrupole, random);
        std::copy(clean.begin(), clean.end(), model.UnitMatrix.begin());
        AddGradientErrorLenses(model);
        if (ModulationAgainst(model, study, reference) != Status::Ok) return std::nullopt;
        return ModulationSample(model, observationUnit);
    });
}

}  // namespace

StatisticsRun GenerateRandomTrajectories(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                         const StatisticsProgress& progress)
{
    if (!HasRandomDipoleErrors(model.Settings.KickErrorSettings.RandomDipole)) {
        return {.Outcome = Status::Incomplete, .Message = NoRandomErrors};
    }
    const int n = model.Lattice.UnitCount, end = n + 1;
    return RunMachines(machineCount, progress, [&] {
        NewMachine(model, Study::Line, ErrorKind::Dipole, random);
        for (int k = 1; k <= end; ++k) model.Orbit.OrbitX[k] = model.Orbit.OrbitZ[k] = {};
        const TrackOutcome track = TrackTrajectory(model, 1, end, TrackFlags{}, random);
        if (track.Lost && track.LossSlot >= 2) {
            // The particle stays where it was lost, rather than the slots behind keeping another machine's values:
            // at the loss mark of the end slot in a plane that crossed the limit, at its last position in the other.
            for (auto* orbit : {&model.Orbit.OrbitX, &model.Orbit.OrbitZ}) {
                UnitArray<Coordinate>& o = *orbit;
                const Coordinate last = o[track.LossSlot - 1];
                const Coordinate at{o[end].Position != 0 ? o[end].Position : last.Position, last.Angle};
                for (int k = track.LossSlot; k <= end; ++k) o[k] = at;
            }
        }
        return std::optional{OrbitSample(model, observationUnit)};
    });
}

StatisticsRun GenerateRandomClosedOrbits(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                         const StatisticsProgress& progress)
{
    if (!HasRandomDipoleErrors(model.Settings.KickErrorSettings.RandomDipole)) {
        return {.Outcome = Status::Incomplete, .Message = NoRandomErrors};
    }
    const std::optional<ClosedOrbitOptics> optics = ClosedOrbitOptics::Of(model.Twiss, model.Lattice.UnitCount);
    if (!optics) return {.Outcome = Status::Unstable};
    return RunMachines(machineCount, progress, [&] {
        NewMachine(model, Study::Ring, ErrorKind::Dipole, random);
        optics->FillOrbit(model.Orbit.KickArray, model.Orbit.OrbitX, model.Orbit.OrbitZ);
        return std::optional{OrbitSample(model, observationUnit)};
    });
}

StatisticsRun GenerateRandomGradientLines(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                          const StatisticsProgress& progress)
{
    return GradientRun(model, Study::Line, machineCount, observationUnit, random, progress);
}

StatisticsRun GenerateRandomGradientMachines(Model& model, int machineCount, int observationUnit,
                                             RandomGenerator& random, const StatisticsProgress& progress)
{
    return GradientRun(model, Study::Ring, machineCount, observationUnit, random, progress);
}

StatisticsRun GenerateCorrectedClosedOrbits(Model& model, int machineCount, int observationUnit,
                                            const CorrectionStatisticsSettings& correction, RandomGenerator& random,
                                            const StatisticsProgress& progress)
{
    const Plane plane = correction.Plane;
    if (!HasRandomDipoleErrors(model.Settings.KickErrorSettings.RandomDipole, plane)) {
        return {.Outcome = Status::Incomplete, .Message = NoRandomErrors};
    }
    const int n = model.Lattice.UnitCount;
    const std::optional<ClosedOrbitOptics> optics = ClosedOrbitOptics::Of(model.Twiss, n);
    if (!optics) return {.Outcome = Status::Unstable};
    if (!correction.Units.Usable()) return {.Outcome = Status::Unstable};

    const Plane other = plane == Plane::Horizontal ? Plane::Vertical : Plane::Horizontal;
    std::vector<double> otherKicks;
    for (int k = 1; k <= n; ++k) otherKicks.push_back(KickOf(model.Orbit.KickArray[k], other));
    const auto& orbit = InPlane(plane, model.Orbit.OrbitX, model.Orbit.OrbitZ);
    return RunMachines(machineCount, progress, [&]() -> std::optional<StatisticsSample> {
        NewMachine(model, Study::Ring, ErrorKind::Dipole, random);
        // Only this plane is corrected; the other keeps its kicks, rather than gathering every machine's errors.
        for (int k = 1; k <= n; ++k) KickOf(model.Orbit.KickArray[k], other) = otherKicks[k - 1];
        optics->FillOrbit(model.Orbit.KickArray, model.Orbit.OrbitX, model.Orbit.OrbitZ);
        StatisticsSample sample;
        std::tie(sample.Quantity1, sample.Quantity3) = RangeAndMaxAbs(orbit, n);

        OrbitCorrection corrector{model, plane, correction.Units, false};
        const CorrectionStatus status = corrector.Compute(1, correction.MaxCorrectors, correction.Method);
        // Out of correctors, the machine keeps the correction made so far; a fit that failed makes none.
        if (status != CorrectionStatus::Ok && status != CorrectionStatus::NoCorrectorLeft) return std::nullopt;
        const auto [range, largest] = RangeAndMaxAbs(orbit, n);
        // Judged by the corrected orbit over the whole ring, whatever the statistics keep.
        if (!(range < sample.Quantity1)) return std::nullopt;
        if (observationUnit == 0) {
            sample.Quantity2 = range, sample.Quantity4 = largest;
        } else {
            sample.Quantity2 = UndefinedStatistic, sample.Quantity4 = std::abs(orbit[observationUnit].Position);
        }
        return sample;
    });
}

void KeepStatistics(Model& model, StatisticsKind kind, const StatisticsRun& run)
{
    StatisticsData& data = model.Statistics;
    if (run.Outcome != Status::Ok) return;
    DataSetOf(data, kind) = run.Samples;
    data.MachineCount = static_cast<int>(run.Samples.size());
    data.RejectedCount = run.RejectedCount;
    data.SampleObservationUnit = data.ObservationUnit;
    ResultFlags& valid = model.State.ResultValid;
    switch (kind) {
        case StatisticsKind::Trajectories: valid[Result::Trajectory] = true; break;
        case StatisticsKind::ClosedOrbits:
        case StatisticsKind::CorrectedOrbits: valid[Result::ClosedOrbit] = true; break;
        case StatisticsKind::LineModulation:
        case StatisticsKind::RingModulation: valid[Result::BetatronModulation] = true; break;
        case StatisticsKind::Coupling: valid[Result::DifferenceCoupling] = true; break;
    }
}

StatisticsRun MakeStatistics(Model& model, StatisticsKind kind, RandomGenerator& random,
                             const StatisticsProgress& progress, const CorrectionStatisticsSettings& correction)
{
    const StatisticsData& data = model.Statistics;
    const int count = data.MachineCount, unit = data.ObservationUnit;
    StatisticsRun run;
    switch (kind) {
        case StatisticsKind::Trajectories:
            run = GenerateRandomTrajectories(model, count, unit, random, progress);
            break;
        case StatisticsKind::ClosedOrbits:
            run = GenerateRandomClosedOrbits(model, count, unit, random, progress);
            break;
        case StatisticsKind::CorrectedOrbits:
            run = GenerateCorrectedClosedOrbits(model, count, unit, correction, random, progress);
            break;
        case StatisticsKind::LineModulation:
            run = GenerateRandomGradientLines(model, count, unit, random, progress);
            break;
        case StatisticsKind::RingModulation:
            run = GenerateRandomGradientMachines(model, count, unit, random, progress);
            break;
        case StatisticsKind::Coupling: return {.Outcome = Status::Incomplete};
    }
    KeepStatistics(model, kind, run);
    return run;
}

}  // namespace kesta
