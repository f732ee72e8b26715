/*
 * Generates machines with random skew errors and reduces their coupling coefficients to summary
 * figures. Each machine starts from cleared kicks, receives its errors and leaves one sample: the
 * real and imaginary parts of C and K at the observer unit. The summary rebuilds the complex
 * values from these four columns, so both functions must keep the same column order.
 */
#include "core/orbits/coupling_statistics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "core/fits/coupling_coefficients.h"
#include "core/orbits/error_generators.h"

namespace kesta {
namespace {

bool HasRandomSkewErrors(const RandomSkewErrors& e)
{
    return e.DipoleSigma != 0 || e.QuadrupoleSigma != 0 || e.SeriesSigma != 0 || e.QuadTiltSigma != 0 ||
           e.SextupoleShiftSigma != 0;
}

/// The angle of the least-squares line through the origin.
double MeanAngle(std::span<const std::complex<double>> values)
{
    // The slope is Σ Re·Im / Σ Re²: the points 1+i and 2+2i give 5/5, hence π/4. A point and its
    // opposite count alike, so the angle stays within ±π/2.
    double reIm = 0, reRe = 0;
    for (const std::complex<double> z : values) reIm += z.real() * z.imag(), reRe += z.real() * z.real();
    // Without real parts, and also without samples, the slope would be 0/0; the line is then taken
    // as vertical.
    return reRe == 0 ? std::numbers::pi / 2 : std::atan(reIm / reRe);
}

}  // namespace

StatisticsRun GenerateRandomCouplingMachines(Model& model, const CouplingMachines& machines, RandomGenerator& random,
                                             const StatisticsProgress& progress)
{
    // Checked before the model is touched, so a refused run leaves kicks and coupling settings as
    // they were.
    if (!HasRandomSkewErrors(model.Settings.KickErrorSettings.RandomSkew)) {
        return {.Outcome = Status::Incomplete, .Message = NoRandomErrors};
    }
    Coupling& coupling = model.Coupling;
    coupling.DifferenceHarmonic = machines.DifferenceHarmonic;
    coupling.SumHarmonic = machines.SumHarmonic;
    coupling.SummedCoupling = coupling.SummedSumCoupling = false;
    coupling.CouplingCorrectorShown[0] = coupling.CouplingCorrectorShown[1] = false;

    const int n = model.Lattice.UnitCount, observer = std::clamp(machines.ObserverUnit, 1, n);
    // A negative count becomes 0, which yields no samples and ends as incomplete.
    const int count = std::clamp(machines.MachineCount, 0, MaxMachines);
    StatisticsRun run;
    run.Samples.reserve(static_cast<std::size_t>(count));
    for (int machine = 1; machine <= count; ++machine) {
        // Asked before each machine with the number already finished; a refusal ends the run but
        // keeps the samples so far.
        if (progress && !progress(machine - 1, machines.MachineCount)) break;
        // Without clearing, the errors of successive machines would add up. The kicks held before
        // the run are lost.
        for (int k = 1; k <= n; ++k) model.Orbit.KickArray[k] = {};
        AddErrors(model, Study::Ring, ErrorKind::Skew, true, random);
        AddErrors(model, Study::Ring, ErrorKind::Skew, false, random);
        // The range starts and ends at the observer, the one unit whose values are read.
        const CouplingCoefficients at =
            ComputeCouplingCoefficients(model, machines.DifferenceHarmonic, machines.SumHarmonic, {observer, observer});
        const CouplingPoint& point = at.At(observer);
        run.Samples.push_back({point.C.real(), point.C.imag(), point.K.real(), point.K.imag()});
    }
    if (run.Samples.empty()) run.Outcome = Status::Incomplete;
    return run;
}

CouplingSummary SummariseCouplingStatistics(std::span<const StatisticsSample> samples)
{
    std::vector<std::complex<double>> c, k;
    std::vector<double> moduliC, moduliK;
    for (const StatisticsSample& s : samples) {
        c.emplace_back(s.Quantity1, s.Quantity2);
        k.emplace_back(s.Quantity3, s.Quantity4);
        moduliC.push_back(std::abs(c.back()));
        moduliK.push_back(std::abs(k.back()));
    }
    CouplingSummary summary{.DataSetCount = static_cast<int>(samples.size()),
                            .C = Summarise(moduliC),
                            .K = Summarise(moduliK),
                            .MeanAngleC = MeanAngle(c),
                            .MeanAngleK = MeanAngle(k)};
    // Each histogram gets the maximum of its own moduli.
    summary.BinsC = HistogramOf(moduliC, summary.C.Maximum);
    summary.BinsK = HistogramOf(moduliK, summary.K.Maximum);
    // Both take the larger peak count: 12 and 30 both become 30.
    summary.BinsC.MaxCount = summary.BinsK.MaxCount = std::max(summary.BinsC.MaxCount, summary.BinsK.MaxCount);
    return summary;
}

}  // namespace kesta
