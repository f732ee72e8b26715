#include "core/orbits/coupling_statistics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "core/fits/coupling_coefficients.h"
#include "core/model/plot_limits.h"
#include "core/orbits/error_generators.h"

namespace kesta {
namespace {

bool HasRandomSkewErrors(const RandomSkewErrors& e)
{
    return e.DipoleSigma != 0 || e.QuadrupoleSigma != 0 || e.SeriesSigma != 0 || e.QuadTiltSigma != 0 ||
           e.SextupoleShiftSigma != 0;
}

/// Every modulus below this counts as none: all of them go to the first bin.
constexpr double NoModulus = 1e-10;

ModulusStatistics Evaluate(std::span<const double> values)
{
    ModulusStatistics s;
    const double n = static_cast<double>(values.size());
    if (values.empty()) return s;
    s.Maximum = *std::ranges::max_element(values);
    double sum = 0;
    for (const double v : values) sum += v;
    s.Mean = sum / n;
    double squares = 0;
    for (const double v : values) squares += (v - s.Mean) * (v - s.Mean);
    s.Rms = std::sqrt(squares / n);
    s.Limit = NiceScaleLimit(s.Maximum);
    if (s.Maximum < NoModulus) {
        s.Bins[0] = static_cast<int>(values.size());
    } else {
        // Bin k holds the values below k tenths of the limit and not in a lower bin, so that a value on an edge
        // goes to the upper one; the last bin holds everything from 0.9·limit up.
        const double tenth = 0.1 * s.Limit;
        for (const double v : values) {
            int bin = 10;
            for (int k = 1; k <= 9 && bin == 10; ++k) {
                if (v < k * tenth) bin = k;
            }
            ++s.Bins[static_cast<std::size_t>(bin - 1)];
        }
    }
    s.LargestBin = *std::ranges::max_element(s.Bins);
    return s;
}

/// The angle of the least-squares line through the origin.
double MeanAngle(std::span<const std::complex<double>> values)
{
    double reIm = 0, reRe = 0;
    for (const std::complex<double> z : values) reIm += z.real() * z.imag(), reRe += z.real() * z.real();
    return reRe == 0 ? std::numbers::pi / 2 : std::atan(reIm / reRe);
}

}  // namespace

StatisticsRun GenerateRandomCouplingMachines(Model& model, const CouplingMachines& machines, RandomGenerator& random,
                                             const StatisticsProgress& progress)
{
    if (!HasRandomSkewErrors(model.Settings.KickErrorSettings.RandomSkew)) {
        return {.Outcome = Status::Incomplete, .Message = NoRandomErrors};
    }
    Coupling& coupling = model.Coupling;
    coupling.DifferenceHarmonic = machines.DifferenceHarmonic;
    coupling.SumHarmonic = machines.SumHarmonic;
    coupling.SummedCoupling = coupling.SummedSumCoupling = false;
    coupling.CouplingCorrectorShown[0] = coupling.CouplingCorrectorShown[1] = false;

    const int n = model.Lattice.UnitCount, observer = std::clamp(machines.ObserverUnit, 1, n);
    const int count = std::clamp(machines.MachineCount, 0, MaxMachines);
    const Orbit kept = model.Orbit;
    StatisticsRun run;
    run.Samples.reserve(static_cast<std::size_t>(count));
    for (int machine = 1; machine <= count; ++machine) {
        if (progress && !progress(machine - 1, machines.MachineCount)) break;
        for (int k = 1; k <= n; ++k) model.Orbit.KickArray[k] = {};
        AddErrors(model, ErrorKind::Skew, true, random);
        AddErrors(model, ErrorKind::Skew, false, random);
        const CouplingCoefficients at =
            ComputeCouplingCoefficients(model, machines.DifferenceHarmonic, machines.SumHarmonic, {observer, observer});
        const CouplingPoint& point = at.At(observer);
        run.Samples.push_back({point.C.real(), point.C.imag(), point.K.real(), point.K.imag()});
    }
    model.Orbit = kept;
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
                            .C = Evaluate(moduliC),
                            .K = Evaluate(moduliK),
                            .MeanAngleC = MeanAngle(c),
                            .MeanAngleK = MeanAngle(k)};
    summary.FullHeight = std::max(summary.C.LargestBin, summary.K.LargestBin);
    return summary;
}

}  // namespace kesta
