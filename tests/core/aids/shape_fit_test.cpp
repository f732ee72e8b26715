#include "core/aids/shape_fit.h"

#include <gtest/gtest.h>

#include "core/aids/scatterer_design.h"
#include "support/aids.h"

namespace kesta {
namespace {

TEST(ShapeFit, VariablesKeepTheirSumsAndLimits)
{
    Model model = test::DefaultScattererDesign();
    const ShapeFitSettings settings = ShapeFitSettingsOf(model.Scatterer);
    EXPECT_EQ(settings.FieldRadiusCells, 13);
    const double flat = model.Lattice.UnitLength[FlatFoil], shaped = model.Lattice.UnitLength[ShapedFoil];
    ASSERT_TRUE(ApplyShapeVariableStep(model, settings, 1, 0.001));
    EXPECT_NEAR(model.Lattice.UnitLength[FlatFoil] + model.Lattice.UnitLength[ShapedFoil], flat + shaped, 1e-15);
    EXPECT_FALSE(ApplyShapeVariableStep(model, settings, 1, 1));  // the flat foil would go negative
    EXPECT_NEAR(model.Lattice.UnitLength[ShapedFoil], shaped + 0.001, 1e-15);
    // D2 moves the two second-order coefficients apart and leaves S2.
    const double s2 = ShapeVariable(model, 2);
    ASSERT_TRUE(ApplyShapeVariableStep(model, settings, 3, 50));
    EXPECT_EQ(ShapeVariable(model, 2), s2);
    EXPECT_EQ(model.Scatterer.ScatterPolynomial[1] - model.Scatterer.ScatterPolynomial[2], 100);
    // The drift between the foils keeps to its limits, and the overall length stays.
    const double overall = model.Lattice.UnitLength[InterDrift] + model.Lattice.UnitLength[MainDrift];
    EXPECT_TRUE(ApplyShapeVariableStep(model, settings, 6, settings.MaxScattererSpacing - ShapeVariable(model, 6)));
    EXPECT_FALSE(ApplyShapeVariableStep(model, settings, 6, 0.001));
    EXPECT_NEAR(model.Lattice.UnitLength[InterDrift] + model.Lattice.UnitLength[MainDrift], overall, 1e-12);
    EXPECT_FALSE(ApplyShapeVariableStep(model, settings, 7, 1));
}

// Both searches leave the design at a point no worse than where they began, with the field and merit of that point,
// and stop when asked.
TEST(ShapeFit, SearchesNeverRaiseTheMeritAndStopWhenAsked)
{
    for (const bool simplex : {false, true}) {
        Model model = test::DefaultScattererDesign();
        ShapeFitSettings settings = ShapeFitSettingsOf(model.Scatterer);
        PrepareShapeFit(model, settings);
        const SearchProblem problem = ShapeFitProblem(model, settings);
        const double start = problem.Merit();
        int looks = 0;
        const SearchReports reports{.StopRequested = [&looks] { return ++looks > 40; }};
        const SearchOutcome outcome = simplex ? RunSimplexSearch(problem, reports) : RunDirectSearch(problem, reports);
        EXPECT_EQ(outcome.End, SearchEnd::Stopped) << simplex;
        EXPECT_LE(outcome.Merit, start) << simplex;
        // The field in memory is that of the point where the run ended.
        EXPECT_DOUBLE_EQ(problem.Merit(), outcome.Merit) << simplex;
    }
}

}  // namespace
}  // namespace kesta
