// The page of a statistics window: two histograms of ten bins, a table of maxima, means and rms values, and their
// texts. The page is worked out once from the data set and the view on show; the screen, the printed sheet and the
// EPS file are three layouts of it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/model/statistics_data.h"
#include "core/orbits/statistics_histogram.h"
#include "platform/canvas.h"
#include "ui/common/printer_pages.h"
#include "ui/graphs/eps/eps_document.h"

namespace kesta::ui {

/// One histogram of the page.
struct StatisticsPlot {
    std::string Title;       ///< on the screen
    std::string PaperTitle;  ///< printed and in the EPS file
    Histogram Bins;
    std::string AxisLabel;
    double AxisLimit = 1;  ///< the value at the right end of the full width
    /// Of the full width, the part that the histogram's ten cells take: below 1 when it is drawn on the scale of
    /// the other histogram's axis.
    double WidthFraction = 1;
    bool FilledCells = false;         ///< the bars fill their cells, without gaps
    bool BarsWhenAllInFirst = false;  ///< the bar of bin 1 is drawn even when it holds every value (screen, paper)
};

struct StatisticsRow {
    std::string Caption;
    std::string Value;  ///< as shown: a count 6 wide, a real 12 wide with 6 decimals
};

enum class StatisticsLayout {
    Orbit,       ///< axis labels centred under the axes
    Modulation,  ///< axis labels left-aligned, captions a little wider
};

struct StatisticsPage {
    StatisticsLayout Layout = StatisticsLayout::Orbit;
    std::string Title;
    std::string StatisticsLine;  ///< global or local, empty for none
    std::array<StatisticsPlot, 2> Plots;
    StatisticsRow CountRow;
    std::optional<StatisticsRow> SecondRow;  ///< a row left blank is present with empty texts
    /// Two groups of rows, each group of the upper and then of the lower histogram's quantity.
    std::array<std::vector<StatisticsRow>, 2> ValueRows;
    bool LowerLabelRaised = false;  ///< in the EPS file the lower axis label stands 5 points higher
    int DataSetCount = 0;
};

/// The view of a `TStatisticsWindow`: which quantities are on show.
struct StatisticsView {
    bool ShowHorizontal = true;  ///< beta-modulation kinds: the plane on show
    bool ShowPeakPeak = true;    ///< orbit kinds: peak-to-peak values, else the absolute excursions
};

/// What the page is made of, besides the view.
struct StatisticsSource {
    StatisticsKind Kind = StatisticsKind::ClosedOrbits;
    std::vector<StatisticsSample> Samples;
    int RejectedCount = 0;
    int ObservationUnit = 0;  ///< of the run; 0 for global statistics
    Plane CorrectionPlane = Plane::Horizontal;
    bool ClosedRing = false;  ///< phase spreads are shown as tune spreads
};

/// The page of the orbit kinds ("TS", "CS", "CC") and the beta-modulation kinds ("ES", "BS").
StatisticsPage MakeStatisticsPage(const StatisticsSource& source, const StatisticsView& view);

/// The counts and the reals as the tables show them.
std::string CountText(int count, int width = 6);
std::string RealText(double value);

/// The three layouts.
void PaintStatisticsPage(platform::Canvas& canvas, const StatisticsPage& page);
/// The parts of the screen that every view shares: the frame with its plot areas and boxes, and the title and table.
void PaintStatisticsFrame(platform::Canvas& canvas);
void PaintStatisticsTable(platform::Canvas& canvas, const StatisticsPage& page);
void PrintStatisticsPage(platform::Canvas& canvas, const PrinterMetrics& metrics, const StatisticsPage& page,
                         bool monochrome);
std::string ComposeStatisticsEps(const StatisticsPage& page, bool monochrome);
/// The lines that begin every statistics EPS file: its box, font and origin.
void WriteStatisticsEpsHeader(EpsDocument& eps);
/// Lines composed apart, such as those of `WriteEpsGrid`, one statement each.
void AppendEpsLines(EpsDocument& eps, const std::string& lines);

}  // namespace kesta::ui
