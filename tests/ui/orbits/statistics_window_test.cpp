/*
 * Checks orbit and optics statistics on their way from samples to the page, the EPS text and the
 * window that shows them. Made-up samples with simple maxima and means go through
 * MakeStatisticsPage, whose result ComposeStatisticsEps turns into PostScript; the window takes
 * its samples from the model instead. The last test fills the model by a real run of random
 * machines and compares the rms with theory. A sample holds four values, and the kind of
 * statistics and the view decide which of them a plot shows.
 */
#include "ui/orbits/statistics_window.h"

#include <QLineEdit>
#include <QTest>
#include <csignal>
#include <numbers>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "base/text_file.h"
#include "platform/answers.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/common/layout_steps.h"
#include "ui/graphs/graph_fixtures.h"
#include "ui/orbits/statistics_run.h"

namespace kesta::ui {
namespace {

using test::OwnerWindow;

// The index runs from 1 to count, so a value proportional to it peaks at its factor times count.
std::vector<StatisticsSample> Samples(int count, auto make)
{
    std::vector<StatisticsSample> samples;
    for (int i = 1; i <= count; ++i) samples.push_back(make(i));
    return samples;
}

// A unit other than 0 makes the statistics local to that element. The closed-ring flag is not set
// here; a test that needs it sets it afterwards.
StatisticsSource Source(StatisticsKind kind, std::vector<StatisticsSample> samples, int rejected = 0, int unit = 0)
{
    return {.Kind = kind, .Samples = std::move(samples), .RejectedCount = rejected, .ObservationUnit = unit};
}

// The line ends are part of the search, so a fragment of a longer line does not count. The first
// line of a text has none before it and cannot be found this way.
bool HasLine(const std::string& eps, std::string_view line)
{
    return eps.find("\r\n" + std::string{line} + "\r\n") != std::string::npos;
}

TEST(StatisticsPage, TheCorrectedOrbitsAreDrawnOnTheScaleOfTheUncorrectedAxis)
{
    // Before: up to 0.019 m (limit 0.02); after: up to 0.0042 m (limit 0.0045).
    const StatisticsSource source =
        Source(StatisticsKind::CorrectedOrbits,
               Samples(20,
                       [](int i) {
                           // The first two values belong to the peak-to-peak view and reach 0.019
                           // and 0.0042 at i = 20.
                           return StatisticsSample{0.00095 * i, 0.00021 * i, 0.0005 * i, 0.0001 * i};
                       }),
               3);
    const StatisticsPage page = MakeStatisticsPage(source, {.ShowPeakPeak = true});
    const StatisticsPlot& before = page.Plots[0];
    const StatisticsPlot& after = page.Plots[1];
    EXPECT_DOUBLE_EQ(before.Bins.Limit, 0.02);
    EXPECT_DOUBLE_EQ(after.Bins.Limit, 0.0045);
    // A value v lies at v / 0.0045 of the lower cells, which span 0.0045 / 0.02 of the width: at v / 0.02 of it, as
    // on the upper axis, whose limit the lower axis shows. The maxima (0.0042 / 0.019) would put it 2 % off.
    EXPECT_DOUBLE_EQ(after.WidthFraction, 0.0045 / 0.02);
    EXPECT_DOUBLE_EQ(after.AxisLimit, 0.02);
    // The count covers the rejected machines as well: 20 samples and 3 rejected make 23.
    EXPECT_EQ(page.CountRow.Value, "    23");
    EXPECT_EQ(page.SecondRow->Value, "     3");

    // In the absolute view both histograms share one full height.
    const StatisticsPage absolute = MakeStatisticsPage(source, {.ShowPeakPeak = false});
    EXPECT_EQ(absolute.Plots[0].Bins.MaxCount, absolute.Plots[1].Bins.MaxCount);
    EXPECT_EQ(absolute.Plots[1].PaperTitle, "Distribution of final horiz. abs. max. orbit excursions");
}

TEST(StatisticsPage, TheTablesShowMaximumMeanAndRmsOfTheViewOnShow)
{
    // Built in a lambda called on the spot, so that the source can be const although its ring flag
    // is set after Source returns. The first and third values are the horizontal plane's, the
    // second and fourth the vertical one's.
    const StatisticsSource ring = [] {
        StatisticsSource s = Source(StatisticsKind::RingModulation,
                                    Samples(4,
                                            [](int i) {
                                                return StatisticsSample{0.01 * i, -0.02 * i, 0.1 * i, 0.2 * i};
                                            }),
                                    2);
        s.ClosedRing = true;
        return s;
    }();
    const StatisticsPage h = MakeStatisticsPage(ring, {.ShowHorizontal = true});
    EXPECT_EQ(h.CountRow.Value, "     6");
    EXPECT_EQ(h.SecondRow->Caption, "Unstable machines removed");
    // The samples are 0.01, 0.02, 0.03 and 0.04: the largest is 0.04 and the mean 0.1 / 4 = 0.025.
    EXPECT_EQ(h.ValueRows[0][0].Value, "    0.040000");
    EXPECT_EQ(h.ValueRows[0][1].Value, "    0.025000");
    // Phase spreads of a closed ring are tune spreads.
    EXPECT_EQ(h.ValueRows[1][0].Caption, "Max. tune spread (dQ)");
    // The largest phase spread is 0.1 × 4 = 0.4 rad, and a phase of 2π is one unit of tune.
    EXPECT_EQ(h.ValueRows[1][0].Value, RealText(0.4 / (2 * std::numbers::pi)));
    EXPECT_EQ(h.Plots[1].AxisLabel, "Delta Q");
    // The vertical plane's signed maximum: all negative, every value in bin 1.
    const StatisticsPage v = MakeStatisticsPage(ring, {.ShowHorizontal = false});
    // The values run from -0.02 down to -0.08, and the signed maximum is the one nearest zero, not
    // the largest in size.
    EXPECT_EQ(v.ValueRows[0][0].Value, "   -0.020000");
    EXPECT_TRUE(v.Plots[0].Bins.AllInFirstBin());

    // The copy still carries two rejected machines, so the second row disappears because of the
    // kind and not for want of a count.
    StatisticsSource line = ring;
    line.Kind = StatisticsKind::LineModulation;
    line.ClosedRing = false;
    const StatisticsPage l = MakeStatisticsPage(line, {});
    EXPECT_FALSE(l.SecondRow.has_value());
    EXPECT_EQ(l.Plots[1].AxisLabel, "Delta mu");
    EXPECT_EQ(l.ValueRows[1][2].Caption, "RMS betatron phase spread [rad]");

    const StatisticsPage local = MakeStatisticsPage(Source(StatisticsKind::ClosedOrbits,
                                                           Samples(2,
                                                                   [](int i) {
                                                                       return StatisticsSample{999, 999, 0.001 * i, 0};
                                                                   }),
                                                           0, 7),
                                                    {.ShowPeakPeak = false});
    EXPECT_EQ(local.StatisticsLine, "Local statistics at element no.    7");
    EXPECT_EQ(local.ValueRows[0][0].Caption, "Abs. max. hor. excursion [m]");
}

TEST(StatisticsEps, BarsGridsAndLabelsAreWrittenAtTheirPoints)
{
    // Bin 1 holds 5 of a full height of 10: 90 × 5.001 / 10 rounds to 45, so the bar reaches 150 + 45 − 2.
    std::vector<StatisticsSample> samples = Samples(5, [](int) { return StatisticsSample{0.05, 0, 0, 0}; });
    // These ten share one bin and set the full height, against which the five in bin 1 are drawn
    // at half.
    for (int i = 0; i < 10; ++i) samples.push_back({0.95, 0, 0, 0});
    const StatisticsPage page = MakeStatisticsPage(Source(StatisticsKind::ClosedOrbits, samples), {});
    ASSERT_EQ(page.Plots[0].Bins.MaxCount, 10);
    // The flag chooses shades of grey; without it the colours are written, as the last check
    // shows.
    const std::string eps = ComposeStatisticsEps(page, true);
    EXPECT_TRUE(eps.starts_with("%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 25 80 525 380\r\n"));
    EXPECT_TRUE(eps.ends_with("showpage\r\n%%EOF\r\n"));
    EXPECT_TRUE(HasLine(eps, "/Helvetica findfont 9 scalefont setfont"));
    EXPECT_TRUE(HasLine(eps, "60 110 translate"));
    // The four corners are searched as one piece, so their order counts too: a bar 20 points wide,
    // from the base line at 150 up to 193 and back.
    EXPECT_NE(eps.find("27 150 moveto\r\n47 150 lineto\r\n47 193 lineto\r\n27 193 lineto\r\nclosepath fill\r\n"),
              std::string::npos);
    EXPECT_TRUE(HasLine(eps, " 0 setgray"));
    EXPECT_NE(eps.find("5 233 moveto\r\n( 10) show"), std::string::npos);
    // The vertical values, all 0, give no bar, but the bar block is whole.
    EXPECT_EQ(eps.find("12 moveto"), std::string::npos);
    EXPECT_TRUE(HasLine(eps, "grestore"));
    EXPECT_TRUE(HasLine(ComposeStatisticsEps(page, false), "1 0 0 setrgbcolor"));
}

TEST(StatisticsEps, GhostscriptDrawsEveryKindInsideItsBox)
{
    const kesta::test::ScratchFolder folder;
    // The sine spreads the samples over several bins yet keeps them positive; the first value, for
    // one, stays between 0.005 and 0.015.
    const auto wave = [](int i) {
        const double s = std::sin(i * 0.7);
        return StatisticsSample{0.01 + 0.005 * s, 0.004 + 0.001 * s, 0.006 + 0.002 * s, 0.002 + 0.001 * s};
    };
    for (const StatisticsKind kind :
         {StatisticsKind::Trajectories, StatisticsKind::ClosedOrbits, StatisticsKind::CorrectedOrbits,
          StatisticsKind::LineModulation, StatisticsKind::RingModulation}) {
        for (const bool first : {true, false}) {
            // Both flags flip together, so each kind is drawn with either setting of whichever
            // flag it goes by.
            const StatisticsPage page = MakeStatisticsPage(Source(kind, Samples(300, wave), 4),
                                                           {.ShowHorizontal = first, .ShowPeakPeak = first});
            const std::string text = ComposeStatisticsEps(page, false);
            const std::filesystem::path path = folder / "statistics.eps";
            // Each pass writes to the same path. After a failed write the page of the pass before
            // would be measured, so the test stops here.
            ASSERT_EQ(WriteWholeFile(path, text), IoResult::Ok);
            const std::string what{StatisticsCode(kind)};
            EXPECT_TRUE(test::InkWithinDeclaredBox(path, text)) << what;
        }
    }
}

TEST(StatisticsWindow, WritesItsViewAndReportsAFailedWrite)
{
    const kesta::test::ScratchFolder folder;
    Model model;
    model.Statistics.OrbitStatistics = Samples(50, [](int i) {
        return StatisticsSample{0.001 * i, 0.002, 0.0005 * i, 0};
    });
    model.Statistics.SampleObservationUnit = 0;
    // Declared before the window, the owner is destroyed after it.
    OwnerWindow owner;
    TStatisticsWindow window{owner, model, StatisticsKind::ClosedOrbits};
    window.Respond(ChoiceButton1 + 3);  // the absolute excursions
    EXPECT_FALSE(window.View().ShowPeakPeak);
    window.Respond(ChoiceButton1);  // "Not used": nothing changes
    EXPECT_FALSE(window.View().ShowPeakPeak);

    const std::filesystem::path path = folder / "page.eps";
    {
        // The block ends this script before the next one is set up for the failing write.
        testing::Answers answers{{testing::ChoosingFile(path)}};
        window.Respond(WriteButton);
    }
    // The bytes are compared whole, so the line ends must reach the file unchanged.
    EXPECT_EQ(ReadWholeFile(path).Bytes, window.EpsText());
    EXPECT_NE(window.EpsText().find("Distribution of abs. max. horiz. orbit excursions"), std::string::npos);

    // A file that cannot be written whole is reported, and the old one is left.
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write fail with an error that the window can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, to 1000 bytes, which is less than a page needs. The hard
    // limit stays as it was, so the usual value can be put back without privileges.
    const rlimit small{1000, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    // The path exists from the first write, so a question is answered with Yes before the fault is
    // reported.
    testing::Answers answers{{testing::ChoosingFile(path), testing::Pressing("Yes"), testing::Pressing("OK")}};
    window.Respond(WriteButton);
    // Put back before the checks, so that a failing one does not leave the rest of the test
    // program with the small limit.
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_EQ(answers.Captions().back(), "UNEXPECTED FAULT CONDITION");
    EXPECT_EQ(answers.Texts().back(), "An error occurred while writing PS file. Check lattice is  uncorrupted.");
    // The view has not changed since the first write, so the old file still equals the text; a
    // file cut off at the limit would not.
    EXPECT_EQ(ReadWholeFile(path).Bytes, window.EpsText());
}

TEST(StatisticsRunCommand, TheRmsOrbitAtAUnitIsThatOfTheTwissFormula)
{
    // Thin FODO cells with a thin marker "M" in each, whose two half kicks fall on one place.
    std::vector<Unit> units;
    // Each cell is five units, which puts the markers at 3, 8, 13, 18, 23 and 28. The first drift
    // grows from cell to cell, so the cells are not copies of one another.
    for (int cell = 0; cell < 6; ++cell) {
        units.insert(units.end(), {kesta::test::ThinLens("F", -0.3),
                                   kesta::test::Drift("L", 2 + 0.3 * cell),
                                   {.UnitName = "M", .UnitType = UnitKind::Marker},
                                   kesta::test::ThinLens("D", 0.3),
                                   kesta::test::Drift("L", 2)});
    }
    Model model = kesta::test::ModelOf(units);
    kesta::test::ComputeRingOptics(model);
    SetMode(model.State, Mode::Ring);
    RandomDipoleErrors& errors = model.Settings.KickErrorSettings.RandomDipole;
    errors.SigmaCount = 10;  // practically uncut, so that the kicks have the variance σ²
    errors.SeriesName = "M";
    // Only a vertical sigma is set, so the vertical plane is the one to compare with the formula.
    errors.SeriesKickSigmaV = 1e-4;
    const int observer = 9, n = model.Lattice.UnitCount;
    model.Statistics.MachineCount = MaxMachines;
    model.Statistics.ObservationUnit = observer;
    OwnerWindow owner;
    ASSERT_TRUE(RunStatistics(owner, model, StatisticsKind::ClosedOrbits));
    const std::vector<StatisticsSample>& set = model.Statistics.OrbitStatistics;
    // The rms below divides by MaxMachines, which is right only if every machine gave a sample.
    ASSERT_EQ(std::ssize(set), MaxMachines);
    EXPECT_TRUE(model.State.ResultValid[Result::ClosedOrbit]);
    double sum = 0;
    // The fourth value is the vertical excursion at the observed unit; squaring makes its sign
    // irrelevant.
    for (const StatisticsSample& sample : set) sum += sample.Quantity4 * sample.Quantity4;
    const double rms = std::sqrt(sum / MaxMachines);

    const Twiss& t = model.Twiss;
    // The phase at n + 1 is that of the whole turn, 2πQ, so half of it is πQ.
    const double piQ = t.MuZ[n + 1] / 2;
    double expected = 0;
    for (int k = 1; k <= n; ++k) {
        if (model.Lattice.Kind(k) != UnitKind::Marker) continue;
        // A kick θ at k moves the closed orbit at the observer by θ √(β β_k) cos(πQ − |Δμ|) / (2
        // sin πQ). The kicks are independent, so their squares are added, not the shifts
        // themselves.
        expected += t.BetaZ[k] * std::pow(1e-4 * std::cos(piQ - std::abs(t.MuZ[observer] - t.MuZ[k])), 2);
    }
    // The factors common to all markers, the observer's beta and the sine, are applied once after
    // the sum.
    expected = std::sqrt(t.BetaZ[observer] * expected) / (2 * std::abs(std::sin(piQ)));
    // An rms of 1000 Gaussian samples has a standard error of 1/√2000 ≈ 2.2 %: this allows 4.5 of them.
    EXPECT_NEAR(rms, expected, 0.1 * expected);
    // The window opens on the excursions at the unit.
    TStatisticsWindow window{owner, model, StatisticsKind::ClosedOrbits};
    // With a unit observed, the absolute view is on show from the start, without a click.
    EXPECT_FALSE(window.View().ShowPeakPeak);
    EXPECT_EQ(window.Page().StatisticsLine, "Local statistics at element no.    9");
}

}  // namespace
}  // namespace kesta::ui
