/*
 * Checks what the optics fits share: the list of units to choose from, the step sizes, one Newton
 * step, the amplitude limits, the matrices a fit evaluates and the way back to the starting
 * lattice. The tune fits run on the ring from FodoRing, whose optics are computed first because
 * the wanted tunes are offsets from those in the model. A fit changes the model in place, so
 * whatever is compared later has to be copied before it.
 */
#include "core/fits/fit_frame.h"

#include <gtest/gtest.h>

#include "core/fits/optics_fits.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using test::Drift;
using test::Quadrupole;

TEST(FitInventory, OffersTheFirstUnitOfEachNameInUnitOrder)
{
    // QF's first unit is a drift of the same name, which hides the family; the unnamed quadrupole stands alone.
    const Model model =
        test::ModelOf({Quadrupole("QD", 0.2, 1), Drift("QF", 1), Quadrupole("QF", 0.2, -1), Quadrupole("QD", 0.2, 1),
                       Quadrupole("", 0.2, 2), Drift("LONGNAMEOFUNIT", 1), Quadrupole("Q12345678901", 0.1, 1)});
    // The filter sees unit numbers, not names, so unit 2 is refused as a drift although unit 3 of
    // the same name would pass.
    const auto quadrupoles = [&](int k) { return model.Lattice.Kind(k) == UnitKind::Quadrupole; };
    const std::vector<std::string> lines = FitInventory(model.Lattice, quadrupoles);
    ASSERT_EQ(lines.size(), 3u);
    // The number is padded to four columns and three underscores part it from the name;
    // InventoryUnit reads it back from that form. Unit 4 is missing because unit 1 already stands
    // for QD.
    EXPECT_EQ(lines[0], "   1___QD");
    EXPECT_EQ(lines[1], "   5___");
    EXPECT_EQ(lines[2], "   7___Q12345678901");
    EXPECT_EQ(InventoryUnit(lines[2]), 7);

    const auto none = [](int) { return false; };
    EXPECT_EQ(FitInventory(model.Lattice, none), std::vector<std::string>{"No suitable named units"});
    EXPECT_EQ(InventoryUnit("No suitable named units"), std::nullopt);
    // A line without a number in front gives no unit, even if a name follows the underscores.
    EXPECT_EQ(InventoryUnit("  x___QF"), std::nullopt);
}

TEST(FitInventory, DefaultStepsHaveAFloorOnTheSignedProduct)
{
    EXPECT_DOUBLE_EQ(DefaultStep(2.5, 0.001, 0.001), 0.0025);
    // The product keeps its sign: -5 · 0.001 = -0.005 lies below the floor, so the floor 0.001 is
    // the step, although the product is larger in size.
    EXPECT_DOUBLE_EQ(DefaultStep(-5, 0.001, 0.001), 0.001);
    EXPECT_DOUBLE_EQ(DefaultStep(0, 0.1, 0.01), 0.01);
    EXPECT_DOUBLE_EQ(DefaultStep(3, 0.1, 0.1), 0.3);
}

/// A ring of four FODO cells of quadrupoles, whose families QF and QD the fits vary.
Model FodoRing()
{
    // Each cell has four units, so QF stands at 1, 5, 9 and 13 and QD at 3, 7, 11 and 15. The unit
    // numbers in the tests below rest on this order.
    Model model = test::ModelOf(
        test::Repeat({Quadrupole("QF", 0.3, -1.2), Drift("L", 2), Quadrupole("QD", 0.3, 1.2), Drift("L", 2)}, 4));
    test::ComputeRingOptics(model);
    return model;
}

// Each slot names the first unit of its family; the fit carries the change to the other units of
// that name.
std::vector<FitSlot> FamilySlots(double step)
{
    return {{1, UnitField::QuadGradient, step}, {3, UnitField::QuadGradient, step}};
}

