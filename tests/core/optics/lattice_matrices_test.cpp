/*
 * Builds the matrices of short lattices and checks single units, whole-lattice products and
 * products over ranges, largely against an equivalent lattice or a product written out by hand.
 * WithMatrices gives a model ready to inspect, and FullProduct reduces a unit list to its one
 * matrix. Products read from right to left, the first unit rightmost. A change of options, orbit
 * or kicks reaches the unit matrices only at the next build, while rotation planes act when a
 * range is multiplied.
 */
#include "core/optics/lattice_matrices.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/optics/matrix_products.h"
#include "support/lattices.h"
#include "support/matrices.h"

namespace kesta {
namespace {

using test::Drift;
using test::MaxDifference;
using test::Quadrupole;

Model WithMatrices(const std::vector<Unit>& units)
{
    Model model = test::ModelOf(units);
    BuildAllUnitMatrices(model);
    return model;
}

Matrix6 FullProduct(const std::vector<Unit>& units)
{
    const Model model = WithMatrices(units);
    return model.UnitMatrix[FullProductSlot(model.Lattice)];
}

TEST(LatticeMatrices, ThickMagnetsOfOneNameShareAMatrixUnlessOffAxis)
{
    Model model = WithMatrices({Quadrupole("Q", 1, 0.1), Quadrupole("Q", 1, 0.2), Quadrupole(BlankUnitName, 1, 0.1),
                                Quadrupole(BlankUnitName, 1, 0.2), test::ThinLens("T", 1), test::ThinLens("T", 2)});
    const UnitMatrices& r = model.UnitMatrix;
    // The second Q takes the first one's matrix although its own strength is 0.2, not 0.1; blank
    // names and thin lenses are not shared.
    EXPECT_EQ(r[2], r[1]);
    EXPECT_NE(r[4], r[3]);
    EXPECT_NE(r[6], r[5]);

    // A mean vertical slope of 0.2 weakens the horizontal gradient by 2 %.
    model.Options.OffAxisOpticsOn = true;
    // Slots 2 and 3 are the entry and exit of unit 2, so its gradient becomes 0.2 · (1 − 0.2² / 2)
    // = 0.196. It now needs its own matrix, as the orbit differs from unit to unit.
    model.Orbit.OrbitZ[2].Angle = 0.1;
    model.Orbit.OrbitZ[3].Angle = 0.3;
    BuildAllUnitMatrices(model);
    EXPECT_NEAR(r[2](1, 1), std::cosh(std::sqrt(0.196)), 1e-15);
    EXPECT_NEAR(r[2](3, 3), std::cos(std::sqrt(0.2)), 1e-15);
}

TEST(LatticeMatrices, TakeTheEnergyOfAllNucleonsAndTheFringeModelInForce)
{
    Unit bend = test::SectorBend("B", 1, 0.5);
    bend.MagnetGap = 0.05;
    Model model = test::ModelOf({Drift("D", 9), bend});
    model.Beam.Particle = {.ParticleItem = 5, .RestMass = 2, .KineticEnergy = 2};  // two nucleons, γ = 3
    using enum FringeFieldModel;
    for (const FringeFieldModel fringes : {None, Dipole, Quadrupole, Both}) {
        model.Options.FringeFieldModel = fringes;
        BuildAllUnitMatrices(model);
        // The kinetic energy counts per nucleon: γ = 1 + 2 · 2 / 2 = 3, so the drift gives 9 / γ²
        // = 1.
        EXPECT_DOUBLE_EQ(model.UnitMatrix[1](5, 6), 1);
        EXPECT_EQ(model.UnitMatrix[2](4, 3) > 0, fringes == Dipole || fringes == Both);
    }
}

TEST(LatticeMatrices, AGradientErrorIsAThinLensBeforeItsOwnUnitOnly)
{
    const Unit q = Quadrupole("Q", 1, -0.3);
    Model model = test::ModelOf({q, Drift("D", 2), q});
    // A reference, not a copy, so it shows the result of each rebuild below.
    const Matrix6& product = model.UnitMatrix[FullProductSlot(model.Lattice)];
    const Matrix6 ideal = FullProduct({q, Drift("D", 2), q});
    model.Orbit.KickArray[1] = {0.01, -0.01};

    BuildAllUnitMatrices(model, GradientErrors::With);
    EXPECT_EQ(product, ideal) << "the kicks in memory are not gradient errors";
    model.State.ResultValid[Result::QuadrupoleKicks] = true;
    BuildAllUnitMatrices(model, GradientErrors::With);
    // Unit 3 has the same name as unit 1, so this also fails if the error of unit 1 gets into the
    // matrix they share.
    EXPECT_LT(MaxDifference(product, FullProduct({test::ThinLens("E", 0.01), q, Drift("D", 2), q})), 1e-14);
    BuildAllUnitMatrices(model);
    EXPECT_EQ(product, ideal);
}

TEST(LatticeMatrices, OnlyTheFullProductHoldsTheCoupling)
{
    const Unit bend = test::SectorBend("B", 1, 0.2, 0.1);
    const Model model = WithMatrices({{.UnitType = "SOLEN", .UnitLength = 2, .SolenoidStrength = 0.5},
                                      bend,
                                      {.UnitType = "MPOLE", .MultipoleStrength = 0.3, .MultipoleOrder = -2},
                                      {.UnitType = "SKEWQ", .UnitLength = 1, .SkewQuadStrength = 0.4}});
    const UnitMatrices& r = model.UnitMatrix;
    EXPECT_LT(MaxDifference(r[FullProductSlot(model.Lattice)], r[4] * r[3] * r[2] * r[1]), 1e-14);

    // In the uncoupled product the solenoid and the skew quadrupole count as drifts of their
    // lengths, the thin skew lens drops out, and rows 5 and 6 stay zero.
    Matrix6 withDrifts = FullProduct({Drift("", 2), bend, Drift("", 1)});
    for (int j = 1; j <= 6; ++j) withDrifts(5, j) = withDrifts(6, j) = 0;
    EXPECT_LT(MaxDifference(r[UncoupledProductSlot(model.Lattice)], withDrifts), 1e-14);
}

TEST(MatrixProducts, RangesWrapAndMeetRotationPlanesBetweenTheirUnits)
{
    const Unit q = Quadrupole("Q", 1, 0.4), d = Drift("D", 2);
    Model model = WithMatrices({q, d, test::SectorBend("B", 1, 0.2)});
    UnitMatrices& r = model.UnitMatrix;
    model.Tables.RotationPlaneTable[1] = {.UnitIndex = 1, .TiltAngle = Pi / 8};
    model.Tables.RotationPlaneTable[2] = {.UnitIndex = 2, .TiltAngle = -Pi / 4};
    // The two entries at unit 1 add up to π/4, though another unit's entry stands between them.
    model.Tables.RotationPlaneTable[3] = {.UnitIndex = 1, .TiltAngle = Pi / 8};
    EXPECT_LT(MaxDifference(MultiplyUnitMatrices(model, 2, 1), r[1] * r[3] * r[2]), 1e-14) << "the planes are off";
    EXPECT_NEAR(MultiplyUnitPlaneMatrices(model.Lattice, r, 3, 2, Plane::Horizontal).R13, (r[2] * r[1] * r[3])(1, 6),
                1e-14);

    // Between planes of ±45° the quadrupole is a skew one.
    model.Options.RotationPlanesOn = true;
    const Matrix6 skew = FullProduct({{.UnitType = "SKEWQ", .UnitLength = 1, .SkewQuadStrength = 0.4}});
    EXPECT_LT(MaxDifference(MultiplyUnitMatrices(model, 3, 2), r[2] * skew * r[3]), 1e-14);
    // A range of one unit leaves out the planes at its entry.
    EXPECT_EQ(MultiplyUnitMatrices(model, 1, 1), r[1]);

    r[7] = r[3];
    r[8] = r[1];
    EXPECT_EQ(MultiplyUnitMatrices(model, 7, 8), r[1] * r[3]) << "slots behind the lattice";
}

}  // namespace
}  // namespace kesta
