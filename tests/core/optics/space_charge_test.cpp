/*
 * Checks the defocusing that space charge adds to the unit matrices, for the beam's own field and
 * for its images in chamber walls, magnet poles and cage. The first test compares the tunes of a
 * uniform ring with a closed formula. The others use a single millimetre-long unit: ShortLine
 * builds it with one kind of force on, and ImageGradients computes its matrix without and with
 * space charge and scales the difference so that it can be compared with image coefficients over
 * squared distances.
 */
#include "core/optics/space_charge.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/optics/image_coefficients.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/twiss.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// The generalised perveance q·I/(2π·ε0·m·(β·γ·c)³) of the proton beam.
double Perveance(const Beam& beam)
{
    constexpr double Epsilon0 = 8.854187817e-12;
    const BeamParticle& proton = beam.Particle;
    const double betaGamma = proton.RelativisticBeta * proton.RelativisticGamma;
    // The rest mass is in GeV, so times 1e9 it stands for m·c²/q in volts. That takes up two of
    // the three factors c, and one remains.
    return beam.BeamCurrent / (TwoPi * Epsilon0 * proton.RestMass * 1e9 * SpeedOfLight * std::pow(betaGamma, 3));
}

TEST(SpaceCharge, AWeakBeamHasLaslettsTuneShift)
{
    // A bend of field index 0.36 has constant beta functions, of 1/0.8 and 1/0.6 of its radius.
    constexpr double Radius = 10;
    // Eight bends of 45° close the ring. With this gradient the squared tunes are 1 - 0.36 = 0.64
    // and 0.36, which is where the 0.8 and 0.6 come from.
    Model model =
        test::ModelOf(test::Repeat({test::SectorBend("B", Radius * Pi / 4, Pi / 4, 0.36 / Square(Radius))}, 8));
    model.Beam.EmittanceH = 10;
    model.Beam.EmittanceV = 2;
    model.Beam.MomentumSpread = 2e-3;
    model.Beam.DistributionFormFactor = 2;
    // Has to come before space charge is switched on, since the beam size that sets the force is
    // taken from these beta functions. The matrices are then changed, and the Twiss values are
    // solved again from them.
    test::ComputeRingOptics(model);
    model.SpaceCharge.IncoherentSpaceChargeOn = true;
    ASSERT_EQ(ComputeSpaceChargeMatrices(model), Status::Ok);
    ASSERT_TRUE(ComputePeriodicTwiss(model).Stable);
    ASSERT_EQ(PropagateTwiss(model, Study::Ring), Status::Ok);

    const double dispersion = Radius / 0.64;
    // Half-widths of the beam: about 27.3 mm across, from 22.4 mm of emittance and 15.6 mm of
    // dispersion in quadrature, and 11.5 mm in height.
    const double a = std::hypot(2 * std::sqrt(10e-6 * Radius / 0.8), dispersion * 1e-3);
    const double b = 2 * std::sqrt(2e-6 * Radius / 0.6);
    const double strength = 2 * Perveance(model.Beam) * model.Beam.DistributionFormFactor * Square(Radius) / (a + b);
    // Compares squared tunes because in a uniform ring their change is exactly proportional to the
    // force. The shift of the tune itself would hold only to first order.
    EXPECT_NEAR((0.64 - Square(model.Twiss.TuneX)) / (strength / a), 1, 1e-8);
    EXPECT_NEAR((0.36 - Square(model.Twiss.TuneZ)) / (strength / b), 1, 1e-8);
}

TEST(SpaceCharge, ImageCoefficientsRunFromTheRoundChamberToParallelPlates)
{
    EXPECT_EQ(ImageCoefficient1(1, 1), 0);
    // The expected value is the mean of two neighbouring values, as linear interpolation gives
    // halfway between them.
    EXPECT_NEAR(ImageCoefficient1(1.75, 1), (0.1321 + 0.1714) / 2, 1e-15);
    EXPECT_NEAR(ImageCoefficient1(9, 1), Square(Pi) / 48, 1e-4);
    EXPECT_NEAR(ImageCoefficient1(1, 9), -Square(Pi) / 48, 1e-4);
    EXPECT_EQ(ImageCoefficient2(1, 9), 0);
    EXPECT_NEAR(ImageCoefficient2(0.9, 1), (0.3 + 0.43) / 2, 1e-15);
    EXPECT_NEAR(ImageCoefficient2(1.7, 1), Square(Pi) / 16, 1e-4);
}

/// One short unit in a flat chamber, 10 mm from the beam to its roof and floor.
Model ShortLine(Unit unit, bool incoherent)
{
    unit.UnitLength = 1e-3;
    unit.ChamberWallsV = {-0.005, 0.015};
    Model model = test::ModelOf({unit});
    model.Beam.BeamCurrent = 1;
    model.Beam.DistributionFormFactor = 0;  // leaves the images alone
    test::ComputeLineOptics(model);
    // Turns on exactly one of the two kinds, so that the gradients of the other cannot mix in.
    model.SpaceCharge = {
        .IncoherentSpaceChargeOn = incoherent, .CoherentSpaceChargeOn = !incoherent, .SpaceChargeImageForces = true};
    return model;
}

