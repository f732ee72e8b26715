/*
 * Reduces a set of values to its summary and bins it for display; HistogramOf chooses the axis
 * limit and leaves the counting to BinHistogram.
 */
#include "core/orbits/statistics_histogram.h"

#include <algorithm>
#include <cmath>

#include "core/model/plot_limits.h"

namespace kesta {

namespace {
constexpr double Negligible = 1e-10;
}

SampleSummary Summarise(std::span<const double> values)
{
    // An empty set gives zeros; below, it would have no maximum and divide by 0.
    if (values.empty()) return {};
    // The largest signed value, not the largest magnitude: -5 and 2 give 2.
    SampleSummary s{.Maximum = *std::ranges::max_element(values)};
    double sum = 0;
    for (const double v : values) sum += v;
    s.Mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (const double v : values) squares += (v - s.Mean) * (v - s.Mean);
    // Divides by the number of values, not by one less: 1 and 3 give a mean of 2 and an rms of 1.
    s.Rms = std::sqrt(squares / static_cast<double>(values.size()));
    return s;
}

// Judged from the counts alone; an empty histogram gives false.
bool Histogram::AllInFirstBin() const
{
    int total = 0;
    for (const int count : Counts) total += count;
    return total > 0 && Counts[0] == total;
}

Histogram BinHistogram(std::span<const double> values, double maximum, double limit)
{
    Histogram h{.Limit = limit};
    const int total = static_cast<int>(values.size());
    // Written as a negation so that a NaN maximum also lands here.
    if (!(maximum >= Negligible)) {
        h.Counts[0] = total;
    } else {
        // Counts below each edge, then the differences of neighbours.
        std::array<int, HistogramBins> below{};
        // Set to the total rather than counted, so values beyond the limit fall into the last bin
        // and the counts add up. With limit 5, the values 0.2, 0.5 and 4.9 give below = 1, 2, ...,
        // 2, 3 and one count each in bins 1, 2 and 10.
        below[HistogramBins - 1] = total;
        for (int k = 1; k < HistogramBins; ++k) {
            const double edge = k * (0.1 * limit);
            below[k - 1] = static_cast<int>(std::ranges::count_if(values, [&](double v) { return v < edge; }));
        }
        h.Counts[0] = below[0];
        for (int k = 1; k < HistogramBins; ++k) h.Counts[k] = below[k] - below[k - 1];
    }
    h.MaxCount = *std::ranges::max_element(h.Counts);
    return h;
}

Histogram HistogramOf(std::span<const double> values, double maximum)
{
    return BinHistogram(values, maximum, NiceScaleLimit(maximum));
}

std::vector<double> FieldOf(std::span<const StatisticsSample> samples, double StatisticsSample::*field, double scale)
{
    std::vector<double> values;
    values.reserve(samples.size());
    for (const StatisticsSample& s : samples) values.push_back(s.*field * scale);
    return values;
}

}  // namespace kesta
