#include "ui/graphs/resonance_lines.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "graph_fixtures.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "ui/graphs/tune_diagram.h"

namespace kesta::ui {
namespace {

using platform::Point;

/// The stretch of a·Qx + b·Qz = p inside the closed window, found apart from the code under test: the line's
/// points on the four border lines that lie on the border, the two farthest apart. None if it has no length.
std::optional<TuneSegment> Clipped(double a, double b, double p, const TuneWindow& w)
{
    std::vector<Point> on;
    const double eps = 1e-12;
    const auto inside = [&](Point q) {
        return q.X >= w.QxMin - eps && q.X <= w.QxMax + eps && q.Y >= w.QzMin - eps && q.Y <= w.QzMax + eps;
    };
    if (b != 0) {
        for (const double x : {w.QxMin, w.QxMax}) {
            const Point q{x, (p - a * x) / b};
            if (inside(q)) on.push_back(q);
        }
    }
    if (a != 0) {
        for (const double z : {w.QzMin, w.QzMax}) {
            const Point q{(p - b * z) / a, z};
            if (inside(q)) on.push_back(q);
        }
    }
    if (on.size() < 2) return std::nullopt;
    TuneSegment best{on[0], on[0]};
    double longest = 0;
    for (const Point& u : on) {
        for (const Point& v : on) {
            const double d = std::hypot(u.X - v.X, u.Y - v.Y);
            if (d > longest) {
                longest = d;
                best = {u, v};
            }
        }
    }
    if (longest < 1e-9) return std::nullopt;
    return best;
}

bool Same(const TuneSegment& s, const TuneSegment& t)
{
    const auto near = [](Point a, Point b) { return std::abs(a.X - b.X) < 1e-9 && std::abs(a.Y - b.Y) < 1e-9; };
    return (near(s.From, t.From) && near(s.To, t.To)) || (near(s.From, t.To) && near(s.To, t.From));
}

void ExpectSameSegments(std::vector<TuneSegment> drawn, const std::vector<TuneSegment>& expected,
                        const std::string& what)
{
    EXPECT_EQ(drawn.size(), expected.size()) << what;
    for (const TuneSegment& e : expected) {
        const auto found = std::ranges::find_if(drawn, [&](const TuneSegment& d) { return Same(d, e); });
        EXPECT_NE(found, drawn.end()) << what << ": missing (" << e.From.X << ", " << e.From.Y << ") - (" << e.To.X
                                      << ", " << e.To.Y << ")";
        if (found != drawn.end()) drawn.erase(found);
    }
}

const TuneWindow Windows[] = {
    {1, 2, 1, 2},
    {4, 5, 1, 2},
    {0, 1, 0, 1},
    {3.5, 4.5, 3, 4},
    {0.123, 0.789, 0.2, 0.95},
    {4.21, 4.33, 3.17, 3.29},
    {10, 12, 20, 21.5},
};

/// Every resonance of orders 1 to 9 that crosses the window, and only those, each from border to border.
TEST(ResonanceLines, EqualAnExactEnumerationForOrdersOneToNine)
{
    for (const TuneWindow& w : Windows) {
        for (int n = 1; n <= 9; ++n) {
            std::vector<TuneSegment> expected;
            const double low = std::min(w.QxMin, w.QzMin), high = std::max(w.QxMax, w.QzMax);
            for (int a = 0; a <= n; ++a) {
                for (long p = std::lround(std::floor(n * low)) - 2 * n; p <= std::lround(std::ceil(n * high)) + 2 * n;
                     ++p) {
                    if (const auto s = Clipped(a, n - a, double(p), w)) expected.push_back(*s);
                }
            }
            ExpectSameSegments(SumResonanceSegments(n, w), expected,
                               "order " + std::to_string(n) + " in " + std::to_string(w.QxMin) + ".." +
                                   std::to_string(w.QxMax) + " x " + std::to_string(w.QzMin) + ".." +
                                   std::to_string(w.QzMax));
        }
        std::vector<TuneSegment> differences;
        for (long k = -100; k <= 100; ++k) {
            if (const auto s = Clipped(1, -1, double(k), w)) differences.push_back(*s);
        }
        ExpectSameSegments(DifferenceResonanceSegments(w), differences, "difference lines");
    }
}

TEST(ResonanceLines, TheWindowFourToFiveByOneToTwoHasItsDiagonal)
{
    const auto lines = DifferenceResonanceSegments({4, 5, 1, 2});
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(Same(lines[0], {{4, 1}, {5, 2}}));
}

TEST(ResonanceLines, AWindowTooWideForLinesGetsNone)
{
    EXPECT_TRUE(SumResonanceSegments(1, {0, 2000, 0, 2000}).empty());
    EXPECT_TRUE(SumResonanceSegments(0, {1, 2, 1, 2}).empty());
}

/// The window that the diagram opens with holds every working point, widened a hundredth at a time.
TEST(TuneDiagram, TheDefaultWindowHoldsItsWorkingPoints)
{
    Model model = test::SolvedRing("fodo");
    model.State.ModeName = Mode::Ring;
    model.Survey.IsCircularMachine = true;
    const int end = model.Lattice.EndSlot();
    const double twoPi = 2 * std::numbers::pi;
    model.Twiss.MuX[end] = twoPi * 4.3;
    model.Twiss.MuZ[end] = twoPi * 3.7;
    TuneWindow w = DefaultTuneWindow(model);
    EXPECT_NEAR(w.QxMin, 3.5, 1e-12);  // the bands about the tunes
    EXPECT_NEAR(w.QxMax, 4.5, 1e-12);
    EXPECT_NEAR(w.QzMin, 3.0, 1e-12);
    EXPECT_NEAR(w.QzMax, 4.0, 1e-12);
    model.OffAxis.EquilibriumOrbitCount = 2;
    model.OffAxis.EquilibriumOrbitStore[1] = {.PhaseAdvanceX = twoPi * 4.3, .PhaseAdvanceZ = twoPi * 3.7};
    model.OffAxis.EquilibriumOrbitStore[2] = {
        .MomentumDeviation = 0.01, .PhaseAdvanceX = twoPi * 4.537, .PhaseAdvanceZ = twoPi * 2.981};
    w = DefaultTuneWindow(model);
    EXPECT_NEAR(w.QxMax, 4.54, 1e-9);
    EXPECT_NEAR(w.QzMin, 2.98, 1e-9);
    EXPECT_NEAR(w.QxMin, 3.5, 1e-12);
}

/// The window on a screen of 1366 × 768, painted.
void ShowPainted(platform::Window& window)
{
    QWidget* widget = platform::detail::NativeWidget(&window);
    widget->setGeometry(0, 0, 1366, 768);
    widget->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Scaled to Qx 4.22999-4.23001 the diagram labelled both ends "4.2300" on the screen and in the EPS, and its scale
// box reopened with Min = Max = 4.2300: the ends read apart, in both views and in the box, which still gives back
// the exact values when left untouched.
TEST(TuneDiagram, TheEndsOfANarrowWindowReadApart)
{
    Model model = test::SolvedRing("fodo");
    model.State.ModeName = Mode::Ring;
    model.Survey.IsCircularMachine = true;
    test::OwnerWindow owner;
    Session session{.Model = model};
    TTuneDiagramWindow window(owner, session, "TUNE DIAGRAM", "GQ", std::nullopt);
    window.Setup();
    window.Window = {4.22999, 4.23001, 3.22999, 3.23001};
    ShowPainted(window);
    for (const char* end : {"4.22999", "4.23001", "3.22999", "3.23001"}) EXPECT_TRUE(test::ShowsText(window, end));

    std::string low, high;
    {
        const testing::Answers answers{{[&](QWidget& box) {
            low = testing::EditText(box, 101);
            high = testing::EditText(box, 102);
            testing::Press(box, "OK");
        }}};
        window.Respond(GraphButton::B1);
    }
    EXPECT_EQ(low, "4.22999");
    EXPECT_EQ(high, "4.23001");
    EXPECT_EQ(window.Window.QxMin, 4.22999);  // untouched, the fields give back what they were opened with
    EXPECT_EQ(window.Window.QxMax, 4.23001);

    // The tunes against the momentum deviation: the bottom, middle and top of the tune axis.
    window.TuneDiagramView = false;
    window.QhScaleLow = 4.22999;
    window.Upper.Scale = 4.23001;
    window.Invalidate();
    ShowPainted(window);
    for (const char* tune : {"4.22999", "4.23000", "4.23001"}) EXPECT_TRUE(test::ShowsText(window, tune));
}

}  // namespace
}  // namespace kesta::ui
