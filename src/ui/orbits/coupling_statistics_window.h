// The statistics window of the coupling runs: the moduli of C and K as two histograms with their maxima, means and
// rms values, or every C and K as a spoke in the complex plane with the line of their mean direction.
#pragma once

#include <vector>

#include "core/orbits/coupling_statistics.h"
#include "ui/orbits/statistics_window.h"

namespace kesta::ui {

class TCouplingStatisticsWindow : public TStatisticsPageWindow {
public:
    /// Copies the coupling data set when it opens.
    TCouplingStatisticsWindow(platform::Window& owner, Model& model);

    StatisticsPage Page() const override;
    std::string EpsText() const override;

    const CouplingSummary& Summary() const { return summary_; }
    bool PhaseShown() const { return phase_; }

protected:
    /// "Moduli" (106) and "Phase" (107); the two "Not used" buttons do nothing.
    void Choose(int button) override;
    void PaintPage(platform::Canvas& canvas, const StatisticsPage& page) const override;
    void PrintPage(platform::Canvas& canvas, const PrinterMetrics& metrics, const StatisticsPage& page) const override;
    const char* PrintFailureCaption() const override { return "INFORMATION"; }

private:
    std::vector<StatisticsSample> samples_;
    CouplingSummary summary_;
    bool phase_ = false;
};

/// Opens the window of the last coupling run; it blocks `owner` until "Finished".
TCouplingStatisticsWindow& OpenCouplingStatisticsWindow(platform::Window& owner, Model& model);

/// The EPS file of the phase view: the spokes of every C and K and their mean directions.
std::string ComposeCouplingPhaseEps(const StatisticsPage& page, std::span<const StatisticsSample> samples,
                                    const CouplingSummary& summary, bool monochrome);

}  // namespace kesta::ui
