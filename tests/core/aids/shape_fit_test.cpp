#include "core/aids/shape_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/aids/scatterer_design.h"
#include "core/model/points.h"
#include "core/optics/materials.h"
#include "core/studies/relativistic_data.h"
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

// The merit asks the intensity two cells inside the field radius (point 11) to equal the centre's on each axis, and
// the outermost intensity to vanish; no other point counts.
TEST(ShapeFit, MeritReadsTheCentrePointElevenAndTheEdge)
{
    ScattererDesign d;
    for (int l = 1; l <= ScattererGridPoints; ++l) {
        d.FieldDistributionH[l] = 100.0 + l;
        d.FieldDistributionV[l] = 50.0 - l;
    }
    ShapeFitSettings settings;
    settings.WeightH = 2, settings.WeightV = 3, settings.WeightEfficiency = 5;
    const double merit = 2 * 10.0 * 10.0 + 3 * 10.0 * 10.0 + 5 * (120.0 * 120.0 + 30.0 * 30.0);
    EXPECT_EQ(ShapeMismatchFactor(d, settings), merit);
    for (const int l : {2, 10, 12, 19}) {
        ScattererDesign changed = d;
        changed.FieldDistributionH[l] += 7;
        changed.FieldDistributionV[l] -= 7;
        EXPECT_EQ(ShapeMismatchFactor(changed, settings), merit) << l;
    }
}

// A design that gives the merit nothing to compare is refused before any step, and left as it was: a beam that
// stops in the scatterers (70 MeV protons in the default lead), a collimator that lets no source through, and a
// beam of no width at the entry. Each once ran to "Matched" at a merit of 0, or set the shaped foil to 9999 m.
TEST(ShapeFit, ADesignWithoutAFieldIsRefusedAndKept)
{
    const struct {
        const char* Name;
        std::function<void(Model&)> Change;
        ShapeFitRefusal Refusal;
    } cases[] = {
        {"70 MeV", [](Model& m) { SetBeamEnergy(m, EnergyFrom::KineticEnergy, 0.07); }, ShapeFitRefusal::BeamStops},
        {"collimator of 0", [](Model& m) { m.Scatterer.CollimatorRadiusSigmas = 0; }, ShapeFitRefusal::NoField},
        {"beta-x of 0",
         [](Model& m) {
             m.Start.TwissStartValues.BetaX = 0;
             PutTwissPoint(m.Twiss, 1, m.Start.TwissStartValues);
         },
         ShapeFitRefusal::NoField},
    };
    for (const auto& c : cases) {
        Model model;
        SetDefaultScattererSystem(model);
        c.Change(model);
        ComputeScattererDesign(model);
        ComputeFieldMaps(model);
        const Model before = model;
        const ShapeFitSettings settings = ShapeFitSettingsOf(model.Scatterer);
        EXPECT_EQ(PrepareShapeFit(model, settings), c.Refusal) << c.Name;
        // Bit for bit: a beam of no width fills the maps with NaN, which no comparison of values would call equal.
        static_assert(std::is_trivially_copyable_v<ScattererDesign>);
        EXPECT_EQ(std::memcmp(&model.Scatterer, &before.Scatterer, sizeof(ScattererDesign)), 0) << c.Name;
        EXPECT_EQ(model.Lattice, before.Lattice) << c.Name;
        for (int k = 1; k <= NozzleUnitCount + 1; ++k) {
            const TwissPoint a = GetTwissPoint(model.Twiss, k), b = GetTwissPoint(before.Twiss, k);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof(TwissPoint)), 0) << c.Name << " " << k;
        }
        // Nor is such a field a point that a search could call matched.
        EXPECT_TRUE(std::isnan(ShapeFitProblem(model, settings).Merit())) << c.Name;
    }
    // The default design is fitted.
    Model model = test::DefaultScattererDesign();
    EXPECT_EQ(PrepareShapeFit(model, ShapeFitSettingsOf(model.Scatterer)), ShapeFitRefusal::None);
    EXPECT_TRUE(FieldHasIntensity(model.Scatterer));
}

// A thicker shaped foil asks for the scattering of its own thickness on the axis.
TEST(ShapeFit, ShapedFoilSetsTheAxisScattering)
{
    Model model = test::DefaultScattererDesign();
    const ShapeFitSettings settings = ShapeFitSettingsOf(model.Scatterer);
    ASSERT_TRUE(ApplyShapeVariableStep(model, settings, 1, 0.001));
    const double angle = MultipleScatteringAngle(model.Tables.ScattererTable[2], model.Lattice.UnitLength[ShapedFoil],
                                                 BeamAtShapedFoil(model));
    EXPECT_EQ(model.Scatterer.ScatterPolynomial[0], angle * angle);
    EXPECT_EQ(model.Scatterer.ScatterAngleMap[1][1], angle * angle);  // a1 to a4 are 0
}

// With the least and the largest spacing of the foils equal, the drift cannot move: the simplex cannot be built, and
// the design is back where it was.
TEST(ShapeFit, SimplexRefusesADriftThatCannotMove)
{
    Model model = test::DefaultScattererDesign();
    ShapeFitSettings settings = ShapeFitSettingsOf(model.Scatterer);
    settings.MinScattererSpacing = settings.MaxScattererSpacing = ShapeVariable(model, 6);
    ASSERT_EQ(PrepareShapeFit(model, settings), ShapeFitRefusal::None);
    std::array<double, ShapeFitVariableCount + 1> start{};
    for (int j = 1; j <= ShapeFitVariableCount; ++j) start[j] = ShapeVariable(model, j);
    const double overall = model.Lattice.UnitLength[NozzleUnitCount + 1];
    const SearchOutcome outcome = RunSimplexSearch(ShapeFitProblem(model, settings));
    EXPECT_EQ(outcome.End, SearchEnd::LimitsTooTight);
    EXPECT_EQ(outcome.BlockedVariable, 6);
    for (int j = 1; j <= ShapeFitVariableCount; ++j) {
        EXPECT_NEAR(ShapeVariable(model, j), start[j], 1e-12 * std::max(1.0, std::abs(start[j]))) << j;
    }
    EXPECT_EQ(model.Lattice.UnitLength[NozzleUnitCount + 1], overall);
}

// Both searches leave the design at a point no worse than where they began, with the field and merit of that point,
// and stop when asked.
TEST(ShapeFit, SearchesNeverRaiseTheMeritAndStopWhenAsked)
{
    for (const bool simplex : {false, true}) {
        Model model = test::DefaultScattererDesign();
        ShapeFitSettings settings = ShapeFitSettingsOf(model.Scatterer);
        ASSERT_EQ(PrepareShapeFit(model, settings), ShapeFitRefusal::None);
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
