// The data sets of the statistics runs over many random machines: four numbers a machine, whose meaning the kind of
// run decides, with what the run was asked for and what it left out.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/model/optics_data.h"

namespace kesta {

inline constexpr int MaxMachines = 1000;
/// A quantity that local statistics do not define.
inline constexpr double UndefinedStatistic = 999.0;

struct StatisticsSample {
    double Quantity1 = 0, Quantity2 = 0, Quantity3 = 0, Quantity4 = 0;

    bool operator==(const StatisticsSample&) const = default;
};

/// The kinds of run, each named by the action code of the command that asks for it.
enum class StatisticsKind {
    Trajectories,     ///< "TS": trajectories through a line, from dipole errors
    ClosedOrbits,     ///< "CS": closed orbits of a ring, from dipole errors
    CorrectedOrbits,  ///< "CC": closed orbits of one plane before and after correction
    LineModulation,   ///< "ES": beta modulation of a line, from gradient errors
    RingModulation,   ///< "BS": beta modulation of a ring; unstable machines are left out
    Coupling,         ///< "JS": difference and sum coupling coefficients at one unit, from skew errors
};

/// The kind that an action code names, if any.
std::optional<StatisticsKind> StatisticsKindOf(std::string_view code);
std::string_view StatisticsCode(StatisticsKind kind);

/// What the statistics dialogs ask for, and the three data sets, each kept until a run of a kind that writes it.
///
///   kind        Quantity1             Quantity2             Quantity3             Quantity4
///   TS, CS      peak-to-peak x [m]    peak-to-peak z [m]    largest |x| [m]       largest |z| [m]
///     local k   999                   999                   |x| at k              |z| at k
///   CC          peak-to-peak before   peak-to-peak after    largest |y| before    largest |y| after
///     local k   peak-to-peak before   999                   largest |y| before    |y| at k after
///   ES, BS      largest Δβx/βx        largest Δβz/βz        Δμx [rad]             Δμz [rad]
///     local k   |Δβx/βx| at k         |Δβz/βz| at k         Δμx [rad]             Δμz [rad]
///   JS          Re C                  Im C                  Re K                  Im K
///
/// "Largest" Δβ/β is the signed maximum over the lattice.
struct StatisticsData {
    int MachineCount = 10;    ///< machines asked for, 1 to `MaxMachines`
    int ObservationUnit = 0;  ///< 0: global statistics over the whole lattice; k: local statistics at unit k
    Plane CorrectionPlane = Plane::Horizontal;  ///< the plane that "CC" corrects
    int StatisticsMaxCorrectors = 10;           ///< the most correctors that "CC" uses in a machine
    bool CorrectionWithSvd = false;             ///< "CC" fits by singular values rather than Gauss-Jordan

    std::vector<StatisticsSample> OrbitStatistics;     ///< "TS", "CS", "CC"
    std::vector<StatisticsSample> GradientStatistics;  ///< "ES", "BS"
    std::vector<StatisticsSample> CouplingStatistics;  ///< "JS"
    /// Machines of the last run left out of its data set: unstable ("BS") or not improved by the correction ("CC").
    int RejectedCount = 0;
    /// The observation unit of the last run; 0 for global statistics.
    int SampleObservationUnit = 0;
};

/// The data set that a kind of run writes.
std::vector<StatisticsSample>& DataSetOf(StatisticsData& data, StatisticsKind kind);
const std::vector<StatisticsSample>& DataSetOf(const StatisticsData& data, StatisticsKind kind);

}  // namespace kesta
