/*
 * Checks the lattice functions of rings and lines against closed forms, and how the solver answers
 * lattices that have no periodic solution. The closed-form tests join units into a model, let
 * ComputeRingOptics solve it and read model.Twiss. Others call BuildAllUnitMatrices and then
 * ComputePeriodicTwiss or PropagateTwiss themselves, because both work from the unit matrices.
 * Values belong to slots, from 1 at the entry of the first unit to EndSlot behind the last one.
 */
#include "core/optics/twiss.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using test::Drift;
using test::ThinLens;

/// From the middle of the focusing lens, with thin dipoles at the lenses that turn each half cell by `angle`.
std::vector<Unit> ThinFodoCell(double halfCell, double focalLength, double angle)
{
    // A positive multipole of order 1 deflects like a bend of negative horizontal angle, hence the
    // minus sign. Each drift has one at either end, so two halves add up to `angle`.
    const Unit dipole{.UnitType = "MPOLE", .MultipoleStrength = -angle / 2, .MultipoleOrder = 1};
    // Negative strength focuses horizontally. In a ring the half lenses of neighbouring cells join
    // to a full lens of −1 / focalLength.
    const Unit halfLens = ThinLens("F", -0.5 / focalLength), drift = Drift("L", halfCell);
    return {halfLens, dipole, drift, dipole, ThinLens("D", 1 / focalLength), dipole, drift, dipole, halfLens};
}

TEST(Twiss, AThinFodoRingHasItsClosedForm)
{
    // Nine cells of two half cells turn by 18 · π/9 = 2π, which closes the ring.
    constexpr double L = 5, Angle = Pi / 9;
    for (const double mu : {0.3, Pi / 2, 2.9}) {  // the sine of the whole ring's phase takes both signs
        SCOPED_TRACE(mu);
        const double s = std::sin(mu / 2);
        // The focal length follows from sin(mu/2) = L / 2f. For mu = π/2, s is 0.7071 and f is
        // 3.536, which gives β of 17.07 and 2.93, a dispersion of 4.72 and a tune of 2.25, whole
        // turns included.
        Model model = test::ModelOf(test::Repeat(ThinFodoCell(L, L / (2 * s), Angle), 9));
        test::ComputeRingOptics(model);
        const Twiss& twiss = model.Twiss;
        EXPECT_NEAR(twiss.TuneX, 9 * mu / TwoPi, 1e-12);
        EXPECT_NEAR(twiss.TuneZ, 9 * mu / TwoPi, 1e-12);
        for (const int k : {1, model.Lattice.EndSlot()}) {
            EXPECT_NEAR(twiss.BetaX[k], 2 * L * (1 + s) / std::sin(mu), 1e-10);
            EXPECT_NEAR(twiss.BetaZ[k], 2 * L * (1 - s) / std::sin(mu), 1e-10);
            EXPECT_NEAR(twiss.AlphaX[k], 0, 1e-10);
            EXPECT_NEAR(twiss.Dx[k], L * Angle * (1 + s / 2) / Square(s), 1e-10);
        }
    }
}

TEST(Twiss, AWeakFocusingRingHasItsClosedFormInEitherPlane)
{
    constexpr double Radius = 3, FieldIndex = 0.36, Angle = TwoPi / 5;
    for (const Plane plane : BothPlanes) {
        const int sign = plane == Plane::Horizontal ? 1 : -1;
        // The gradient moves focusing from the bending plane to the other one: 1/9 − 0.04 remains
        // in the first and 0.04 goes to the second, so the tunes are 0.8 and 0.6.
        Unit bend = test::SectorBend("B", Radius * Angle, 0, sign * FieldIndex / Square(Radius));
        InPlane(plane, bend.BendAngleH, bend.BendAngleV) = Angle;
        Model model = test::ModelOf(test::Repeat({bend}, 5));
        test::ComputeRingOptics(model);
        const Twiss& twiss = model.Twiss;
        EXPECT_NEAR(InPlane(plane, twiss.TuneX, twiss.TuneZ), std::sqrt(1 - FieldIndex), 1e-13);
        EXPECT_NEAR(InPlane(plane, twiss.TuneZ, twiss.TuneX), std::sqrt(FieldIndex), 1e-13);
        const PlaneTwiss inside = PlaneTwissAt(twiss, 3, plane);
        EXPECT_NEAR(inside.Beta, Radius / std::sqrt(1 - FieldIndex), 1e-13);
        // A positive vertical angle gives negative dispersion, hence `sign`; the size is 3 / 0.64
        // = 4.6875.
        EXPECT_NEAR(inside.D, sign * Radius / (1 - FieldIndex), 1e-13);
    }
}

TEST(Twiss, OnlyAClosedRingCountsInTurns)
{
    const std::vector<Unit> cell = ThinFodoCell(1, 1, Pi / 4);  // 60° of phase
    Model section = test::ModelOf(cell), ring = test::ModelOf(test::Repeat(cell, 4));
    test::ComputeRingOptics(section);
    // One cell bends by only π/2, so its phase stays in radians.
    EXPECT_NEAR(section.Twiss.TuneX, Pi / 3, 1e-13);
    test::ComputeRingOptics(ring);
    // The study decides as well: the same closed ring, propagated as a line, gives its phase in
    // radians.
    ASSERT_EQ(PropagateTwiss(ring, Study::Line), Status::Ok);
    EXPECT_NEAR(ring.Twiss.TuneZ, 4 * Pi / 3, 1e-13);
}