TEST(NewtonStep, MovesWholeFamiliesAndReportsTheOutcome)
{
    Model model = FodoRing();
    const std::array<double, 2> desired{model.Twiss.TuneX + 0.01, model.Twiss.TuneZ - 0.01};
    std::vector<FitSlot> slots = FamilySlots(0.001);
    const IteratedFitReport report = ComputeTuneFit(model, Study::Ring, slots, desired);
    EXPECT_EQ(report.Stop, FitStop::Converged);
    // Exact equality is meant: the family members get the same value, not one that is merely
    // close.
    for (int k = 5; k <= model.Lattice.UnitCount; k += 4)
        EXPECT_EQ(model.Lattice.QuadGradient[k], model.Lattice.QuadGradient[1]);
    EXPECT_NEAR(model.Twiss.TuneX, desired[0], 1e-6);

    // One family in both slots is one variable: its first unit is fitted alone, and the second slot's start value,
    // set back, does not undo the correction.
    slots = {{1, UnitField::QuadGradient, 0.001}, {5, UnitField::QuadGradient, 0.001}};
    const double fitted = model.Lattice.QuadGradient[1];
    const std::array<double, 2> shifted{desired[0] + 0.005, desired[1] + 0.005};
    const IteratedFitReport best = ComputeTuneFit(model, Study::Ring, slots, shifted);
    // A single variable cannot meet two independent tune shifts, so the fit reports a best fit
    // instead.
    EXPECT_TRUE(best.BestFitUsed);
    EXPECT_NE(model.Lattice.QuadGradient[1], fitted);
    EXPECT_EQ(model.Lattice.QuadGradient[5], model.Lattice.QuadGradient[1]);
}

TEST(NewtonStep, ReversesAProbeThatMakesTheRingUnstable)
{
    Model model = FodoRing();
    // The ring is stable for QF from -1.75 to -1 m⁻²: from -1.2 a weakening step can only be measured the other way.
    std::vector<FitSlot> slots = FamilySlots(0);
    // The probe would take QF to -1.2 + 0.5 = -0.7, outside the stable range; reversed, it reaches
    // -1.7, just inside.
    slots[0].Step = 0.5;
    const std::array<double, 2> desired{model.Twiss.TuneX, model.Twiss.TuneZ};
    const std::vector<double> base(desired.begin(), desired.end());
    // One slot, one wanted tune and one base value keep the problem at one variable and one
    // equation. The base is the tune before the probe, from which the derivative is measured.
    const NewtonStep step =
        MakeNewtonStep(model.Lattice, std::span{slots}.first(1), std::span{desired}.first(1), std::span{base}.first(1),
                       [&] { return EvaluateTunes(model, Study::Ring); }, {.ReverseUnstableProbe = true});
    // The reversed sign is written back into the caller's slot.
    EXPECT_EQ(slots[0].Step, -0.5);
    EXPECT_NE(step.Outcome, StepOutcome::UnstableProbe);
}

TEST(FitLimits, AmplitudesAreTestedFromTheFirstUnitToTheEndAndNaNFails)
{
    Model model = FodoRing();
    EXPECT_FALSE(AmplitudesTooLarge(model, true));
    const int end = model.Lattice.EndSlot();
    model.Twiss.BetaX[end + 1] = 1e9;  // the slot behind the end holds no lattice function
    EXPECT_FALSE(AmplitudesTooLarge(model, true));
    // Every ordered comparison with NaN is false, so a plain test for "greater than the limit"
    // would let it through.
    model.Twiss.BetaZ[end] = std::nan("");
    EXPECT_TRUE(AmplitudesTooLarge(model, false));
    model.Twiss.BetaZ[end] = 1;
    model.Twiss.Dx[1] = 2e4;
    EXPECT_TRUE(AmplitudesTooLarge(model, true));
    // The dispersion counts only when the flag asks for it; the same Dx of 2e4 is ignored here.
    EXPECT_FALSE(AmplitudesTooLarge(model, false));
}

TEST(FitLimits, SharesOfAStepThatWasUndoneAreNotKept)
{
    // One variable with four derivatives and a correction of 0.5. Once the step is applied, the
    // share of the fourth quantity is 4 · 0.5 = 2.
    NewtonStep step{.Outcome = StepOutcome::UnstableResult, .Derivative = {{1, 2, 3, 4}}, .Correction = {0.5}};
    CorrectorShares shares;
    shares.Add(step, 4);
    EXPECT_EQ(shares.StrengthChange[0], 0);
    step.Outcome = StepOutcome::Applied;
    shares.Add(step, 4);
    EXPECT_EQ(shares.StrengthChange[0], 0.5);
    EXPECT_EQ(shares.Coefficients[0][3], 2);
}

