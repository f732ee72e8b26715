/*
 * Opens the closed-orbit graph window on a ring with one known kick and checks what opening,
 * leaving and correcting do to the model and the stored graphs. The window works on the test's
 * session and, through it, on the model, so the effects are read from there. Owner and session are
 * declared before the window so that they outlive it.
 */
#include "ui/orbits/closed_orbit_graph.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include "core/orbits/closed_orbit.h"
#include "platform/answers.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/graph_fixtures.h"

namespace kesta::ui {
namespace {

using B = GraphButton;

using test::OwnerWindow;

Model KickedRing()
{
    // A single kick at a corrector gives an orbit that one corrector can cancel, which the
    // correction test relies on. The result flags are set by hand once the orbit has been
    // computed.
    Model model = test::SolvedRing("fodo");
    model.Orbit.KickArray[7].H = 2e-4;  // the corrector CH
    EXPECT_EQ(ComputeClosedOrbitFromKicks(model), Status::Ok);
    SetResultValid(model, Result::DipoleKicks);
    SetResultValid(model, Result::ClosedOrbit);
    return model;
}

std::unique_ptr<TClosedOrbitGraphWindow> OrbitWindow(platform::Window& owner, Session& session)
{
    // The action code is in the state before the window is built, and Setup runs here so that the
    // tests get a window ready for Respond.
    SetActionCode(session.Model.State, "GO");
    auto window = std::make_unique<TClosedOrbitGraphWindow>(owner, session, "CLOSED-ORBIT PLOTS", "GO",
                                                            GraphFamily::ClosedOrbits);
    window->Setup();
    return window;
}

// Back hands back the newest graph, never an orbit of some earlier window.
TEST(ClosedOrbitGraph, BackHandsBackTheNewestOrbit)
{
    Model model = KickedRing();
    // The stored graph differs by having no kick at unit 7 and 0.001 at slot 5, so a Back that
    // copied it into the model would break the comparison. Opening the window replaces it, which
    // leaves one graph, not two.
    Model older = model;
    older.Orbit.KickArray[7].H = 0;
    older.Orbit.OrbitX[5].Position = 1e-3;
    Session session{.Model = model};
    StoreGraph(session.Graphs, GraphFamily::ClosedOrbits, 1,
               CaptureGraph(older, GraphFamily::ClosedOrbits, model.Lattice.EndSlot()));
    const Orbit orbit = model.Orbit;
    OwnerWindow owner;
    auto window = OrbitWindow(owner, session);
    window->Respond(B::B16);
    EXPECT_EQ(model.Orbit, orbit);
    EXPECT_EQ(session.Graphs[GraphFamily::ClosedOrbits].size(), 1u);
}

// Each opening puts every monitor and corrector of the lattice back into the correction.
TEST(ClosedOrbitGraph, OpeningTakesEveryMonitorAndCorrector)
{
    Model model = KickedRing();
    // Emptied so that the 16 found afterwards must come from opening the window.
    model.Correction.H.Pickups.clear();
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = OrbitWindow(owner, session);
    EXPECT_EQ(model.Correction.H.Pickups.size(), 16u);
    EXPECT_EQ(model.Correction.V.Correctors.size(), 16u);
}

TEST(ClosedOrbitGraph, AnAcceptedCorrectionBecomesTheNewestGraphAndACancelledOneChangesNothing)
{
    Model model = KickedRing();
    OwnerWindow owner;
    Session session{.Model = model};
    auto window = OrbitWindow(owner, session);
    // Taken after opening, so the comparison covers just the cancelled dialog.
    const Orbit orbit = model.Orbit;
    {
        testing::Answers answers{{testing::Do({testing::Clicking(107), testing::Pressing("CANCEL")})}};
        window->Respond(B::B4);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"CORRECTION  OF  A  CLOSED  ORBIT"});
    }
    EXPECT_EQ(model.Orbit, orbit);
    EXPECT_EQ(session.Graphs[GraphFamily::ClosedOrbits].size(), 1u);
    {
        // The solution with one corrector is the second line.
        const testing::Step second = [](QWidget& box) {
            // Rows count from zero, so row 1 is the second line.
            box.findChild<QListWidget*>(QString::number(109))->setCurrentRow(1);
        };
        testing::Answers answers{{testing::Do({testing::Clicking(107), second, testing::Pressing("OK")})}};
        window->Respond(B::B4);
    }
    ASSERT_EQ(session.Graphs[GraphFamily::ClosedOrbits].size(), 2u);
    EXPECT_EQ(window->CurrentGraph(), 2);
    const StoredGraph& corrected = session.Graphs[GraphFamily::ClosedOrbits].back();
    // One corrector undoes the one kick, but in floating point a rounding error may remain, so the
    // largest position is held to a small bound and not to exactly zero.
    double largest = 0;
    for (const Coordinate& c : corrected.OrbitX) largest = std::max(largest, std::abs(c.Position));
    EXPECT_LT(largest, 1e-12);
    EXPECT_FALSE(model.Orbit.KicksSaved);
}

}  // namespace
}  // namespace kesta::ui
