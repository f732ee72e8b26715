#include "core/optics/unit_interior.h"

#include <gtest/gtest.h>

#include "core/editor/subdivision.h"
#include "core/model/points.h"
#include "core/model/state.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/teng_edwards.h"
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

/// A unit keeps an interior where its matrix in the model is the one that its description leads to: a skew
/// quadrupole and a solenoid, and a quadrupole with the gradient error of the kick memory as a lens at its entry; not a
/// thin lens, nor a quadrupole whose matrix was changed otherwise.
TEST(UnitInterior, IsKeptWhereItLeadsToTheModelsMatrix)
{
    Unit skew = test::Quadrupole("S", 0.5, 0);
    skew.UnitType = TypeKeyword{UnitKind::SkewQuadrupole};
    skew.SkewQuadStrength = 0.3;
    Unit solenoid = test::Drift("O", 1.5);
    solenoid.UnitType = TypeKeyword{UnitKind::Solenoid};
    solenoid.SolenoidStrength = 0.4;
    solenoid.SolenoidExitEnd = 1;
    Model model = test::ModelOf({test::Drift("D", 1), skew, solenoid, test::Quadrupole("Q", 0.4, 1.2),
                                 test::ThinLens("T", 0.2), test::Quadrupole("R", 0.4, -1.2)});
    test::ComputeLineOptics(model);
    model.Orbit.KickArray[4] = {0.02, -0.01};
    model.State.ResultValid[Result::QuadrupoleKicks] = true;
    AddGradientErrorLenses(model);
    model.UnitMatrix[6](2, 1) += 0.01;  // not a lens at the entry
    const std::vector<UnitInterior> interiors = UnitInteriors(model);
    ASSERT_EQ(interiors.size(), 6u);
    const double lengths[] = {1, 0.5, 1.5, 0.4, 0, 0};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(interiors[k - 1].Length, lengths[k - 1]) << "unit " << k;
        if (interiors[k - 1].Length == 0) continue;
        const InteriorTransfer full = CoupledUnitMatrix(interiors[k - 1]);
        EXPECT_EQ(full.M, Block<4>(model.UnitMatrix[k])) << "unit " << k;
    }
    EXPECT_EQ(interiors[3].X.EntryKick, 0.02);
    EXPECT_EQ(interiors[3].Z.EntryKick, -0.01);
}

/// The normal modes and the coupled dispersion inside each unit of a ring coupled by a solenoid and a skew quadrupole,
/// carried from its entry through the coupled matrix, are those of the same ring cut into quarters at the cuts. The
/// solenoid's slices have circular ends, which cancel between slices: the modes are those of canonical angles. The
/// dispersion is that of the particles' own angles, which the ends change; its positions are the same either way.
TEST(UnitInterior, CarriesTheNormalModesAsTheRingCutIntoQuarters)
{
    const auto solve = [](Model& model) {
        test::ComputeRingOptics(model);
        model.Options.CoupledOpticsOn = true;
        ASSERT_EQ(ComputeEquilibriumSigmaMatrix(model), Status::Ok);
        ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Ring), Status::Ok);
    };
    Model whole = test::LoadExample("coupled");
    solve(whole);
    SetResultValid(whole, Result::TengEdwards);
    const std::vector<UnitInterior> interiors = UnitInteriors(whole);
    Model cut = test::LoadExample("coupled");
    UnitArray<int> quarters;
    for (int k = 1; k <= cut.Lattice.UnitCount; ++k) quarters[k] = 4;
    ASSERT_EQ(SubdivideUnits(cut, quarters), SubdivisionResult::Ok);
    for (int k = 1; k <= cut.Lattice.UnitCount; ++k) {
        for (int* end : {&cut.Lattice.SolenoidEntryEnd[k], &cut.Lattice.SolenoidExitEnd[k]}) {
            if (*end == NoEndField) *end = 0;
        }
    }
    solve(cut);
    int slot = 1, coupling = 0;
    for (int k = 1; k <= whole.Lattice.UnitCount; ++k) {
        const UnitInterior& interior = interiors[k - 1];
        const int slices = whole.Lattice.UnitLength[k] > 0 ? 4 : 1;
        const Twiss& t = whole.Twiss;
        const ModeFunctions entry{t.BetaX[k],
                                  t.AlphaX[k],
                                  t.BetaZ[k],
                                  t.AlphaZ[k],
                                  {whole.Coupling.CouplingAngle[k], whole.Coupling.CouplingMatrix[k]}};
        for (int j = 1; j < slices && interior.Length > 0; ++j) {
            const InteriorTransfer m = CoupledInteriorMatrix(interior, j * interior.Length / 4);
            const auto modes = TransportModes(CanonicalInteriorMatrix(interior, j * interior.Length / 4), entry);
            ASSERT_TRUE(modes) << "unit " << k;
            const int c = slot + j;
            EXPECT_NEAR(modes->Beta1, cut.Twiss.BetaX[c], 1e-7 * modes->Beta1) << "unit " << k;
            EXPECT_NEAR(modes->Alpha1, cut.Twiss.AlphaX[c], 1e-7) << "unit " << k;
            EXPECT_NEAR(modes->Beta2, cut.Twiss.BetaZ[c], 1e-7 * modes->Beta2) << "unit " << k;
            EXPECT_NEAR(modes->Alpha2, cut.Twiss.AlphaZ[c], 1e-7) << "unit " << k;
            EXPECT_NEAR(modes->Coupling.Angle, cut.Coupling.CouplingAngle[c], 1e-7) << "unit " << k;
            const double d[] = {t.Dx[k], t.DDx[k], t.Dz[k], t.DDz[k]};
            const double expected[] = {cut.Twiss.Dx[c], cut.Twiss.DDx[c], cut.Twiss.Dz[c], cut.Twiss.DDz[c]};
            for (const int i : {1, 3}) {
                double carried = m.D[i - 1];
                for (int n = 1; n <= 4; ++n) carried += m.M(i, n) * d[n - 1];
                EXPECT_NEAR(carried, expected[i - 1], 1e-8) << "unit " << k << " row " << i;
            }
            coupling += interior.Coupling != InteriorCoupling::None;
        }
        slot += slices;
    }
    EXPECT_GE(coupling, 2 * 3) << "the solenoid and the skew quadrupole were looked into";
}

}  // namespace
}  // namespace kesta
