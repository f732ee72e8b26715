#include "core/optics/unit_interior.h"

#include <gtest/gtest.h>

#include "core/editor/subdivision.h"
#include "core/model/points.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// The lattice functions inside each unit, carried from its entry, are those that a ring of the same units cut into
/// quarters has at the cuts: combined-function sector bends and rectangular bends with their pole faces, quadrupoles
/// and drifts alike.
TEST(UnitInterior, AgreesWithTheRingCutIntoQuarters)
{
    for (const char* example : {"rbend", "combfunc", "dba"}) {
        Model whole = test::LoadExample(example);
        test::ComputeRingOptics(whole);
        const std::vector<UnitInterior> interiors = UnitInteriors(whole);
        Model cut = test::LoadExample(example);
        UnitArray<int> quarters;
        for (int k = 1; k <= cut.Lattice.UnitCount; ++k) quarters[k] = 4;
        ASSERT_EQ(SubdivideUnits(cut, quarters), SubdivisionResult::Ok);
        test::ComputeRingOptics(cut);
        int slot = 1, compared = 0;
        for (int k = 1; k <= whole.Lattice.UnitCount; ++k) {
            const UnitInterior& interior = interiors[k - 1];
            const int slices = whole.Lattice.UnitLength[k] > 0 ? 4 : 1;
            if (interior.Length > 0) {
                const TwissPoint t = GetTwissPoint(whole.Twiss, k);
                for (int j = 1; j < slices; ++j) {
                    const TwissPoint c = GetTwissPoint(cut.Twiss, slot + j);
                    for (const Plane plane : BothPlanes) {
                        const bool h = plane == Plane::Horizontal;
                        const PlaneFunctions entry{h ? t.BetaX : t.BetaZ, h ? t.AlphaX : t.AlphaZ, h ? t.Dx : t.Dz,
                                                   h ? t.DDx : t.DDz};
                        const PlaneFunctions f =
                            TransportFunctions(InteriorMatrix(interior, plane, j * interior.Length / 4), entry);
                        EXPECT_NEAR(f.Beta, h ? c.BetaX : c.BetaZ, 1e-7 * f.Beta) << example << " unit " << k;
                        EXPECT_NEAR(f.Alpha, h ? c.AlphaX : c.AlphaZ, 1e-7) << example << " unit " << k;
                        EXPECT_NEAR(f.D, h ? c.Dx : c.Dz, 1e-8) << example << " unit " << k;
                        ++compared;
                    }
                }
            }
            slot += slices;
        }
        EXPECT_GT(compared, 100) << example;
    }
}

/// A unit whose matrix is not that of its faces about uniform focusing is drawn point to point: a skew quadrupole, a
/// solenoid, a thin lens, or a quadrupole whose matrix carries a gradient error.
TEST(UnitInterior, IsLeftOutWhereTheMatrixIsNotOfThatForm)
{
    Unit skew = test::Quadrupole("S", 0.5, 0);
    skew.UnitType = TypeKeyword{UnitKind::SkewQuadrupole};
    skew.SkewQuadStrength = 0.3;
    Model model = test::ModelOf({test::Drift("D", 1), skew, test::Quadrupole("Q", 0.4, 1.2), test::Drift("E", 2)});
    test::ComputeLineOptics(model);
    model.UnitMatrix[3](2, 1) += 0.01;  // a gradient error in the quadrupole
    const std::vector<UnitInterior> interiors = UnitInteriors(model);
    ASSERT_EQ(interiors.size(), 4u);
    EXPECT_EQ(interiors[0].Length, 1);
    EXPECT_EQ(interiors[1].Length, 0);
    EXPECT_EQ(interiors[2].Length, 0);
    EXPECT_EQ(interiors[3].Length, 2);
}

}  // namespace
}  // namespace kesta
