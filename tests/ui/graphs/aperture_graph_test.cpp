#include "ui/graphs/aperture_graph.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/beam_sizes.h"
#include "graph_fixtures.h"
#include "platform/answers.h"
#include "platform/detail/native.h"
#include "support/files.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using B = GraphButton;
using platform::Point;

using test::OwnerWindow;

std::unique_ptr<TApertureGraphWindow> ApertureWindow(platform::Window& owner, Session& session)
{
    SetActionCode(session.Model.State, "GA");
    auto window =
        std::make_unique<TApertureGraphWindow>(owner, session, "BEAM APERTURES IN x-y SPACE", "GA", std::nullopt);
    window->Setup();
    return window;
}

/// The first unit whose horizontal dispersion is at least this.
int UnitWithDispersion(const Model& model, double least)
{
    for (int u = 1; u <= model.Lattice.UnitCount; ++u) {
        if (model.Twiss.Dx[u] >= least) return u;
    }
    return 0;
}

/// The shifted copies of the beam stand along the dispersion of each plane, (Dx, Dz)·δ/2 either way of the centre,
/// which lies at D times the mean momentum deviation; where neither plane has dispersion there are none.
TEST(ApertureBeam, OffMomentumCopiesLieAlongTheDispersion)
{
    Model model = test::SolvedRing("dba");
    constexpr double spread = 0.01, deviation = 0.002;
    model.Beam.MomentumSpread = spread;
    model.Beam.MomentumDeviation = deviation;
    const int u = UnitWithDispersion(model, 0.1);
    ASSERT_GT(u, 0);
    model.Twiss.Dz[u] = -0.3;  // a vertical dispersion of the other sign: the copies must not be mirrored
    const ApertureBeam beam = ApertureBeamAt(model, u);
    EXPECT_EQ(beam.Unit, u);
    EXPECT_DOUBLE_EQ(beam.Centre.X, model.Twiss.Dx[u] * deviation);
    EXPECT_DOUBLE_EQ(beam.Centre.Y, -0.3 * deviation);
    EXPECT_DOUBLE_EQ(beam.Momentum.X, model.Twiss.Dx[u] * spread / 2);
    EXPECT_DOUBLE_EQ(beam.Momentum.Y, -0.3 * spread / 2);
    EXPECT_TRUE(beam.OffMomentum());

    model.Twiss.Dx[1] = model.Twiss.Dz[1] = 0;
    EXPECT_FALSE(ApertureBeamAt(model, 1).OffMomentum());
    model.Beam.MomentumSpread = 0;
    EXPECT_FALSE(ApertureBeamAt(model, u).OffMomentum());
}

/// The phase ellipse of each plane is the beam of the real-space picture: its extent along the position axis,
/// √(A²cos²θ + B²sin²θ), is the betatron half-width, at every unit of a ring with α of both signs.
TEST(ApertureBeam, ThePhaseEllipseIsAsWideAsTheBeam)
{
    Model model = test::SolvedRing("dba");
    model.Beam.EmittanceH = 7;
    model.Beam.EmittanceV = 0.5;
    model.Beam.EnvelopeSigmasV = 3;
    for (int u = 1; u <= model.Lattice.UnitCount; ++u) {
        const ApertureBeam beam = ApertureBeamAt(model, u);
        for (const auto& [ellipse, half] :
             {std::pair{beam.EllipseX, beam.Half.X}, std::pair{beam.EllipseZ, beam.Half.Y}}) {
            ASSERT_TRUE(ellipse);
            const double c = std::cos(ellipse->Tilt), s = std::sin(ellipse->Tilt);
            const double extent = std::hypot(ellipse->SemiMajor * c, ellipse->SemiMinor * s);
            EXPECT_NEAR(extent, half, 1e-12 + 1e-9 * half) << "unit " << u;
        }
        EXPECT_DOUBLE_EQ(beam.Half.X, GetScaledBeamHalfSize(model, Plane::Horizontal, u));
    }
}

