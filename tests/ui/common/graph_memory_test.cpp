// The graphs that the windows keep: in order, up to 25 a family, and forgotten as the results leave them behind.
#include "ui/common/graph_memory.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "core/model/reset.h"
#include "core/studies/central_optics.h"
#include "core/studies/study_entry.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"

namespace kesta::ui {
namespace {

using enum GraphFamily;
// The test loops over this list, so a family left out of it would go unchecked.
constexpr GraphFamily Families[] = {Trajectories, ClosedOrbits, CorrectionOrbits, Twiss,
                                    WVectors,     Envelopes,    Surveys,          Kicks};

// Graph numbers count from 1 while the family is indexed from 0. A number may replace a stored
// graph or be the next free one, up to the limit.
TEST(GraphMemory, AFamilyHoldsTwentyFiveGraphsInOrder)
{
    const Model model;
    GraphMemory memory{model};
    EXPECT_FALSE(StoreGraph(memory, Twiss, 2, {}));  // no gaps
    for (int n = 1; n <= MaxStoredGraphs; ++n) ASSERT_TRUE(StoreGraph(memory, Twiss, n, {.PointCount = n}));
    EXPECT_FALSE(StoreGraph(memory, Twiss, MaxStoredGraphs + 1, {}));
    EXPECT_TRUE(StoreGraph(memory, Twiss, 4, {.PointCount = 40}));  // replaces
    // Later graphs move down: number 4, with its 40 points, becomes number 3 and so is found at
    // index 2 below.
    EraseGraph(memory, Twiss, 3);
    // Only 24 graphs remain, so number 25 must be ignored and the last graph must survive.
    EraseGraph(memory, Twiss, MaxStoredGraphs);  // no such graph any more
    ASSERT_EQ(std::ssize(memory[Twiss]), MaxStoredGraphs - 1);
    EXPECT_EQ(memory[Twiss][2].PointCount, 40);
    EXPECT_EQ(memory[Twiss].back().PointCount, MaxStoredGraphs);
    EXPECT_TRUE(memory[Surveys].empty());
}

// Each case stores one graph in each family, lets one event happen to the model or the memory, and
// checks which families were emptied.
TEST(GraphMemory, ForgetsTheGraphsThatTheResultsLeaveBehind)
{
    // Everything that depends on the orbit; surveys and kicks are absent because they must survive
    // a return to the central orbit.
    const std::set<GraphFamily> orbitGraphs{Trajectories, ClosedOrbits, CorrectionOrbits, Twiss, Envelopes, WVectors};
    const std::set<GraphFamily> allButSurveys{Trajectories, ClosedOrbits, CorrectionOrbits, Twiss, WVectors,
                                              Envelopes,    Kicks};
    struct Case {
        const char* Event;
        std::function<void(Model&, GraphMemory&, test::ScriptedDialogs&)> Happen;
        std::set<GraphFamily> Forgotten;
    };
    const Case cases[] = {
        {"a closed orbit computed again",
         [](Model& m, GraphMemory&, auto&) {
             // Validating the same kind of orbit twice must not drop the stored graphs.
             SetResultValid(m, Result::ClosedOrbit);
             SetResultValid(m, Result::ClosedOrbit);
         },
         {}},
        {"a measured orbit after a computed one",
         [](Model& m, GraphMemory&, auto&) {
             // Computed and measured orbits share the `ClosedOrbits` family, so a change from one
             // kind to the other empties it. The next case checks the opposite direction.
             SetResultValid(m, Result::ClosedOrbit);
             SetResultValid(m, Result::MeasuredOrbit);
         },
         {ClosedOrbits}},
        {"a computed orbit after a measured one",
         [](Model& m, GraphMemory&, auto&) {
             SetResultValid(m, Result::MeasuredOrbit);
             SetResultValid(m, Result::ClosedOrbit);
         },
         {ClosedOrbits}},
        {"the central orbit already set",
         [](Model& m, GraphMemory&, auto& d) {
             EXPECT_EQ(ReturnToCentralOrbit(m, Study::Ring, d).Outcome, StudyOutcome::Unchanged);
         },
         {}},
        {"back to the central orbit",
         [](Model& m, GraphMemory&, auto& d) {
             // Set by hand so that there is a distorted orbit to leave; without it the call
             // reports `Unchanged`, as in the case before.
             m.Options.DistortedOrbitOn = true;
             EXPECT_EQ(ReturnToCentralOrbit(m, Study::Ring, d).Outcome, StudyOutcome::ShowTwissTable);
         },
         orbitGraphs},
        {"the study left",
         [](Model& m, GraphMemory&, auto& d) {
             EXPECT_EQ(ReturnToMainWindow(m, Study::Ring, d).Outcome, StudyOutcome::LeftForMain);
         },
         {WVectors}},
        {"the memory cleared",
         [](Model& m, GraphMemory& memory, auto&) {
             ResetMemory(m);
             memory.KeepSurveysOnly();
         },
         allButSurveys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Event);
        Model model = test::LoadExample("fodo");
        test::ScriptedDialogs dialogs{model};
        // Ring mode is entered before the memory exists, so that only the case's own event can
        // affect the graphs.
        ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
        GraphMemory memory{model};
        for (const GraphFamily family : Families) ASSERT_TRUE(StoreGraph(memory, family, 1, {.PointCount = 7}));

        c.Happen(model, memory, dialogs);
        for (const GraphFamily family : Families) {
            // Serves as the expected size and, plus one, as the next free number: a forgotten
            // family takes its new graph as number 1, a kept one as number 2.
            const std::size_t kept = c.Forgotten.contains(family) ? 0 : 1;
            EXPECT_EQ(memory[family].size(), kept) << static_cast<int>(family);
            // A graph kept after the event stays.
            ASSERT_TRUE(StoreGraph(memory, family, static_cast<int>(kept) + 1, {.PointCount = 8}));
            // Looks at the family again after storing: the event must not go on to remove graphs
            // stored after it.
            EXPECT_EQ(memory[family].size(), kept + 1);
            EXPECT_EQ(memory[family].back().PointCount, 8);
        }
    }
}

}  // namespace
}  // namespace kesta::ui