TEST(Twiss, AnUnstableLatticeLeavesTheValuesAsTheyWere)
{
    const Unit endlessKick{.UnitType = "MPOLE", .MultipoleStrength = INFINITY, .MultipoleOrder = 1};
    std::vector<Unit> endlessDispersion = ThinFodoCell(1, 1, 0);
    endlessDispersion.push_back(endlessKick);
    const std::vector<Unit> lattices[] = {{},
                                          {Drift("D", 1)},
                                          {Drift("D", NAN)},
                                          {test::Quadrupole("Q", 1, -1e300)},
                                          endlessDispersion,
                                          {Drift("D", 1), ThinLens("F", -1)}};
    // Declared outside the loop so that the solution of the last lattice can be read after it.
    PeriodicSolution solution;
    for (const std::vector<Unit>& units : lattices) {
        Model model = test::ModelOf(units);
        model.State.TwissSolutionValid = true;
        BuildAllUnitMatrices(model);
        solution = ComputePeriodicTwiss(model);
        EXPECT_FALSE(solution.Stable);
        EXPECT_FALSE(model.State.TwissSolutionValid);
        EXPECT_EQ(model.Twiss.BetaX[1], 0);
    }
    // The last lattice has the horizontal matrix (1, 1; −1, 0) with trace 1 and the vertical one
    // (1, 1; 1, 2) with trace 3. The horizontal plane alone would be stable, yet BetaX stays
    // untouched.
    EXPECT_EQ(solution.CosMuX, 0.5);
    EXPECT_EQ(solution.CosMuZ, 1.5);
    // The half trace 0.5 would pass as a cosine; the determinant 0.25 is what rules the matrix
    // out.
    EXPECT_FALSE(PeriodicTwiss({.R11 = 0.5, .R12 = 0, .R22 = 0.5})) << "not symplectic";
}

TEST(Twiss, ALineIsRecoveredFromItsValuesAtAnyUnit)
{
    for (const char* name : {"line", "coupled"}) {
        Model model = test::LoadExample(name);
        model.Start.TwissStartValues = {9, -1.5, 3, 0.5, 2, 0.4, -0.1, 0.02};
        test::ComputeLineOptics(model);
        const Twiss expected = model.Twiss;
        for (const int start : {2, 30, model.Lattice.EndSlot()}) {
            SCOPED_TRACE(testing::Message{} << name << " from " << start);
            // Everything but the one point at `start` is cleared, so agreement at slot 1 must come
            // from propagation.
            model.Twiss = {};
            PutTwissPoint(model.Twiss, start, GetTwissPoint(expected, start));
            ASSERT_EQ(PropagateTwiss(model, Study::Line, start, 1), Status::Ok);
            for (const auto array : {&Twiss::BetaX, &Twiss::AlphaZ, &Twiss::Dx, &Twiss::DDx, &Twiss::Dz}) {
                EXPECT_NEAR((model.Twiss.*array)[1], (expected.*array)[1], 1e-9);
            }
            EXPECT_NEAR(model.Twiss.TuneX, expected.TuneX, 1e-9);
        }
    }
}

TEST(Twiss, AStretchCountsPhaseFromItsStartAndLeavesTheRest)
{
    Model model = test::ModelOf(test::Repeat({Drift("D", 1)}, 4));
    BuildAllUnitMatrices(model);
    Twiss& twiss = model.Twiss;
    // An old phase at the starting slot, which must not be added to the result.
    twiss.MuX[2] = 7;
    for (const Plane plane : BothPlanes) SetPlaneTwiss(twiss, 2, plane, {.Beta = 4});
    // The last argument is a unit, not a slot: units 2 and 3 are crossed and slot 4 is the last
    // one written. Over these two metres β grows to 4 + 2²/4 = 5 and the phase to atan(2/4).
    ASSERT_EQ(PropagateTwiss(model, Study::Line, 2, 3), Status::Ok);
    EXPECT_DOUBLE_EQ(twiss.BetaX[4], 5);
    EXPECT_DOUBLE_EQ(twiss.MuX[4], std::atan(0.5));
    EXPECT_EQ(twiss.BetaX[1], 0);
    EXPECT_EQ(twiss.BetaX[5], 0);
}

TEST(Twiss, ALineThatOverflowsIsUnstable)
{
    // The horizontal plane grows as cosh(√1e7) = cosh(3162), beyond the range of a double.
    Model model = test::ModelOf({test::Quadrupole("Q", 1, 1e7), Drift("D", 1)});
    BuildAllUnitMatrices(model);
    for (const Plane plane : BothPlanes) SetPlaneTwiss(model.Twiss, 1, plane, {});
    EXPECT_EQ(PropagateTwiss(model, Study::Line), Status::Unstable);
}

}  // namespace
}  // namespace kesta
