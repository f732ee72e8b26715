// Runs over many random machines made from the error settings of the kick memory, keeping four numbers a machine.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "core/model/model.h"

namespace kesta {

inline constexpr int MaxMachines = 1000;
/// Why a run makes no machine when its kind of error has no random part.
inline constexpr std::string_view NoRandomErrors =
    "There are no RANDOM errors in the kick memory for creating data sets.  Please enter kicks in Kick Window.";
/// A quantity that local statistics do not define.
inline constexpr double UndefinedStatistic = 999.0;

struct StatisticsSample {
    double Quantity1 = 0, Quantity2 = 0, Quantity3 = 0, Quantity4 = 0;
};

/// Asked before each machine with the number done so far and the number asked for; false stops the run there.
using StatisticsProgress = std::function<bool(int done, int total)>;

struct StatisticsRun {
    Status Outcome = Status::Ok;            ///< `Ok` when at least one machine was made
    std::string_view Message;               ///< why no machine was made, if there is something to say
    std::vector<StatisticsSample> Samples;  ///< machine r is element r − 1
};

/// "CS": the closed orbits of `machineCount` (1..`MaxMachines`) rings with the random and systematic dipole errors.
/// Global statistics (`observationUnit` 0): peak-to-peak x and z [m], largest |x| and |z|; local at unit k: 999, 999,
/// |x| and |z| at k. The kicks and the orbit of the model are as they were afterwards.
StatisticsRun GenerateRandomClosedOrbits(Model& model, int machineCount, int observationUnit, RandomGenerator& random,
                                         const StatisticsProgress& progress);

}  // namespace kesta