TEST(FitMatrices, UnderSpaceChargeRebuildThinUnitsAndKeepTheCoupling)
{
    // Without beam current the space-charge matrices are the plain ones, so any difference is the evaluation's.
    Model model = test::ModelOf(test::Repeat({Quadrupole("QF", 0.3, -1.2), Drift("L", 1), test::ThinLens("T", 0.1),
                                              Unit{.UnitName = NameText{"SQ"},
                                                   .UnitType = TypeKeyword{UnitKind::SkewQuadrupole},
                                                   .UnitLength = 0.2,
                                                   .SkewQuadStrength = 0.05},
                                              Drift("L", 1), Quadrupole("QD", 0.3, 1.2), Drift("L", 2)},
                                             4));
    test::ComputeRingOptics(model);
    model.Beam.BeamCurrent = 0;
    // The reference matrices are built with 0.2, then replaced by those for 0.1, and the strength
    // is set back without a rebuild. The matrix of unit 3 is now stale, so the comparison holds
    // only if BuildFitMatrices makes it anew.
    model.Lattice.ThinQuadStrength[3] = 0.2;
    BuildAllUnitMatrices(model);
    const UnitMatrices plain = model.UnitMatrix;
    model.Lattice.ThinQuadStrength[3] = 0.1;
    BuildAllUnitMatrices(model);
    model.Lattice.ThinQuadStrength[3] = 0.2;
    model.SpaceCharge.IncoherentSpaceChargeOn = true;
    ASSERT_EQ(BuildFitMatrices(model), Status::Ok);
    const int full = model.Lattice.UnitCount + 2;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            EXPECT_NEAR(model.UnitMatrix[3](i, j), plain[3](i, j), 1e-15);
            EXPECT_NEAR(model.UnitMatrix[full](i, j), plain[full](i, j), 1e-12);
        }
    }
    // The skew quadrupole couples the planes; a product made for each plane alone would leave zero
    // here.
    EXPECT_NE(model.UnitMatrix[full](1, 3), 0);
}

struct ResetCase {
    const char* Name;
    std::array<double, 2> Shift;  // of the wanted tunes
    double Step;
    bool SameFamily;
};

void PrintTo(const ResetCase& c, std::ostream* os)
{
    *os << c.Name;
}

class FitReset : public testing::TestWithParam<ResetCase> {};

TEST_P(FitReset, GivesBackTheLatticeBitForBit)
{
    Model model = FodoRing();
    const Lattice original = model.Lattice;
    // Taken before the first fit, and with the thin lens strength too, although these slots vary
    // only gradients.
    const FitSnapshot snapshot{model.Lattice, {UnitField::QuadGradient, UnitField::ThinQuadStrength}};
    const ResetCase& c = GetParam();
    std::vector<FitSlot> slots = FamilySlots(c.Step);
    // Unit 5 is the second QF, so both slots now vary the same family.
    if (c.SameFamily) slots[1].Unit = 5;
    const std::array<double, 2> desired{model.Twiss.TuneX + c.Shift[0], model.Twiss.TuneZ + c.Shift[1]};
    // The second fit starts from the lattice and the slots that the first one left, so restoring
    // has to reach back past both. Their reports are not looked at: the lattice must come back
    // however they end.
    ComputeTuneFit(model, Study::Ring, slots, desired);
    ComputeTuneFit(model, Study::Ring, slots, desired);
    snapshot.Restore(model.Lattice);
    // Exact comparison of the whole lattice: undoing the corrections by subtraction could leave
    // rounding errors.
    EXPECT_EQ(model.Lattice, original);
}

// The cases differ in tune shift, step and slots, to send the fits down different paths before the
// restore. The last argument makes each case's name part of the test name, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, FitReset,
                         testing::Values(ResetCase{"converged", {0.01, -0.01}, 0.001, false},
                                         ResetCase{"degenerate", {0.01, 0.01}, 0.001, true},
                                         ResetCase{"unstable", {0.6, 0.6}, 0.001, false},
                                         ResetCase{"unconverged", {0.2, -0.3}, 1e-7, false}),
                         [](const auto& info) { return std::string{info.param.Name}; });

}  // namespace
}  // namespace kesta
