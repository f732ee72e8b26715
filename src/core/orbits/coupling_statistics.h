// The linear coupling of many random machines: the coefficients C of the difference resonance and K of the sum
// resonance at one observer, for skew-quadrupole errors drawn afresh for each machine, and what the coupling
// statistics window shows of them.
#pragma once

#include <span>

#include "core/orbits/statistics_histogram.h"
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
/// model's coupling state, which then holds single-harmonic coefficients and no fit. The run ends holding the errors
/// of its last machine in the kick memory.
StatisticsRun GenerateRandomCouplingMachines(Model& model, const CouplingMachines& machines, RandomGenerator& random,
                                             const StatisticsProgress& progress);

/// What the coupling statistics window shows of a sample: of the moduli |C| and |K| the maximum, mean and rms,
/// and the histograms, whose full heights are both the larger of their largest bins.
struct CouplingSummary {
    int DataSetCount = 0;
    SampleSummary C, K;
    Histogram BinsC, BinsK;
    /// The directions [rad, −π/2 to π/2] of the least-squares lines through the origin fitted to the points
    /// (Re, Im); π/2 when every real part is 0.
    double MeanAngleC = 0, MeanAngleK = 0;
};

CouplingSummary SummariseCouplingStatistics(std::span<const StatisticsSample> samples);

}  // namespace kesta
