/*
 * Checks that the histogram puts a sample into bins up to a rounded limit and that the summary
 * statistics match hand-computed values. Each case is summarised first, because the histogram
 * takes the sample's maximum as its second argument.
 */
#include "core/orbits/statistics_histogram.h"

#include <numeric>

#include <gtest/gtest.h>

#include "base/random.h"

namespace kesta {
namespace {

struct BinCase {
    const char* Name;
    std::vector<double> Values;
    std::array<int, HistogramBins> Counts;
    double Limit;
};

void PrintTo(const BinCase& c, std::ostream* os)
{
    *os << c.Name;
}

class HistogramTest : public ::testing::TestWithParam<BinCase> {};

TEST_P(HistogramTest, CountsEachValueInItsBin)
{
    const BinCase& row = GetParam();
    const Histogram h = HistogramOf(row.Values, Summarise(row.Values).Maximum);
    EXPECT_EQ(h.Counts, row.Counts);
    // The limit is the maximum raised to a round figure: 10 stays 10, 0.3 becomes 0.35, and a
    // sample of zeros gets 1. With 0.35 a bin is 0.035 wide, so 0.29 falls at index 8.
    EXPECT_DOUBLE_EQ(h.Limit, row.Limit);
    EXPECT_EQ(h.MaxCount, *std::ranges::max_element(row.Counts));
}

INSTANTIATE_TEST_SUITE_P(
    Bins, HistogramTest,
    ::testing::Values(
        // A value on an edge counts in the upper bin; 9 and 10 share the last.
        BinCase{"ValuesOnEdges", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 2}, 10},
        // Negative tune shifts fall into bin 1.
        BinCase{"NegativeShifts", {-0.2, -0.01, 0.05, 0.29, 0.3}, {2, 1, 0, 0, 0, 0, 0, 0, 2, 0}, 0.35},
        // All below 1e-10: bin 1 holds every value.
        BinCase{"AllNearZero", {0, -1e-12, 0}, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1}),
    [](const auto& info) { return std::string{info.param.Name}; });

TEST(Histogram, CountsAddUpToTheSample)
{
    RandomGenerator random{7};
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i) values.push_back(random.Uniform() * 3 - 0.5);
    const Histogram h = HistogramOf(values, Summarise(values).Maximum);
    EXPECT_EQ(std::accumulate(h.Counts.begin(), h.Counts.end(), 0), 1000);
}

TEST(Histogram, RmsIsTheDeviationAboutTheMean)
{
    const std::vector<double> values{2, 4, 4, 4, 5, 5, 7, 9};
    const SampleSummary s = Summarise(values);
    EXPECT_DOUBLE_EQ(s.Maximum, 9);
    EXPECT_DOUBLE_EQ(s.Mean, 5);
    // The squared deviations from 5 sum to 32; divided by all 8 values that gives 4, hence 2. A
    // divisor of 7 would give about 2.14.
    EXPECT_DOUBLE_EQ(s.Rms, 2);
}

}  // namespace
}  // namespace kesta
