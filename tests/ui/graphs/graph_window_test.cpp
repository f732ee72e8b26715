#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "graph_fixtures.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "ui/common/layout_steps.h"
#include "ui/graphs/chromatic_graph.h"
#include "ui/graphs/dispersion_graph.h"
#include "ui/graphs/envelope_graph.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/twiss_graph.h"

namespace kesta::ui {
namespace {

using B = GraphButton;

using test::OwnerWindow;

/// A Twiss window as its opener makes it, kept by the test rather than shown.
std::unique_ptr<TTwissGraphWindow> TwissWindow(platform::Window& owner, Session& session, ActionText code = "GT")
{
    SetActionCode(session.Model.State, code);
    auto window = std::make_unique<TTwissGraphWindow>(owner, session, "TWISS PLOTS", code, GraphFamily::Twiss);
    window->Setup();
    return window;
}

int Stored(Session& session)
{
    return static_cast<int>(session.Graphs[GraphFamily::Twiss].size());
}

/// Shows a graph window at a screen's size, as it opens over its mode window, and lets it paint.
void ShowAt(platform::Window& window, int width, int height)
{
    QWidget* widget = platform::detail::NativeWidget(&window);
    widget->setGeometry(0, 0, width, height);
    widget->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

/// The columns of the window's picture that hold anything but its background, from the first to the last.
std::pair<int, int> InkColumns(platform::Window& window)
{
    const QImage image = platform::detail::NativeWidget(&window)->grab().toImage();
    const QRgb background = image.pixel(0, image.height() - 1);
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    return {first, last};
}

TEST(GraphWindow, AWideScreenLengthensTheDistanceAxisAndKeepsSquarePlotsSquareInTheMiddle)
{
    Model model = test::SolvedRing("fodo");
    OwnerWindow owner;
    Session session{.Model = model};
    // The label at the end of the distance axis keeps its place from the right edge, wherever that is.
    const auto axisEnd = [](const platform::Window& window) {
        int right = 0;
        for (const auto& painted : platform::detail::PaintedTexts(window)) {
            if (painted.Text == QLatin1String("Dist. [m]")) right = std::max(right, painted.Box.Right);
        }
        return right;
    };
    auto twiss = TwissWindow(owner, session);
    ShowAt(*twiss, 1024, 768);
    ASSERT_EQ(twiss->Width(), ScreenWidth);
    const int narrowEnd = axisEnd(*twiss);
    ShowAt(*twiss, 1920, 1080);
    EXPECT_GT(twiss->Width(), ScreenWidth + 200);
    EXPECT_EQ(axisEnd(*twiss), narrowEnd + twiss->Width() - ScreenWidth);

    // The phase-space view of the normalised dispersion is two square plots: the window keeps 1024 and stands in
    // the middle of the wide shape, at the scale of its height.
    SetActionCode(session.Model.State, "DP");
    TNormDispersionGraphWindow square(owner, session, "NORMALISED DISPERSION PLOTS", "DP", GraphFamily::Twiss);
    square.Setup();
    ShowAt(square, 1920, 1080);
    EXPECT_EQ(square.Width(), ScreenWidth);
    const auto [first, last] = InkColumns(square);
    ShowAt(square, 2400, 1080);
    const auto [wideFirst, wideLast] = InkColumns(square);
    EXPECT_EQ(wideFirst - first, 240) << "as much more room on either side, and the plots as large";
    EXPECT_EQ(wideLast - last, 240);
    // Turned to the distance view, as its button does, the same window takes the whole width.
    ShowAt(square, 1920, 1080);
    square.Respond(B::B12);
    square.LayoutChanged();
    EXPECT_EQ(square.Width(), twiss->Width());
}

TEST(GraphButtons, TwentyThreeInSixteenColumnsWithoutOverlap)
{
    EXPECT_EQ(GraphButtonTable.size(), 23U);
    for (const GraphButtonSpec& a : GraphButtonTable) {
        const platform::Rect ra = GraphButtonPlace(a);
        EXPECT_GE(ra.Top, GraphButtonBarTop());
        EXPECT_LE(ra.Bottom, GraphButtonBarTop() + LayoutStep40);
        for (const GraphButtonSpec& b : GraphButtonTable) {
            if (&a == &b) continue;
            const platform::Rect rb = GraphButtonPlace(b);
            const bool apart = ra.Right <= rb.Left || rb.Right <= ra.Left || ra.Bottom <= rb.Top || rb.Bottom <= ra.Top;
            EXPECT_TRUE(apart) << a.Column << " and " << b.Column;
        }
    }
    EXPECT_EQ(GraphButtonPlace(SpecOf(B::B16)).Right, LayoutStep25 + 15 * LayoutStep60 + LayoutStep50);
}

/// Opening stores the present optics as the newest graph; Back without Save takes it out again, with Save keeps it.
TEST(GraphMemory, OpeningAddsTheNewGraphAndBackWithoutSaveTakesItOut)
{
    Model model = test::SolvedRing("fodo");
    OwnerWindow owner;
    Session session{.Model = model};
    {
        auto window = TwissWindow(owner, session);
        EXPECT_EQ(Stored(session), 1);
        EXPECT_EQ(window->CurrentGraph(), 1);
        window->Respond(B::B16);
    }
    EXPECT_EQ(Stored(session), 0);
    for (int k = 1; k <= 2; ++k) {
        auto window = TwissWindow(owner, session);
        window->Respond(B::B14);
        window->Respond(B::B16);
    }
    EXPECT_EQ(Stored(session), 2);
}

/// The store holds 25 graphs of a family: the 26th opening says so, drops the oldest and keeps the newest 25.
TEST(GraphMemory, TheTwentySixthGraphLeavesTheNewestTwentyFive)
{
    Model model = test::SolvedRing("fodo");
    OwnerWindow owner;
    Session session{.Model = model};
    for (int k = 1; k <= 26; ++k) {
        model.Twiss.BetaX[1] = k;  // tells the graphs apart
        testing::Answers answers{k == 26 ? std::vector<testing::Step>{testing::Pressing("OK")}
                                         : std::vector<testing::Step>{}};
        auto window = TwissWindow(owner, session);
        window->Respond(B::B14);
        window->Respond(B::B16);
        EXPECT_EQ(answers.Unexpected(), 0);
        if (k == 26) {
            ASSERT_EQ(answers.Texts().size(), 1U);
            EXPECT_EQ(answers.Texts()[0],
                      "The graph storage memory is full (25 graphs).  The oldest graph will be erased to make space.");
        }
    }
    const auto& graphs = session.Graphs[GraphFamily::Twiss];
    ASSERT_EQ(graphs.size(), 25U);
    for (int k = 0; k < 25; ++k) EXPECT_EQ(graphs[k].Twiss[0].BetaX, k + 2);
}

TEST(GraphMemory, StepsEraseAndAllMoveWithinTheStore)
{
    Model model = test::SolvedRing("fodo");
    Session session{.Model = model};
    for (int k = 1; k <= 3; ++k) {
        model.Twiss.BetaX[1] = k;
        StoreGraph(session.Graphs, GraphFamily::Twiss, k,
                   CaptureGraph(model, GraphFamily::Twiss, model.Lattice.EndSlot()));
    }
    model.Twiss.BetaX[1] = 4;
    OwnerWindow owner;
    auto window = TwissWindow(owner, session);
    EXPECT_EQ(window->CurrentGraph(), 4);
    window->Respond(B::B8);  // Grph+ stops at the newest
    EXPECT_EQ(window->CurrentGraph(), 4);
    window->Respond(B::B9);
    window->Respond(B::B9);
    EXPECT_EQ(window->CurrentGraph(), 2);
    window->Respond(B::B13);  // Erase graph 2: 3 and 4 move down
    EXPECT_EQ(Stored(session), 3);
    EXPECT_EQ(window->CurrentGraph(), 1);
    EXPECT_EQ(session.Graphs[GraphFamily::Twiss][1].Twiss[0].BetaX, 3);
    window->Respond(B::B7);
    EXPECT_TRUE(window->AllGraphs());
    EXPECT_EQ(window->Caption(B::B7), "Single");
    window->Respond(B::B13);  // Erase in All mode empties the family
    EXPECT_EQ(Stored(session), 0);
    window->Respond(B::B16);
    EXPECT_EQ(Stored(session), 0);
}

TEST(GraphWindow, TheButtonsOfTheTwissWindowChangeTheirCaptions)
{
    Model model = test::SolvedRing("fodo");
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = TwissWindow(owner, session);
    EXPECT_EQ(window->Caption(B::B3), "Off(V)");
    window->Respond(B::B3);
    EXPECT_EQ(window->Caption(B::B3), "On V");
    EXPECT_FALSE(window->PlotFlag(2));
    window->Respond(B::B3);
    EXPECT_EQ(window->Caption(B::B3), "On HV");
    window->Respond(B::B3);
    EXPECT_EQ(window->Caption(B::B3), "Off V");
    EXPECT_TRUE(window->PlotFlag(1) && window->PlotFlag(2));
    window->Respond(B::B4);
    EXPECT_EQ(window->Caption(B::B4), "On (D)");
    EXPECT_FALSE(window->PlotFlag(3) || window->PlotFlag(5));
    EXPECT_EQ(window->Caption(B::B14L), "Color");
    window->Respond(B::B14L);
    EXPECT_EQ(window->Caption(B::B14L), "B/W");
    EXPECT_FALSE(model.Settings.GraphMonochrome);
    window->Respond(B::B11);  // no walls here
    EXPECT_EQ(window->Caption(B::B11), "");
    EXPECT_FALSE(window->WallsShown);
}

/// Printing, writing, All, Erase and Back draw from the stored copies only: the lattice and its optics stay bit for
/// bit as they were, whatever the store holds.
TEST(GraphWindow, LeavesTheLatticeAndItsOpticsAsTheyWere)
{
    Model model = test::SolvedRing("fodo");
    Model older = test::SolvedRing("dba");  // graphs of another lattice in the store
    Session session{.Model = model};
    StoreGraph(session.Graphs, GraphFamily::Twiss, 1, CaptureGraph(older, GraphFamily::Twiss, older.Lattice.EndSlot()));
    const Lattice lattice = model.Lattice;
    const Twiss twiss = model.Twiss;
    const Survey survey = model.Survey;
    const kesta::test::ScratchFolder folder;
    model.Settings.FilePaths[FileKind::Eps] = folder / "*.eps";
    OwnerWindow owner;
    auto window = TwissWindow(owner, session);
    platform::detail::RedirectPrinting((folder / "twiss.pdf").string());
    window->Respond(B::B7);
    window->Respond(B::B15);
    platform::detail::RedirectPrinting("");
    {
        const testing::Answers answers{{testing::ChoosingFile("twiss")}};
        window->Respond(B::B15L);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"SAVE  EPS  FILE"});
    }
    window->Respond(B::B13);
    window->Respond(B::B16);
    EXPECT_TRUE(model.Lattice == lattice);
    EXPECT_TRUE(model.Twiss == twiss);
    EXPECT_TRUE(model.Survey == survey);
    EXPECT_GT(std::filesystem::file_size(folder / "twiss.pdf"), 1000U);
    EXPECT_TRUE(ReadWholeFile(folder / "twiss.eps").Bytes.ends_with("%%EOF\r\n"));
}

/// The normalised dispersion opens in phase space ("DP") and switches to the distance view ("DC") and back; the
/// buttons that mean nothing in a view are blank there and do nothing.
TEST(GraphWindow, TheNormalisedDispersionSwitchesBetweenItsViews)
{
    Model model = test::SolvedRing("fodo");
    OwnerWindow owner;
    Session session{.Model = model};
    SetActionCode(session.Model.State, "DP");
    TNormDispersionGraphWindow window(owner, session, "NORMALISED DISPERSION PLOTS", "DP", GraphFamily::Twiss);
    window.Setup();
    EXPECT_FALSE(window.DistanceView);
    EXPECT_EQ(window.Caption(B::B2), "");
    EXPECT_EQ(window.Caption(B::B12), "Re.Sp.");
    const double phaseScale = window.Upper.Scale;
    EXPECT_EQ(window.Upper.RangeHigh, phaseScale);  // the square plots run from −S to S both ways
    window.Respond(B::B2);                          // Range does nothing here: no dialog opens
    window.Respond(B::B12);
    EXPECT_TRUE(window.DistanceView);
    EXPECT_EQ(window.Code(), "DC");
    EXPECT_EQ(model.State.ActionCode, "DC");
    EXPECT_EQ(window.Caption(B::B12), "Ph.Sp.");
    EXPECT_EQ(window.Caption(B::B3), "Off V");
    EXPECT_DOUBLE_EQ(window.Upper.RangeHigh, model.Lattice.TotalLength());
    window.Respond(B::B3);
    EXPECT_FALSE(window.PlotFlag(2) || window.PlotFlag(5));
    EXPECT_TRUE(window.PlotFlag(7));  // the other view's frames stay
    window.Respond(B::B12);
    EXPECT_EQ(window.Code(), "DP");
    EXPECT_TRUE(window.PlotFlag(2));
    EXPECT_EQ(window.Upper.Scale, phaseScale);
}

/// The W-vector plots share one scale that holds both planes; Range, Show and Wall mean nothing here, and the
/// planes switch their frames with them.
TEST(GraphWindow, TheChromaticGraphScalesBothPlanesAlike)
{
    Model model = test::SolvedRing("fodo");
    for (int i = 1; i <= model.Lattice.EndSlot(); ++i) {
        model.Orbit.OrbitX[i] = {0.1 * std::sin(0.2 * i), 0.1 * std::cos(0.2 * i)};
        model.Orbit.OrbitZ[i] = {3.2 * std::cos(0.3 * i), 0};  // the larger plane sets the scale
    }
    OwnerWindow owner;
    Session session{.Model = model};
    TChromaticGraphWindow window(owner, session, "CHROMATIC VARIABLES W-VECTOR", "GC", GraphFamily::WVectors);
    window.Setup();
    EXPECT_EQ(window.Upper.Scale, 3.5);
    EXPECT_EQ(window.Lower.Scale, 3.5);
    EXPECT_EQ(window.Upper.RangeHigh, 3.5);
    EXPECT_EQ(window.Caption(B::B2), "");
    EXPECT_EQ(window.Caption(B::B11), "");
    const testing::Answers none{{}};
    window.Respond(B::B2);
    window.Respond(B::B3L);
    window.Respond(B::B11);
    EXPECT_EQ(none.Unexpected(), 0);
    window.Respond(B::B3);
    window.Respond(B::B3);
    EXPECT_FALSE(window.PlotFlag(1) || window.PlotFlag(6));
    EXPECT_TRUE(window.PlotFlag(2) && window.PlotFlag(7));
}

/// Both envelope plots share the scale that the larger of the two planes needs.
TEST(GraphWindow, TheEnvelopesOfBothPlanesShareOneScale)
{
    Model model = test::SolvedRing("fodo");
    model.Beam.EmittanceV = 16 * model.Beam.EmittanceH;  // the vertical envelope is four times as wide
    OwnerWindow owner;
    Session session{.Model = model};
    TEnvelopeGraphWindow window(owner, session, "EMITTANCE ENVELOPE PLOTS", "GE", GraphFamily::Envelopes);
    window.Setup();
    const StoredGraph& graph = session.Graphs[GraphFamily::Envelopes].back();
    double vertical = 0;
    for (const BeamWidth& w : graph.WidthZ) vertical = std::max(vertical, w.Betatron);
    EXPECT_EQ(window.Upper.Scale, window.Lower.Scale);
    EXPECT_GE(window.Upper.Scale, vertical);
    EXPECT_LE(window.Upper.Scale, 1.5 * vertical);
    EXPECT_EQ(graph.OrbitX.size(), std::size_t(model.Lattice.EndSlot()));  // the centres, one a point
}

}  // namespace
}  // namespace kesta::ui
