// Runs over many random machines made from the error settings of the kick memory, keeping four numbers a machine
// (the table of `StatisticsData` says which). Each machine is made in the model's kick memory: a run ends holding the
// errors, the orbit and the modulation of its last machine, and the optics without errors.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "core/model/model.h"
#include "core/orbits/correction_units.h"
#include "core/orbits/orbit_correction.h"

namespace kesta {

/// Why a run makes no machine when its kind of error has no random part.
inline constexpr std::string_view NoRandomErrors =
    "There are no RANDOM errors in the kick memory for creating data sets.  Please enter kicks in Kick Window.";

/// Asked before each machine with the number done so far and the number asked for; false stops the run there.
using StatisticsProgress = std::function<bool(int done, int total)>;

struct StatisticsRun {
    Status Outcome = Status::Ok;            ///< `Ok` when at least one machine was kept
    std::string_view Message;               ///< why no machine was made, if there is something to say
    std::vector<StatisticsSample> Samples;  ///< machine r is element r − 1
    int RejectedCount = 0;                  ///< machines made and left out: unstable, or not improved by correction
};

/// "TS": the trajectories from (0, 0, 0, 0) at unit 1 through a line, non-linear elements included. A lost particle
/// stays at its loss position in the slots behind the loss.
StatisticsRun GenerateRandomTrajectories(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                         const StatisticsProgress& progress);

/// "CS": the closed orbits of `machineCount` (1..`MaxMachines`) rings with the random and systematic dipole errors.
StatisticsRun GenerateRandomClosedOrbits(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                         const StatisticsProgress& progress);

/// "ES": the beta modulation of lines with the random and systematic gradient errors.
StatisticsRun GenerateRandomGradientLines(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                          const StatisticsProgress& progress);

/// "BS": the same for rings; a machine without a periodic solution is counted and left out.
StatisticsRun GenerateRandomGradientMachines(Model& model, int machineCount, int observationUnit,
                                             RandomGenerator& random, const StatisticsProgress& progress);

/// How "CC" corrects each machine.
struct CorrectionStatisticsSettings {
    kesta::Plane Plane = kesta::Plane::Horizontal;
    CorrectionUnits Units;  ///< of that plane
    int MaxCorrectors = 1;  ///< correctors used at most, picked one by one
    CorrectionMethod Method = CorrectionMethod::GaussJordan;
};

/// "CC": the closed orbit of one plane of each machine before and after its correction; `Status::Unstable` without a
/// machine when the monitors and correctors cannot make a correction. The other plane keeps the
/// kicks it had before the run. A machine whose corrected peak-to-peak orbit is not below the uncorrected one, or
/// whose fit fails, is counted and left out; a machine that runs out of correctors keeps the correction made so far.
StatisticsRun GenerateCorrectedClosedOrbits(Model& model, int machineCount, int observationUnit,
                                            const CorrectionStatisticsSettings& correction, RandomGenerator& random,
                                            const StatisticsProgress& progress);

/// The run that `kind` names, with the machine count, observation unit and correction plane of
/// `model.Statistics` (for "CC" the equipment of that plane and `correction`); its machines go into the kind's data
/// set, the rejected ones are counted there, and the kind's result is marked, without clearing the results that
/// depend on it. Not for "JS", whose run needs its resonances.
StatisticsRun MakeStatistics(Model& model, StatisticsKind kind, RandomGenerator& random,
                             const StatisticsProgress& progress, const CorrectionStatisticsSettings& correction = {});

/// Keeps a run's machines as the data set of `kind` and marks its result, as `MakeStatistics` does.
void KeepStatistics(Model& model, StatisticsKind kind, const StatisticsRun& run);

}  // namespace kesta
