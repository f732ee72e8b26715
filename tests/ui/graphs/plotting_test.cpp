#include "ui/graphs/plotting.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "platform/detail/native.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "support/lattices.h"
#include "ui/common/drawing_objects.h"

namespace kesta::ui {
namespace {

TEST(PlotFrame, MapsTheEndsOfItsRangeAndScaleToItsEdges)
{
    const PlotFrame frame{125, 850, 310, 300, 10, 20, 4};
    EXPECT_EQ(frame.Map(10, 0), (platform::Point{125, 310}));
    EXPECT_EQ(frame.Map(20, 4), (platform::Point{975, 10}));
    EXPECT_EQ(frame.Map(15, -4), (platform::Point{550, 610}));
}

/// What no device or interpreter can take never leaves the mapping: points that are not finite are left out, and
/// far ones are brought within reach.
TEST(PlotFrame, LeavesOutWhatIsNotFiniteAndBringsFarPointsWithinReach)
{
    const PlotFrame frame{0, 440, 220, -220, 0, 100, 50};
    EXPECT_FALSE(frame.Map(NAN, 1));
    EXPECT_FALSE(frame.Map(1, INFINITY));
    const auto far = frame.Map(1, 1e300);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->Y, 30000);
}

/// A range of no length, as Range gives over units of no length, is widened so that the frame can divide by it.
TEST(PlotFrame, ARangeOfNoLengthIsWidened)
{
    double low = 12.5, high = 12.5;
    WidenRange(low, high);
    EXPECT_EQ(low, 12.5);
    EXPECT_GT(high, low);
    const PlotFrame frame{125, 850, 310, 300, low, high, 1};
    const auto p = frame.Map(12.5, 0.5);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->X, 125);
    double a = 3, b = 7;
    WidenRange(a, b);
    EXPECT_EQ(b, 7);  // a range of some length stays as it is
}

