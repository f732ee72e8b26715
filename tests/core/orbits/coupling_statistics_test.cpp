#include "core/orbits/coupling_statistics.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/fits/coupling_coefficients.h"
#include "core/orbits/error_generators.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using std::numbers::pi;

/// Skew gradients in the quadrupoles, random and systematic, in proportion to their strengths.
Model RingWithSkewErrors(double sigma)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomSkew.QuadrupoleSigma = sigma;
    model.Settings.KickErrorSettings.SystematicSkew.InQuadrupoles = 0.2 * sigma;
    model.Orbit.KickArray[3] = {2e-5, 2e-5};
    model.Coupling.SummedCoupling = model.Coupling.SummedSumCoupling = true;
    model.Coupling.CouplingCorrectorShown = {true, true, true};
    return model;
}

CouplingMachines Machines(const Model& model, int count, int observer)
{
    return {.MachineCount = count,
            .DifferenceHarmonic = RoundToInt(model.Twiss.TuneX - model.Twiss.TuneZ),
            .SumHarmonic = RoundToInt(model.Twiss.TuneX + model.Twiss.TuneZ),
            .ObserverUnit = observer};
}

/// Each record holds C and K of its machine's errors at the observer, as the coefficients over the whole ring give
/// them; the model takes the single-harmonic state of the run and keeps the errors of its last machine.
TEST(RandomCouplingMachines, EachRecordIsTheCouplingOfItsErrorsAtTheObserver)
{
    Model model = RingWithSkewErrors(1e-3);
    const CouplingMachines machines = Machines(model, 4, 5);
    RandomGenerator random{23};
    const StatisticsRun run = GenerateRandomCouplingMachines(model, machines, random, {});
    ASSERT_EQ(run.Outcome, Status::Ok);
    ASSERT_EQ(run.Samples.size(), 4U);
    EXPECT_EQ(model.Coupling.DifferenceHarmonic, machines.DifferenceHarmonic);
    EXPECT_EQ(model.Coupling.SumHarmonic, machines.SumHarmonic);
    EXPECT_FALSE(model.Coupling.SummedCoupling || model.Coupling.SummedSumCoupling);
    EXPECT_FALSE(model.Coupling.CouplingCorrectorShown[0] || model.Coupling.CouplingCorrectorShown[1]);

    Model copy = model;
    RandomGenerator again{23};
    for (const StatisticsSample& sample : run.Samples) {
        for (int k = 1; k <= copy.Lattice.UnitCount; ++k) copy.Orbit.KickArray[k] = {};
        AddErrors(copy, Study::Ring, ErrorKind::Skew, true, again);
        AddErrors(copy, Study::Ring, ErrorKind::Skew, false, again);
        ASSERT_EQ(ComputeRingCoupling(copy), Status::Ok);
        const CouplingPoint& point = copy.Coupling.Coefficients[5];
        EXPECT_NEAR(sample.Quantity1, point.C.real(), 1e-14);
        EXPECT_NEAR(sample.Quantity2, point.C.imag(), 1e-14);
        EXPECT_NEAR(sample.Quantity3, point.K.real(), 1e-14);
        EXPECT_NEAR(sample.Quantity4, point.K.imag(), 1e-14);
        EXPECT_GT(std::abs(point.C), 0);
    }
    EXPECT_EQ(model.Orbit.KickArray, copy.Orbit.KickArray);
}

/// The coefficients are linear in the errors: the same draws with twice the sigmas give twice every record.
TEST(RandomCouplingMachines, TwiceTheErrorsGiveTwiceTheCoupling)
{
    Model weak = RingWithSkewErrors(5e-4), strong = RingWithSkewErrors(1e-3);
    RandomGenerator a{5}, b{5};
    const StatisticsRun one = GenerateRandomCouplingMachines(weak, Machines(weak, 50, 1), a, {});
    const StatisticsRun two = GenerateRandomCouplingMachines(strong, Machines(strong, 50, 1), b, {});
    ASSERT_EQ(one.Samples.size(), 50U);
    ASSERT_EQ(two.Samples.size(), 50U);
    for (std::size_t i = 0; i < one.Samples.size(); ++i) {
        const StatisticsSample &s = one.Samples[i], &t = two.Samples[i];
        const double size = std::hypot(s.Quantity1, s.Quantity2, std::hypot(s.Quantity3, s.Quantity4));
        EXPECT_NEAR(t.Quantity1, 2 * s.Quantity1, 1e-12 * size);
        EXPECT_NEAR(t.Quantity2, 2 * s.Quantity2, 1e-12 * size);
        EXPECT_NEAR(t.Quantity3, 2 * s.Quantity3, 1e-12 * size);
        EXPECT_NEAR(t.Quantity4, 2 * s.Quantity4, 1e-12 * size);
    }
}