/// Each chamber form lies within its walls and touches all four at their middle; the ellipse and the curve
/// |u|³ + |v|³ = 1 lie on their curves; other letters draw nothing.
TEST(ChamberCrossSection, FillsItsWallsInEachForm)
{
    const Walls h{-0.03, 0.05}, v{-0.02, 0.01};
    const double x0 = 0.01, a = 0.04, z0 = -0.005, b = 0.015;
    struct Case {
        char Shape;
        double Power;  ///< of the curve |u|^p + |v|^p = 1 that every point lies on; 0 for none
    };
    for (const Case c : {Case{'R', 0}, Case{'E', 2}, Case{'e', 2}, Case{'S', 3}, Case{'s', 3}}) {
        const std::vector<Point> outline = ChamberCrossSection(h, v, c.Shape);
        ASSERT_GT(outline.size(), 32U) << c.Shape;
        EXPECT_EQ(outline.front(), outline.back()) << c.Shape;
        bool middles[4] = {};
        for (const Point& p : outline) {
            const double u = (p.X - x0) / a, w = (p.Y - z0) / b;
            EXPECT_LE(std::abs(u), 1 + 1e-12) << c.Shape;
            EXPECT_LE(std::abs(w), 1 + 1e-12) << c.Shape;
            if (c.Power > 0) {
                EXPECT_NEAR(std::pow(std::abs(u), c.Power) + std::pow(std::abs(w), c.Power), 1, 1e-12) << c.Shape;
            }
            const bool onAxisX = std::abs(w) < 1e-12, onAxisZ = std::abs(u) < 1e-12;
            middles[0] |= onAxisX && std::abs(u - 1) < 1e-12;
            middles[1] |= onAxisX && std::abs(u + 1) < 1e-12;
            middles[2] |= onAxisZ && std::abs(w - 1) < 1e-12;
            middles[3] |= onAxisZ && std::abs(w + 1) < 1e-12;
        }
        if (c.Shape == 'R' || c.Shape == 'r') {
            // The straight sides run through the middles between the rounded corners.
            const auto near = [](double a, double b) { return std::abs(a - b) < 1e-12; };
            const auto crosses = [&](auto at) {
                for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
                    if (at(outline[k], outline[k + 1])) return true;
                }
                return false;
            };
            EXPECT_TRUE(crosses([&](Point p, Point q) { return near(p.X, h.High) && near(q.X, h.High); }));
            EXPECT_TRUE(crosses([&](Point p, Point q) { return near(p.X, h.Low) && near(q.X, h.Low); }));
            EXPECT_TRUE(crosses([&](Point p, Point q) { return near(p.Y, v.High) && near(q.Y, v.High); }));
            EXPECT_TRUE(crosses([&](Point p, Point q) { return near(p.Y, v.Low) && near(q.Y, v.Low); }));
        } else {
            for (const bool middle : middles) EXPECT_TRUE(middle) << c.Shape;
        }
    }
    EXPECT_TRUE(ChamberCrossSection(h, v, 'F').empty());
    EXPECT_TRUE(ChamberCrossSection(h, v, ' ').empty());
    EXPECT_TRUE(ChamberCrossSection({0, 0}, {0, 0}, 'E').empty());
}

