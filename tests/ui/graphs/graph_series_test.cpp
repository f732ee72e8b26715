#include "ui/graphs/graph_series.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/files/graph_store.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::ui {
namespace {

/// The scale of a window opens on the largest β, inside a unit as at its ends. The middle and quarters that it looks
/// at come within a few per cent of a peak inside; a unit whose focusing is too weak to bend β back is not looked
/// into, and its largest β is at an end. Each row is one unit from the start values, against β followed through it
/// at a thousand points.
TEST(LargestMagnitude, FindsTheLargestBetaInsideAUnitOrAtItsEnds)
{
    struct Row {
        const char* What;
        Unit Element;
        double Beta, Alpha;  ///< at the entry, both planes [m], []
    };
    const Row rows[] = {
        {"weak bend, β growing", test::SectorBend("B", 9, 0.05), 30, -1.5},
        {"weak bend, β falling to a waist and growing again", test::SectorBend("B", 9, 0.05), 20, 2},
        {"long weak bend, through a waist", test::SectorBend("B", 40, 0.3), 10, 1},
        {"quadrupole, β peaking inside at 1.4 times its ends", test::Quadrupole("Q", 4, 0.1), 10, -2},
        {"longer quadrupole, past a quarter of its oscillation", test::Quadrupole("Q", 5, 0.1), 10, -2},
    };
    for (const Row& row : rows) {
        Model model = test::ModelOf({row.Element});
        model.Start.TwissStartValues =
            TwissPoint{.BetaX = row.Beta, .AlphaX = row.Alpha, .BetaZ = row.Beta, .AlphaZ = row.Alpha};
        test::ComputeLineOptics(model);
        StoredGraph graph = CaptureGraph(model, GraphFamily::Twiss, model.Lattice.EndSlot());
        KeepUnitInteriors(graph, model, GraphFamily::Twiss);
        for (const Plane plane : BothPlanes) {
            const Series beta = TwissSeries(graph, plane, &PlaneFunctions::Beta);
            double truth = std::max(beta.At(1), beta.At(2));
            for (int k = 1; k < 1000; ++k) {
                const auto inside = FunctionsInside(graph, plane, 1, k / 1000.0);
                ASSERT_TRUE(inside) << row.What;
                truth = std::max(truth, inside->Beta);
            }
            const double largest = LargestMagnitude(beta);
            EXPECT_LE(largest, truth * (1 + 1e-12)) << row.What;
            EXPECT_GE(largest, 0.95 * truth)
                << row.What << (plane == Plane::Horizontal ? " horizontally" : " vertically");
        }
    }
}

}  // namespace
}  // namespace kesta::ui
