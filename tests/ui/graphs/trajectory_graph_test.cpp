#include "ui/graphs/trajectory_graph.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/orbits/tracking_run.h"
#include "graph_fixtures.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/graphs/graph_series.h"
#include "ui/graphs/survey_graph.h"

namespace kesta::ui {
namespace {

using B = GraphButton;

using test::OwnerWindow;

/// The example ring tracked over `turns` turns from a point off the axis, with or without its sextupoles.
Model TrackedRing(int turns, bool sextupoles, const char* ring = "fodo")
{
    Model model = test::SolvedRing(ring);
    if (!sextupoles) {
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) model.Lattice.SextupoleStrength[k] = 0;
    }
    model.Orbit.TrajectoryStartUnit = 1;
    model.Orbit.OrbitX[1] = {3e-3, 1e-4};
    model.Orbit.OrbitZ[1] = {-1e-3, 2e-4};
    model.Orbit.MultiTurnDisplay = turns > 1;
    model.Orbit.DisplayTurnCount = turns;
    EXPECT_EQ(RunTracking(model).Refusal, TrackingRefusal::None);
    return model;
}

template <class W>
std::unique_ptr<W> Open(platform::Window& owner, Session& session, ActionText code)
{
    SetActionCode(session.Model.State, code);
    auto window = std::make_unique<W>(owner, session, "TRAJECTORY PLOTS", code, GraphFamily::Trajectories);
    window->Setup();
    return window;
}

/// Linear motion keeps the Courant-Snyder invariant: in normalised coordinates every point of a plane lies on one
/// circle, over several turns, when each point takes the lattice functions of its own unit; and so does every point
/// inside the units, up to their exit faces, whose lenses (the bends' edges) turn the angle and the lattice functions
/// alike.
TEST(TrajectorySeries, NormalisedPointsOfALinearRingLieOnACircle)
{
    for (const char* ring : {"fodo", "dba"}) {
        Model model = TrackedRing(3, false, ring);
        const int n = model.Lattice.UnitCount;
        StoredGraph graph = CaptureTrajectory(model, 3 * n + 1);
        ASSERT_EQ(graph.Twiss.size(), std::size_t(n + 1));
        KeepUnitInteriors(graph, model, GraphFamily::Trajectories);
        for (const Plane plane : BothPlanes) {
            const char* what = plane == Plane::Horizontal ? " x " : " z ";
            const XYSeries points = NormalisedOrbitPhase(graph, plane);
            ASSERT_EQ(points.Values.size(), std::size_t(3 * n + 1));
            const auto radius2 = [](platform::Point p) { return p.X * p.X + p.Y * p.Y; };
            const double first = radius2(*points.At(1));
            int inside = 0;
            for (int k = 1; k <= 3 * n + 1; ++k) {
                // The tracking kernel and the Twiss propagation agree to the rounding of a few hundred matrix
                // products.
                ASSERT_NEAR(radius2(*points.At(k)), first, 1e-9 * first) << ring << what << k;
                if (k > 3 * n) continue;
                for (const double t : {0.0, 0.3, 0.7, 1.0}) {
                    const auto p = points.Inside(k, t);
                    if (!p) continue;
                    EXPECT_NEAR(radius2(p->Value), first, 1e-9 * first) << ring << what << k << " at " << t;
                    ++inside;
                }
            }
            EXPECT_GT(inside, 3 * n) << ring << what;
        }
    }
}

/// The buttons of both views: the view changes its graph code, Range and Wall mean nothing in phase space, Scale
/// there asks for four positive values, the buttons without a meaning do nothing; and after all of it, printing and
/// writing included, the lattice and its optics are bit for bit what they were.
/// A track off momentum is drawn inside its units as it runs there: in a sector bend with the dispersion of its
/// momentum, x = x0 cos(hs) + δ(1 − cos(hs))/h, and in a quadrupole with the gradient that its momentum sees,
/// k/(1 + δ). The units' ends are those tracked; their insides are the closed forms.
TEST(TrajectorySeries, AnOffMomentumTrackFollowsTheClosedFormsInside)
{
    constexpr double Angle = 0.2, BendLength = 2, Gradient = 0.5, QuadLength = 1, Dpp = 0.01;
    Model model = kesta::test::ModelOf(
        {kesta::test::SectorBend("B", BendLength, Angle), kesta::test::Quadrupole("Q", QuadLength, Gradient)});
    model.Start.TwissStartValues = TwissPoint{.BetaX = 5, .AlphaX = 0, .BetaZ = 5, .AlphaZ = 0};
    kesta::test::ComputeLineOptics(model);
    SetMode(model.State, Mode::Line);
    model.Beam.MomentumDeviation = Dpp;
    model.Orbit.TrajectoryStartUnit = 1;
    model.Orbit.OrbitX[1] = {1e-3, 0};
    model.Orbit.OrbitZ[1] = {-2e-3, 0};
    ASSERT_EQ(RunTracking(model).Refusal, TrackingRefusal::None);
    StoredGraph graph = CaptureTrajectory(model, model.Lattice.EndSlot());
    KeepUnitInteriors(graph, model, GraphFamily::Trajectories);
    const Series x = OrbitPositions(graph, Plane::Horizontal), z = OrbitPositions(graph, Plane::Vertical);
    const double h = Angle / BendLength, k = std::sqrt(Gradient / (1 + Dpp));
    const Coordinate qx = graph.OrbitX[1], qz = graph.OrbitZ[1];
    for (const double t : {0.2, 0.5, 0.9}) {
        const double s = t * BendLength, q = t * QuadLength;
        EXPECT_NEAR(x.Inside(1, t).value(), 1e-3 * std::cos(h * s) + Dpp * (1 - std::cos(h * s)) / h, 1e-12);
        EXPECT_NEAR(z.Inside(1, t).value(), -2e-3, 1e-12);
        // The gradient defocuses horizontally and focuses vertically.
        EXPECT_NEAR(x.Inside(2, t).value(), qx.Position * std::cosh(k * q) + qx.Angle * std::sinh(k * q) / k, 1e-12);
        EXPECT_NEAR(z.Inside(2, t).value(), qz.Position * std::cos(k * q) + qz.Angle * std::sin(k * q) / k, 1e-12);
    }
}

/// A rotation plane at the entry of a drift turns the track's coordinates there, x ← x cos θ + z sin θ and
/// z ← z cos θ − x sin θ, before it runs straight on: the track's point at the entry is the turned one, as the table
/// has it, and inside the unit the track runs along the turned line to its exit.
TEST(TrajectorySeries, ATrackBehindARotationPlaneFollowsTheTurnedLine)
{
    constexpr double Tilt = 0.4, Length = 3;
    constexpr Coordinate X0{1e-3, 2e-4}, Z0{-2e-3, 1e-4};
    Model model = kesta::test::ModelOf({kesta::test::Drift("D", Length)});
    model.Start.TwissStartValues = TwissPoint{.BetaX = 5, .AlphaX = 0, .BetaZ = 5, .AlphaZ = 0};
    kesta::test::ComputeLineOptics(model);
    SetMode(model.State, Mode::Line);
    model.Tables.RotationPlaneTable[1] = {.UnitIndex = 1, .TiltAngle = Tilt};
    model.Options.RotationPlanesOn = true;
    model.Orbit.TrajectoryStartUnit = 1;
    model.Orbit.OrbitX[1] = X0;
    model.Orbit.OrbitZ[1] = Z0;
    ASSERT_EQ(RunTracking(model).Refusal, TrackingRefusal::None);
    StoredGraph graph = CaptureTrajectory(model, model.Lattice.EndSlot());
    KeepUnitInteriors(graph, model, GraphFamily::Trajectories);
    const Series x = OrbitPositions(graph, Plane::Horizontal), z = OrbitPositions(graph, Plane::Vertical);
    const double c = std::cos(Tilt), sn = std::sin(Tilt);
    for (const double t : {0.0, 0.1, 0.5, 0.9}) {
        const double s = t * Length;
        const double x1 = X0.Position + s * X0.Angle, z1 = Z0.Position + s * Z0.Angle;
        EXPECT_NEAR(x.Inside(1, t).value(), c * x1 + sn * z1, 1e-15) << t;
        EXPECT_NEAR(z.Inside(1, t).value(), c * z1 - sn * x1, 1e-15) << t;
    }
    EXPECT_NEAR(x.At(1), x.Inside(1, 0).value(), 1e-15);
    EXPECT_NEAR(z.At(2), z.Inside(1, 1).value(), 1e-15);
}

TEST(TrajectoryGraph, ItsButtonsLeaveTheLatticeAndItsOpticsAsTheyWere)
{
    Model model = TrackedRing(4, true);
    const Lattice lattice = model.Lattice;
    const Twiss twiss = model.Twiss;
    const Survey survey = model.Survey;
    const Orbit orbit = model.Orbit;
    const kesta::test::ScratchFolder folder;
    model.Settings.FilePaths[FileKind::Eps] = folder / "*.eps";
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = Open<TTrajectoryGraphWindow>(owner, session, "GH");
    const int n = model.Lattice.UnitCount;
    EXPECT_EQ(window->PointCount, 4 * n);
    EXPECT_NEAR(window->Upper.RangeHigh, 4 * model.Lattice.TotalLength(), 1e-9);  // summed unit by unit
    EXPECT_EQ(window->Caption(B::B3), "Off(V)");
    EXPECT_EQ(window->Caption(B::B12), "Ph.Sp.");

    {
        const testing::Answers none{{}};
        for (const B b : {B::B4, B::B10, B::B10L, B::B11L, B::B12L}) window->Respond(b);
        EXPECT_EQ(none.Unexpected(), 0);
    }
    for (const char* caption : {"On V", "On HV", "Off V"}) {
        window->Respond(B::B3);
        EXPECT_EQ(window->Caption(B::B3), caption);
    }
    EXPECT_TRUE(window->PlotFlag(1) && window->PlotFlag(2));

    window->Respond(B::B12);
    EXPECT_EQ(window->Code(), "GI");
    EXPECT_EQ(window->Caption(B::B2), "");
    EXPECT_EQ(window->Caption(B::B11), "");
    EXPECT_EQ(window->Caption(B::B12L), "Norm");
    EXPECT_EQ(window->Upper.RangeHigh, window->Upper.Scale);
    {
        const testing::Answers none{{}};
        window->Respond(B::B2);
        window->Respond(B::B11);
        EXPECT_EQ(none.Unexpected(), 0);
        EXPECT_FALSE(window->WallsShown);
    }
    {
        const testing::Answers answers{{testing::Do({testing::Typing(103, "0"), testing::Pressing("OK")}),
                                        testing::Pressing("Retry"),
                                        testing::Do({testing::Typing(103, "0.02"), testing::Pressing("OK")})}};
        window->Respond(B::B1);
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"AXES  FOR  GRAPHS", "FAULT", "AXES  FOR  GRAPHS"}));
        EXPECT_EQ(answers.Texts()[1], "Scale value(s) must be >0");
        EXPECT_EQ(window->Lower.RangeHigh, 0.02);
    }
    window->Respond(B::B12L);
    EXPECT_EQ(window->Code(), "GJ");
    EXPECT_EQ(window->Caption(B::B12L), "UnNor");
    window->Respond(B::B7);
    platform::detail::RedirectPrinting((folder / "phase.pdf").string());
    window->Respond(B::B15);
    {
        const testing::Answers answers{{testing::ChoosingFile("phase")}};
        window->Respond(B::B15L);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"SAVE  EPS  FILE"});
    }

    window->Respond(B::B12);
    EXPECT_EQ(window->Code(), "GH");
    EXPECT_FALSE(window->Normalised);
    EXPECT_EQ(window->Caption(B::B11), "Wall");
    EXPECT_EQ(window->FirstUnit, 1);
    EXPECT_EQ(window->LastUnit, 4 * n);
    EXPECT_NEAR(window->Upper.RangeHigh, 4 * model.Lattice.TotalLength(), 1e-9);  // summed unit by unit
    window->Respond(B::B11);
    EXPECT_TRUE(window->WallsShown);
    platform::detail::RedirectPrinting((folder / "distance.pdf").string());
    window->Respond(B::B15);
    platform::detail::RedirectPrinting("");
    {
        const testing::Answers answers{{testing::ChoosingFile("distance")}};
        window->Respond(B::B15L);
    }
    window->Respond(B::B16);

    EXPECT_TRUE(model.Lattice == lattice);
    EXPECT_TRUE(model.Twiss == twiss);
    EXPECT_TRUE(model.Survey == survey);
    EXPECT_TRUE(model.Orbit == orbit);  // the newest graph handed back is the track itself
    EXPECT_TRUE(session.Graphs[GraphFamily::Trajectories].empty());
    for (const char* name : {"phase.pdf", "distance.pdf"}) EXPECT_GT(std::filesystem::file_size(folder / name), 1000U);
    for (const char* name : {"phase.eps", "distance.eps"}) {
        EXPECT_TRUE(ReadWholeFile(folder / name).Bytes.ends_with("%%EOF\r\n")) << name;
    }
    EXPECT_NE(ReadWholeFile(folder / "phase.eps").Bytes.find("(Horizontal normalised phase space) show"),
              std::string::npos);
}