/// A scale that its decimals would show as zero reads as itself, with its sign, in the axes' width and in the scale
/// dialogs, whose untouched fields give back the exact value.
TEST(AxisNumber, ShowsSmallValuesAndTheirSigns)
{
    struct Case {
        double Value;
        int Decimals;
        const char* Axis;
        const char* Field;
    };
    const Case cases[] = {
        {0.08, 5, " 0.08000", "0.08000"},    {-0.08, 5, "-0.08000", "-0.08000"}, {5e-15, 5, " 5.0E-15", "5.0E-15"},
        {-5e-15, 5, "-5.0E-15", "-5.0E-15"}, {0, 5, " 0.00000", "0.00000"},      {40, 4, " 40.0000", "40.0000"},
        {3e-5, 4, " 3.0E-05", "3.0E-05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AxisNumber(c.Value, 8, c.Decimals), c.Axis) << c.Value;
        const platform::NumberText field = platform::AsFixed(c.Value, c.Decimals);
        EXPECT_EQ(field.Text, c.Field) << c.Value;
        EXPECT_EQ(field.Value, c.Value);
    }
}

// The ends of a narrow range read alike, "4.2300" twice, and a scale of 123456789.123 as "123456789.12300", drawn
// condensed: the numbers of an axis share their decimals, take more where values that differ would read alike, and
// a large scale is one short label in the axes' width. Only the ends of one axis are told apart, and only where they
// differ within eleven digits: a range and a scale a rounding apart took 17 digits, drawn at half their width.
TEST(AxisNumbers, TellTheirValuesApartInShortLabels)
{
    const struct {
        std::vector<double> Values;
        int Decimals;
        std::vector<std::string_view> Texts;
        std::vector<int> Axes = {};
    } cases[] = {
        {{0.03452172670765652, -0.03452172670765652, 0.03452172670765654, -0.03452172670765654},
         6,
         {"0.03452", "-0.03452", "0.03452", "-0.03452"},
         {AcrossThenUp.begin(), AcrossThenUp.end()}},
        {{0.05, -0.05, 0.0500001, -0.0500001},
         6,
         {"0.05000", "-0.05000", "0.05000", "-0.05000"},
         {AcrossThenUp.begin(), AcrossThenUp.end()}},
        {{0.05, 0.0500001}, 6, {"0.0500000", "0.0500001"}},  // the same two on one axis
        {{1.0, 1.0 + 1e-13}, 4, {"1.0000", "1.0000"}},
        {{4.22999, 4.23001}, 4, {"4.22999", "4.23001"}},
        {{4.22999, 4.23, 4.23001}, 4, {"4.22999", "4.23000", "4.23001"}},
        {{4.2, 4.5}, 4, {"4.2000", "4.5000"}},
        {{-0.05, 0.05, 0.02, -0.02}, 6, {"-0.05000", "0.05000", "0.02000", "-0.02000"}},
        {{-123456789.123, 123456789.123, 123456789.123, -123456789.123},
         6,
         {"-1.2E+08", "1.2E+08", "1.2E+08", "-1.2E+08"}},
        {{-5e-6, 5e-6}, 4, {"-5.0E-06", "5.0E-06"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> texts = AxisNumbers(c.Values, 8, c.Decimals, c.Axes);
        ASSERT_EQ(texts.size(), c.Texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(Trim(texts[i]), c.Texts[i]) << c.Values[i];
            EXPECT_NEAR(*ParseReal(texts[i]), c.Values[i], 0.05 * std::abs(c.Values[i])) << texts[i];
            if (std::abs(c.Values[i]) > 1e6) {
                EXPECT_EQ(texts[i].size(), 8u) << texts[i];
            }
        }
    }
}

/// A curve of many points per column keeps at most two of each column, its lowest and highest, with the first and last
/// of the curve: what every column shows is unchanged, and the points keep their order along the distance.
TEST(CurveThinning, KeepsEachColumnsLowestAndHighestInOrder)
{
    std::vector<platform::Point> run;
    for (int k = 0; k <= 5000; ++k) run.push_back({850.0 * k / 5000, 100 + 80 * std::sin(0.37 * k)});
    const std::vector<platform::Point> thin = ThinToColumns(run, 1);
    EXPECT_EQ(thin.front(), run.front());
    EXPECT_EQ(thin.back(), run.back());
    EXPECT_LE(thin.size(), 2u * 850 + 2);
    for (std::size_t k = 1; k < thin.size(); ++k) EXPECT_LE(thin[k - 1].X, thin[k].X);
    for (int column = 1; column < 849; ++column) {
        double low = INFINITY, high = -INFINITY, keptLow = INFINITY, keptHigh = -INFINITY;
        for (const auto& p : run) {
            if (std::floor(p.X) == column) low = std::min(low, p.Y), high = std::max(high, p.Y);
        }
        for (const auto& p : thin) {
            if (std::floor(p.X) == column) keptLow = std::min(keptLow, p.Y), keptHigh = std::max(keptHigh, p.Y);
        }
        EXPECT_EQ(keptLow, low) << column;
        EXPECT_EQ(keptHigh, high) << column;
    }
    // A curve of fewer points than columns is left as it is.
    const std::vector<platform::Point> sparse{{0, 1}, {10, 2}, {20, 1}};
    EXPECT_EQ(ThinToColumns(sparse, 1), sparse);
}

/// Inside a unit the series is asked for a point about every column; where it knows none, the unit is one chord.
TEST(CurveRuns, SampleInsideTheUnitsThatTheSeriesFollows)
{
    DistanceAxis axis{.First = 1, .Last = 2, .UnitCount = 2, .S = {0, 5, 10}};
    const PlotFrame frame{0, 100, 200, -100, 0, 10, 10};
    Series series{.Values = {0, 5, 0}};
    series.Inside = [](int i, double t) -> std::optional<double> {
        if (i == 2) return std::nullopt;
        return 5 * std::sin(t * std::numbers::pi / 2);
    };
    const auto runs = CurveRuns(axis, series, Clip{1, 2}, frame, 1);
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<platform::Point>& run = runs.front();
    ASSERT_EQ(run.size(), 50u + 1 + 1);  // 50 steps across the first unit, then the chord of the second
    for (std::size_t k = 0; k <= 50; ++k) {
        EXPECT_NEAR(run[k].X, 50.0 * k / 50, 1e-9);
        EXPECT_NEAR(run[k].Y, 200 + 50 * std::sin(k / 50.0 * std::numbers::pi / 2), 1e-9);
    }
    EXPECT_EQ(run.back(), (platform::Point{100, 200}));
    // A point outside the clip breaks the curve.
    EXPECT_EQ(CurveRuns(axis, series, Clip{2, 2}, frame, 1).front().size(), 2u);
}

/// A long lattice sketched at once shows what its units sketched one by one show: the boxes gathered and joined cover
/// what each would, and what is drawn in other ink, a scatterer's pattern or the second turn's grey, stays where it
/// falls in the order of the units. Units of half a pixel come in pairs of one kind that share a column, and all other
/// edges fall on whole pixels, so that no blend of edges differs.
TEST(LatticeBar, SketchedAtOnceAsUnitByUnit)
{
    const auto typed = [](Unit unit, UnitKind kind) {
        unit.UnitType = TypeKeyword{kind};
        return unit;
    };
    using test::Drift, test::Quadrupole, test::SectorBend;
    constexpr double Half = 1.0 / 16;  // [m]: half a pixel at 8 pixels a metre
    const std::vector<Unit> cell{Quadrupole("QF", 1, 0.1),
                                 Drift("D", 0.5),
                                 typed(Drift("PU", 0.5), UnitKind::HPickup),
                                 SectorBend("B", Half, 0.01),
                                 SectorBend("B", Half, 0.01),
                                 Quadrupole("QD", Half, -0.1),
                                 Quadrupole("QD", Half, -0.1),
                                 typed(Drift("SC", 1), UnitKind::Scatterer),
                                 Quadrupole("QF", Half, 0.1),
                                 Quadrupole("QF", Half, 0.1),
                                 typed(Drift("SX", 1), UnitKind::Sextupole),
                                 typed(Drift("CH", 0.5), UnitKind::HCorrector),
                                 SectorBend("B", 2, 0.01),
                                 Quadrupole("QD", 0.5, -0.1),
                                 Drift("D", 0.5)};
    const Model model = test::ModelOf(test::Repeat(cell, 5));
    const Lattice& lattice = model.Lattice;
    const int units = lattice.UnitCount;

    platform::Window window("SKETCH", 300);
    QWidget* widget = platform::detail::NativeWidget(&window);
    widget->setGeometry(0, 0, 1024, 300);
    widget->show();
    QCoreApplication::processEvents();
    // Two turns, the second in grey, at 8 pixels a metre.
    const DistanceAxis axis = MakeDistanceAxis(lattice, 1, 2 * units, 0);
    const PlotFrame frame{16, 8 * axis.S.back(), 150, 100, 0, axis.S.back(), 1};
    ASSERT_LT(frame.Width, 1000);
    ShownUnitKinds shown;
    shown.HMonitors = shown.HCorrectors = true;
    const BarStyle style{WidePens.White, WhiteBrush, std::pair{WidePens.Silver, SilverBrush}};
    const auto picture = [&](bool unitByUnit) {
        {
            platform::Canvas canvas = window.Draw();
            canvas.Fill(window.Bounds(), NavyBrush);
            if (!unitByUnit) {
                DrawLatticeBar(canvas, lattice, axis, frame, 150, 20, shown, style);
            } else {
                for (int i = axis.First; i <= axis.Last; ++i) {
                    const DistanceAxis one{i, i, units, {axis.At(i), axis.At(i + 1)}};
                    DrawLatticeBar(canvas, lattice, one, frame, 150, 20, shown, style);
                }
            }
        }
        QCoreApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage atOnce = picture(false), byUnit = picture(true);
    ASSERT_EQ(atOnce.size(), byUnit.size());
    int differing = 0, inked = 0;
    for (int y = 0; y < atOnce.height(); ++y) {
        for (int x = 0; x < atOnce.width(); ++x) {
            const QRgb a = atOnce.pixel(x, y), b = byUnit.pixel(x, y);
            // Where a slanted edge is blended in another order, the last bit may differ.
            const int most =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            differing += most > 2;
            inked += b != qRgb(0, 0, 0x80);
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 10 * 40 * 20) << "the sketch is drawn";
}

/// A line is cut where it leaves the box and taken up where it comes back; what lies inside, edges included, stays
/// as it was, and what never enters draws nothing.
TEST(ClipPolyline, KeepsWhatLiesInsideTheBox)
{
    using platform::Point;
    const ClipBox box{0, 0, 10, 10};
    struct Case {
        std::vector<Point> Line;
        std::vector<std::vector<Point>> Runs;
    };
    const Case cases[] = {
        {{{1, 1}, {9, 1}, {9, 9}}, {{{1, 1}, {9, 1}, {9, 9}}}},
        {{{-5, 5}, {5, 5}, {15, 5}}, {{{0, 5}, {5, 5}, {10, 5}}}},
        {{{5, 5}, {5, 20}, {8, 20}, {8, 5}}, {{{5, 5}, {5, 10}}, {{8, 10}, {8, 5}}}},
        {{{-1, -1}, {-1, 20}, {20, 20}}, {}},
        {{{0, 0}, {10, 0}}, {{{0, 0}, {10, 0}}}},
        {{{-10, 5}, {5, -10}}, {}},                      // passes by the corner
        {{{-10, 20}, {20, -10}}, {{{0, 10}, {10, 0}}}},  // across the box, both ends out
    };
    for (const Case& c : cases) {
        const auto runs = ClipPolyline(c.Line, box);
        ASSERT_EQ(runs.size(), c.Runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            ASSERT_EQ(runs[r].size(), c.Runs[r].size());
            for (std::size_t k = 0; k < runs[r].size(); ++k) {
                EXPECT_NEAR(runs[r][k].X, c.Runs[r][k].X, 1e-12);
                EXPECT_NEAR(runs[r][k].Y, c.Runs[r][k].Y, 1e-12);
            }
        }
    }
}

/// A box across the edge of the plot keeps the part inside: its corners inside, and where its sides cross the edge.
TEST(ClipPolygon, KeepsThePartInsideTheBox)
{
    const ClipBox box{0, 0, 10, 10};
    const std::vector<platform::Point> across{{5, 2}, {15, 2}, {15, 4}, {5, 4}};
    const std::vector<platform::Point> inside = ClipPolygon(across, box);
    // The shoelace area: 5 × 2 of the 10 × 2.
    double area = 0;
    for (std::size_t k = 0; k < inside.size(); ++k) {
        const auto a = inside[k], b = inside[(k + 1) % inside.size()];
        area += a.X * b.Y - b.X * a.Y;
    }
    EXPECT_DOUBLE_EQ(std::abs(area) / 2, 10);
    for (const auto& p : inside) EXPECT_TRUE(p.X >= 0 && p.X <= 10 && p.Y >= 0 && p.Y <= 10);
    EXPECT_TRUE(ClipPolygon(std::vector<platform::Point>{{20, 20}, {30, 20}, {30, 30}}, box).empty());
    EXPECT_EQ(ClipPolygon(std::vector<platform::Point>{{1, 1}, {2, 1}, {2, 2}}, box).size(), 3u);
}

}  // namespace
}  // namespace kesta::ui
