// The linear coupling of many random machines: the coefficients C of the difference resonance and K of the sum
// resonance at one observer, for skew-quadrupole errors drawn afresh for each machine, and what the coupling
// statistics window shows of them.
#pragma once

#include <array>
#include <span>

#include "core/orbits/statistics_runs.h"

namespace kesta {

struct CouplingMachines {
    int MachineCount = 1;  ///< 1 to `MaxMachines`
    /// The resonances Qx − Qz = p and Qx + Qz = p, always for their single harmonic.
    int DifferenceHarmonic = 0, SumHarmonic = 0;
    int ObserverUnit = 1;  ///< C and K at the entry of this unit, 1 to N
};

/// "JS": for each machine the kicks of units 1..N are cleared and the random and systematic skew-quadrupole errors
/// of the kick memory added; its record is Re C, Im C, Re K, Im K at the observer. The harmonics become those of the
/// model's coupling state, which then holds single-harmonic coefficients and no fit; the kicks and everything else
/// of the model are as they were.
StatisticsRun GenerateRandomCouplingMachines(Model& model, const CouplingMachines& machines, RandomGenerator& random,
                                             const StatisticsProgress& progress);

/// One modulus over the sample: its largest value, mean and rms deviation about the mean, the right end of the
/// histogram's axis and the ten bins of [(k−1)·limit/10, k·limit/10), the last holding everything from 0.9·limit.
struct ModulusStatistics {
    double Maximum = 0, Mean = 0, Rms = 0;
    double Limit = 1;
    std::array<int, 10> Bins{};
    int LargestBin = 0;
};

struct CouplingSummary {
    int DataSetCount = 0;
    ModulusStatistics C, K;
    /// The directions [rad, −π/2 to π/2] of the least-squares lines through the origin fitted to the points
    /// (Re, Im); π/2 when every real part is 0.
    double MeanAngleC = 0, MeanAngleK = 0;
    /// The one height of both histograms: the larger of their largest bins.
    int FullHeight = 0;
};

CouplingSummary SummariseCouplingStatistics(std::span<const StatisticsSample> samples);

}  // namespace kesta