/// Back hands the newest trajectory back to the orbit arrays, not an older one that was kept.
TEST(TrajectoryGraph, BackHandsBackTheNewestTrack)
{
    Model model = TrackedRing(1, true);
    OwnerWindow owner;
    Session session{.Model = model};
    {
        auto window = Open<TTrajectoryGraphWindow>(owner, session, "GH");
        window->Respond(B::B14);
        window->Respond(B::B16);
    }
    model.Orbit.OrbitX[1] = {-2e-3, 0};
    ASSERT_EQ(RunTracking(model).Refusal, TrackingRefusal::None);
    const Orbit newest = model.Orbit;
    {
        auto window = Open<TTrajectoryGraphWindow>(owner, session, "GH");
        window->Respond(B::B16);
    }
    EXPECT_EQ(session.Graphs[GraphFamily::Trajectories].size(), 1U);
    EXPECT_TRUE(model.Orbit == newest);
}

/// The plan view with the tracks draws a track through the units without field, only in the plan; writing it as
/// EPS is refused before any file is chosen.
TEST(SurveyTrajectories, DrawTheTrackThroughUnitsWithoutFieldAndWriteNoFile)
{
    Model model = TrackedRing(2, true);
    const Lattice lattice = model.Lattice;
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = Open<TSurveyGraphWindow>(owner, session, "GR");
    const StoredGraph& graph = session.Graphs[GraphFamily::Trajectories].back();
    const int n = model.Lattice.UnitCount;
    ASSERT_EQ(graph.TrackSurvey.size(), std::size_t(2 * n + 1));
    // The track of the second turn lies where that of the first did, within the orbit's own change.
    for (int k = 1; k <= n; ++k) {
        const double dx = graph.TrackSurvey[n + k - 1].X.Position - graph.TrackSurvey[k - 1].X.Position;
        const double dy = graph.TrackSurvey[n + k - 1].Y.Position - graph.TrackSurvey[k - 1].Y.Position;
        ASSERT_LT(std::hypot(dx, dy), 0.02) << k;
    }
    const auto segments = TrackInView(graph, window->Frame);
    int fieldFree = 0;
    for (int k = 1; k <= n; ++k) {
        const UnitKind kind = model.Lattice.Kind(k);
        fieldFree += kind == UnitKind::Drift || kind == UnitKind::HPickup || kind == UnitKind::VPickup ||
                     kind == UnitKind::HCorrector || kind == UnitKind::VCorrector || kind == UnitKind::Marker;
    }
    EXPECT_EQ(segments.size(), std::size_t(2 * fieldFree));
    {
        const testing::Answers answers{{testing::Pressing("OK")}};
        window->Respond(B::B15L);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"INFORMATION"});
        EXPECT_EQ(answers.Texts()[0], "Sorry, this routine is not available.");
    }
    window->Respond(B::B16);
    EXPECT_TRUE(model.Lattice == lattice);
}

}  // namespace
}  // namespace kesta::ui