/// The defocusing that space charge adds to the short unit, over the factor 2·Q·γ² that all images share.
std::array<double, 2> ImageGradients(Model& model)
{
    // Rebuilds the matrices so that a second call on the same model does not start from those that
    // already hold space charge. The plain matrix is then copied, because the next call changes it
    // in place.
    BuildAllUnitMatrices(model);
    const Matrix6 without = model.UnitMatrix[1];
    EXPECT_EQ(ComputeSpaceChargeMatrices(model), Status::Ok);
    const Matrix6& with = model.UnitMatrix[1];
    // The last factor is the unit length; over so short a unit the matrix element is the gradient
    // times the length.
    const double scale = 2 * Perveance(model.Beam) * Square(model.Beam.Particle.RelativisticGamma) * 1e-3;
    return {(with(2, 1) - without(2, 1)) / scale, (with(4, 3) - without(4, 3)) / scale};
}

TEST(SpaceCharge, ImagesInWallsAndPoles)
{
    const Unit drift = test::Drift("D", 0);
    const Unit flatBend{.UnitType = UnitKind::SectorBend, .BendAngleH = 1e-5, .MagnetGap = 0.02};
    const Unit uprightBend{.UnitType = UnitKind::SectorBend, .BendAngleV = 1e-5, .MagnetGap = 0.02};
    const double poles = Square(ShortLine(drift, true).Beam.Particle.RelativisticBeta * Pi / 0.02);
    // The plate limits over the squared distance of 10 mm give the wall terms: π²/48 / 0.01² =
    // 2056 and π²/16 / 0.01² = 6169. Poles add to them only in bends. They lie above and below the
    // beam in the flat bend and beside it in the upright one, which swaps the planes and reverses
    // the signs.
    const struct {
        Unit Kind;
        bool Incoherent;
        double X, Z;
    } cases[] = {
        {drift, true, -20.56, 2056},
        {drift, false, 0, 6169},
        {flatBend, true, -20.56 - poles / 24, 2056 + poles / 24},
        {flatBend, false, 0, 6169 + poles / 16},
        {uprightBend, true, -20.56 + poles / 24, 2056 - poles / 24},
        {uprightBend, false, poles / 16, 6169},
    };
    for (const auto& c : cases) {
        Model model = ShortLine(c.Kind, c.Incoherent);
        const auto [x, z] = ImageGradients(model);
        EXPECT_NEAR(x, c.X, 1e-4) << &c - cases;
        EXPECT_NEAR(z, c.Z, 1e-4) << &c - cases;
    }
}

TEST(SpaceCharge, TheCageSurroundsTheEnvelopeWhateverTheSignOfTheDispersion)
{
    Model model = ShortLine(test::Drift("D", 0), false);
    model.SpaceCharge.SpaceChargeRFCage = model.SpaceCharge.RFCageClearanceScaled = true;
    model.Beam.MomentumSpread = 0.01;
    Twiss& twiss = model.Twiss;
    // The line has one unit and so only slots 1 and 2. These values lie beyond its end and must
    // not widen the cage.
    twiss.BetaX[3] = twiss.BetaZ[3] = 1000;  // left behind by a longer lattice
    // The three parts add up to 0.04 m, so both planes expect 0.43 / 0.04² ≈ 269. A dispersion
    // that entered with its sign would make the cage narrower for -2 than for 2.
    const double halfAperture = 2.236 * std::sqrt(20e-6) + 0.01 + 0.02;
    for (const double dispersion : {2, -2}) {
        twiss.Dx[1] = twiss.Dx[2] = twiss.Dz[1] = twiss.Dz[2] = dispersion;
        for (const double gradient : ImageGradients(model)) EXPECT_NEAR(gradient, 0.43 / Square(halfAperture), 1e-4);
    }
}

TEST(SpaceCharge, ImagesNeedAperturesAndGaps)
{
    Unit closed = test::Drift("D", 0);
    closed.ChamberWallsH = {0, 0};
    // The first unit has no width between its side walls, the second is a bend without a magnet
    // gap. In both cases the distance to divide by is missing, so the call reports it and leaves
    // the matrix as it was.
    for (const Unit& unit : {closed, test::SectorBend("B", 0, 1e-5)}) {
        Model model = ShortLine(unit, true);
        const Matrix6 before = model.UnitMatrix[1];
        EXPECT_EQ(ComputeSpaceChargeMatrices(model), Status::Incomplete);
        EXPECT_EQ(model.UnitMatrix[1], before);
    }
}

}  // namespace
}  // namespace kesta