/// Step+ and Step- go round the lattice; GoTo brings any number within it and asks again, with the text kept, for
/// one that is none; while the walk runs, stepping, Scale, Beam, Reset and GoTo do nothing.
TEST(ApertureWindow, StepsGoRoundAndGoToKeepsWithinTheLattice)
{
    Model model = test::SolvedRing("fodo");
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = ApertureWindow(owner, session);
    const int n = window->PointCount;
    ASSERT_EQ(n, model.Lattice.UnitCount);
    EXPECT_EQ(window->CurrentUnit, 1);
    window->Respond(B::B3L);
    EXPECT_EQ(window->CurrentUnit, n);
    window->Respond(B::B3);
    EXPECT_EQ(window->CurrentUnit, 1);
    window->Respond(B::B3);
    EXPECT_EQ(window->CurrentUnit, 2);

    struct Case {
        std::string Typed;
        int Shown;
    };
    for (const Case& c : {Case{"0", 1}, Case{"-7", 1}, Case{"9999", n}, Case{"5", 5}}) {
        const testing::Answers answers{{testing::Do({testing::Typing(101, c.Typed), testing::Pressing("OK")})}};
        window->Respond(B::B13L);
        EXPECT_EQ(window->CurrentUnit, c.Shown) << c.Typed;
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    {
        std::string retyped;
        const testing::Answers answers{{testing::Do({testing::Typing(101, "x1"), testing::Pressing("OK")}),
                                        testing::Pressing("Retry"), [&](QWidget& box) {
                                            retyped = testing::EditText(box, 101);
                                            testing::Press(box, "Cancel");
                                        }}};
        window->Respond(B::B13L);
        EXPECT_EQ(retyped, "x1");
        ASSERT_EQ(answers.Texts().size(), 3U);
        EXPECT_EQ(answers.Texts()[1], "Cannot decipher line # value(s)");
        EXPECT_EQ(window->CurrentUnit, 5);
    }
    window->Respond(B::B2);
    EXPECT_TRUE(window->Running());
    EXPECT_EQ(window->Caption(B::B2), "Stop");
    {
        const testing::Answers none{{}};
        for (const B b : {B::B3, B::B3L, B::B1, B::B5, B::B13, B::B13L}) window->Respond(b);
        EXPECT_EQ(none.Unexpected(), 0);
        EXPECT_EQ(window->CurrentUnit, 5);
    }
    window->Respond(B::B2);
    EXPECT_FALSE(window->Running());
    EXPECT_EQ(window->Caption(B::B2), "Run");
}

/// A ring is walked round and round until stopped; a line once, ending at its first point with the walk stopped.
TEST(ApertureWindow, TheWalkGoesRoundARingAndOnceAlongALine)
{
    for (const Mode mode : {Mode::Ring, Mode::Line}) {
        Model model = test::SolvedRing("fodo");
        model.State.ModeName = mode;
        OwnerWindow owner;
        Session session{.Model = model};
        auto window = ApertureWindow(owner, session);
        const int n = window->PointCount;
        window->Respond(B::B2);
        std::vector<int> walked;
        for (int k = 0; k < n + 3; ++k) {
            window->Tick();
            walked.push_back(window->CurrentUnit);
        }
        for (int k = 0; k < n - 1; ++k) EXPECT_EQ(walked[k], k + 2);
        EXPECT_EQ(walked[n - 1], 1);
        if (mode == Mode::Line) {
            EXPECT_FALSE(window->Running());
            EXPECT_EQ(window->Caption(B::B2), "Run");
            EXPECT_EQ(walked[n + 2], 1);
        } else {
            EXPECT_TRUE(window->Running());
            EXPECT_EQ(walked[n + 2], 4);
        }
    }
}

/// With the envelopes on a track, the walk starts where the track does, if that is a point of the lattice; Reset
/// returns there.
TEST(ApertureWindow, StartsAtTheTracksStartWhereThatIsInRange)
{
    Model model = test::SolvedRing("fodo");
    model.Orbit.EnvelopeOnTrack = true;
    for (const auto& [start, shown] : {std::pair{7, 7}, std::pair{0, 1}, std::pair{100000, 1}}) {
        model.Orbit.TrajectoryStartUnit = start;
        OwnerWindow owner;
        Session session{.Model = model};
        auto window = ApertureWindow(owner, session);
        EXPECT_EQ(window->CurrentUnit, shown) << start;
        window->Respond(B::B3);
        window->Respond(B::B13);
        EXPECT_EQ(window->CurrentUnit, shown) << start;
    }
}

/// Every button, printing and both views included, leaves the lattice, its optics, its survey, the orbit and the
/// beam bit for bit as they were, and stores no graph.
TEST(ApertureWindow, LeavesEverythingAsItWas)
{
    Model model = test::SolvedRing("dba");
    model.Beam.MomentumSpread = 0.004;
    const Model before = model;
    const kesta::test::ScratchFolder folder;
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = ApertureWindow(owner, session);
    platform::detail::RedirectPrinting((folder / "aperture.pdf").string());
    {
        const testing::Answers answers{{testing::Pressing("OK"), testing::Pressing("OK"), testing::Pressing("OK")}};
        for (const B b : {B::B3, B::B7, B::B8, B::B9, B::B11, B::B13, B::B14, B::B15, B::B15L, B::B14L, B::B5, B::B12,
                          B::B15, B::B1, B::B12, B::B1, B::B16}) {
            window->Respond(b);
        }
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"REAL-SPACE  BEAM  SHAPES", "AXES  FOR  GRAPHS",
                                                                "SCALING  FOR  APERTURE  PLOT"}));
    }
    platform::detail::RedirectPrinting("");
    EXPECT_TRUE(model.Lattice == before.Lattice);
    EXPECT_TRUE(model.Twiss == before.Twiss);
    EXPECT_TRUE(model.Survey == before.Survey);
    EXPECT_TRUE(model.Orbit == before.Orbit);
    EXPECT_TRUE(model.Beam == before.Beam);
    for (const GraphFamily family : {GraphFamily::Twiss, GraphFamily::Envelopes, GraphFamily::Surveys}) {
        EXPECT_TRUE(session.Graphs[family].empty());
    }
    EXPECT_GT(std::filesystem::file_size(folder / "aperture.pdf"), 1000U);
}

}  // namespace
}  // namespace kesta::ui
