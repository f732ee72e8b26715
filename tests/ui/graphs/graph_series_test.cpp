#include "ui/graphs/graph_series.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {
namespace {

/// The scale of a window opens on the largest β, inside a unit as at its ends: at the point where β turns inside an
/// upright unit; a unit whose focusing is too weak to bend β back is not looked into, and its largest β is at an end.
/// Each row is one unit from the start values, against β followed through it at a thousand points.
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
        SetMode(model.State, Mode::Line);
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
            // A thousandth of the unit apart, the points come within a millionth of a peak.
            EXPECT_NEAR(largest, truth, 1e-6 * truth)
                << row.What << (plane == Plane::Horizontal ? " horizontally" : " vertically");
        }
    }
}

/// Lattices of quadrupoles and bends a fifth of a column wide, drawn 100 columns across: the drawn line passes within
/// half a pixel of every point of β and of the dispersion, their turns inside units narrower than a pixel too.
TEST(CurveRuns, PassWithinHalfAPixelOfEveryPointOfTheCurve)
{
    using test::Drift, test::Quadrupole, test::SectorBend;
    struct Row {
        const char* What;
        std::vector<Unit> Cell;
        double PlaneFunctions::*Value;
        double Scale;  ///< [m] over 300 pixels
    };
    const std::vector<Unit> fodo{Quadrupole("QF", 2, -0.02), Drift("D", 20), Quadrupole("QD", 2, 0.02), Drift("D", 20)};
    const std::vector<Unit> bent{Quadrupole("QF", 2, -0.02), SectorBend("B", 2, 0.1), Drift("D", 18),
                                 Quadrupole("QD", 2, 0.02),  SectorBend("B", 2, 0.1), Drift("D", 18)};
    const Row rows[] = {
        {"β of quadrupoles", fodo, &PlaneFunctions::Beta, 100},
        {"β of quadrupoles and bends", bent, &PlaneFunctions::Beta, 100},
        {"dispersion of quadrupoles and bends", bent, &PlaneFunctions::D, 10},
    };
    for (const Row& row : rows) {
        Model model = test::ModelOf(test::Repeat(row.Cell, 10));
        model.Start.TwissStartValues =
            TwissPoint{.BetaX = 40, .AlphaX = -1, .BetaZ = 20, .AlphaZ = 1, .Dx = 1, .DDx = 0.1};
        test::ComputeLineOptics(model);
        SetMode(model.State, Mode::Line);
        StoredGraph graph = CaptureGraph(model, GraphFamily::Twiss, model.Lattice.EndSlot());
        KeepUnitInteriors(graph, model, GraphFamily::Twiss);
        const int units = model.Lattice.UnitCount;
        const DistanceAxis axis = MakeDistanceAxis(model.Lattice, 1, units, 0);
        const PlotFrame frame{0, 100, 300, 300, 0, axis.S.back(), row.Scale};
        for (const Plane plane : BothPlanes) {
            const Series curve = TwissSeries(graph, plane, row.Value);
            const auto runs = CurveRuns(axis, curve, Clip{1, units}, frame, 1);
            ASSERT_EQ(runs.size(), 1u);
            const std::vector<platform::Point>& run = runs.front();
            // The distance of a point from the drawn line, through the segments that reach within two columns of it.
            const auto away = [&](platform::Point p) {
                double nearest = INFINITY;
                for (std::size_t k = 1; k < run.size(); ++k) {
                    const platform::Point a = run[k - 1], b = run[k];
                    if (std::max(a.X, b.X) < p.X - 2 || std::min(a.X, b.X) > p.X + 2) continue;
                    const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
                    const double t =
                        length2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0.0;
                    nearest = std::min(nearest, std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy));
                }
                return nearest;
            };
            double worst = 0;
            for (int i = 1; i <= units; ++i) {
                for (int k = 1; k < 200; ++k) {
                    const double t = k / 200.0;
                    const auto inside = FunctionsInside(graph, plane, i, t);
                    ASSERT_TRUE(inside) << row.What;
                    const auto p = frame.Map(axis.At(i) + t * (axis.At(i + 1) - axis.At(i)), (*inside).*row.Value);
                    worst = std::max(worst, away(*p));
                }
            }
            EXPECT_LE(worst, 0.5) << row.What << (plane == Plane::Horizontal ? ", horizontally" : ", vertically");
        }
    }
}

}  // namespace
}  // namespace kesta::ui