TEST(RandomCouplingMachines, StopsWhenAskedAndRefusesWithoutRandomErrors)
{
    Model model = RingWithSkewErrors(1e-3);
    RandomGenerator random{1};
    const StatisticsRun stopped = GenerateRandomCouplingMachines(model, Machines(model, 1000, 1), random,
                                                                 [](int done, int) { return done < 399; });
    EXPECT_EQ(stopped.Outcome, Status::Ok);
    EXPECT_EQ(stopped.Samples.size(), 399U);
    const StatisticsRun first =
        GenerateRandomCouplingMachines(model, Machines(model, 5, 1), random, [](int, int) { return false; });
    EXPECT_EQ(first.Outcome, Status::Incomplete);
    EXPECT_TRUE(first.Samples.empty());

    model.Settings.KickErrorSettings.RandomSkew = {};  // the systematic errors alone
    model.Coupling.SummedCoupling = true;
    const StatisticsRun none = GenerateRandomCouplingMachines(model, Machines(model, 5, 1), random, {});
    EXPECT_EQ(none.Outcome, Status::Incomplete);
    EXPECT_EQ(none.Message, NoRandomErrors);
    EXPECT_TRUE(model.Coupling.SummedCoupling);  // a refused run changes nothing
}

std::vector<StatisticsSample> Samples(const std::vector<std::complex<double>>& c,
                                      const std::vector<std::complex<double>>& k)
{
    std::vector<StatisticsSample> samples;
    for (std::size_t i = 0; i < c.size(); ++i) {
        samples.push_back({c[i].real(), c[i].imag(), k[i].real(), k[i].imag()});
    }
    return samples;
}

/// Moduli 1 to 10: limit 10, the value on an edge in the upper bin, the last bin from 0.9·limit; the mean and the
/// rms deviation about it; both histograms share the larger full height.
TEST(CouplingSummary, BinsModuliAndSharesOneFullHeight)
{
    std::vector<std::complex<double>> c, k;
    for (int i = 1; i <= 10; ++i) {
        c.push_back(std::polar(double(i), 0.3 * i));
        k.emplace_back(0.001 * (i <= 7 ? 1 : 2), 0);
    }
    const CouplingSummary s = SummariseCouplingStatistics(Samples(c, k));
    EXPECT_EQ(s.DataSetCount, 10);
    EXPECT_NEAR(s.C.Maximum, 10, 1e-12);
    EXPECT_EQ(s.BinsC.Limit, 10);
    EXPECT_EQ(s.BinsC.Counts, (std::array{0, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_NEAR(s.C.Mean, 5.5, 1e-12);
    EXPECT_NEAR(s.C.Rms, std::sqrt(8.25), 1e-12);
    EXPECT_NEAR(s.BinsK.Limit, 0.0025, 1e-15);
    EXPECT_EQ(s.BinsC.MaxCount, 7);  // the larger full height, that of |K|
    EXPECT_EQ(s.BinsK.MaxCount, 7);
}

/// The directions of the least-squares lines through the origin; with no real part at all the angle is π/2, and a
/// sample without coupling puts every data set in bin 1 on the axis of limit 1.
TEST(CouplingSummary, MeanAnglesAreThoseOfTheFittedLines)
{
    const struct {
        std::vector<std::complex<double>> C;
        double Angle;
    } cases[] = {
        {{{1e-3, 2e-3}, {-2e-3, -4e-3}, {0.5e-3, 1e-3}}, std::atan(2.0)},
        {{{0, 1e-3}, {0, -3e-3}}, pi / 2},
        {{{0, 0}, {0, 0}}, pi / 2},
        {{{1e-3, 1e-3}, {1e-3, -1e-3}}, 0},
    };
    for (const auto& row : cases) {
        const CouplingSummary s = SummariseCouplingStatistics(Samples(row.C, row.C));
        EXPECT_NEAR(s.MeanAngleC, row.Angle, 1e-12);
        EXPECT_NEAR(s.MeanAngleK, row.Angle, 1e-12);
    }
    const CouplingSummary none =
        SummariseCouplingStatistics(Samples({{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(none.BinsC.Limit, 1);
    EXPECT_EQ(none.BinsC.Counts[0], 3);
    EXPECT_TRUE(none.BinsC.AllInFirstBin());
    const CouplingSummary limits = SummariseCouplingStatistics(Samples({{0.0032, 0}}, {{0, 0.00087}}));
    EXPECT_NEAR(limits.BinsC.Limit, 0.0035, 1e-15);
    EXPECT_NEAR(limits.BinsK.Limit, 0.0009, 1e-15);
}

}  // namespace
}  // namespace kesta
