// What the statistics windows make of a data set: the maximum, mean and rms of one quantity over the machines, and
// its histogram of ten bins from 0 to a round limit above the maximum.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/model/statistics_data.h"

namespace kesta {

inline constexpr int HistogramBins = 10;

/// The rms is the deviation about the mean.
struct SampleSummary {
    double Maximum = 0, Mean = 0, Rms = 0;
};

SampleSummary Summarise(std::span<const double> values);

struct Histogram {
    std::array<int, HistogramBins> Counts{};  ///< bin k + 1 is element k
    int MaxCount = 0;                         ///< the largest count: the histogram's full height
    double Limit = 1;                         ///< the right end of its axis

    /// Every value lay below 1e-10, so that all went into bin 1.
    bool AllInFirstBin() const;
};

/// Bin k (1..10) holds the values in [(k − 1)·limit/10, k·limit/10): a value on an edge goes to the upper bin, bin 1
/// also holds those below 0 and bin 10 everything from 0.9·limit up. With a maximum below 1e-10 every value is
/// counted in bin 1. The counts add up to the number of values.
Histogram BinHistogram(std::span<const double> values, double maximum, double limit);

/// The histogram of `values` up to `NiceScaleLimit` of their maximum.
Histogram HistogramOf(std::span<const double> values, double maximum);

/// One field of every sample.
std::vector<double> FieldOf(std::span<const StatisticsSample> samples, double StatisticsSample::*field,
                            double scale = 1);

}  // namespace kesta
