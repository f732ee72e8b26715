/*
 * Checks how matter in the beam line acts on protons and ions, from single formulas up to whole
 * lines. The first tests compare energy loss, straggling and scattering angle with the range
 * table, with each other and with hand-calculated values. The ScatteredBeam tests then send beam
 * ellipses through a slab of water and compare Twiss values, sigma matrix, transmission and
 * energy. The ScattererTracking tests follow single random particles and expect their averages to
 * meet the same scattering formula that the ellipses use.
 */
#include "core/optics/scatterers.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/optics/materials.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/range_energy_table.h"
#include "core/optics/scatterer_tracking.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/twiss.h"
#include "support/aids.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

// The record belongs to unit 2 because the lattices below put their slab there; tests that place
// it in a model store it in slot 1 of the scatterer table.
const ScattererRecord Water = test::WaterScatterer(2, "FOIL");

const ScattererRecord Lead{.MaterialName = "Lead",
                           .AtomicNumber = 82,
                           .AtomicMass = 207.19,
                           .Density = 11.343,
                           .RadiationLength = 6.37,
                           .RadiationLengthMetres = 0.0056};

BeamParticle Proton(double energy)
{
    return AtKineticEnergy({}, energy);
}

/// Six charges and twelve proton masses, so as fast as the proton of the same energy per nucleon.
BeamParticle Carbon(double energy)
{
    const double mass = 12 * BeamParticle{}.RestMass;
    return AtKineticEnergy(
        {.ParticleName = "carbon", .ParticleItem = 16, .RestMass = mass, .ChargeState = 6, .NeutronNumber = 6}, energy);
}

// Takes the slope between neighbouring rows on a double logarithmic scale, which is the exponent p
// if range grows as energy to the power p. A single wrong entry raises the slope on one side and
// lowers it on the other, so comparing neighbouring slopes finds it without a second table.
TEST(RangeTable, EveryColumnFollowsASmoothPowerLaw)
{
    using Row = RangeEnergyRow;
    for (const auto column : {&Row::Water, &Row::Beryllium, &Row::Carbon, &Row::Aluminium, &Row::Copper, &Row::Lead,
                              &Row::Air, &Row::Iron, &Row::Tungsten, &Row::Gold}) {
        const auto exponent = [&](std::size_t i) {
            const Row &low = RangeEnergyTable[i], &high = RangeEnergyTable[i + 1];
            return std::log(high.*column / low.*column) / std::log(high.Energy / low.Energy);
        };
        // Starts at 1 because each slope is compared with the one before, and ends early because a
        // slope also reads the row after its own.
        for (std::size_t i = 1; i + 1 < RangeEnergyTable.size(); ++i) {
            EXPECT_GT(exponent(i), 1) << "row " << i + 1;
            EXPECT_NEAR(exponent(i), exponent(i - 1), 0.3) << "row " << i + 1;
        }
    }
}

// Brackets the range between 25.5 and 25.6 cm. Just short of it some energy above the lowest
// tracked value remains; just beyond it the loss equals the whole kinetic energy, which is how a
// stopped particle shows in the result.
TEST(Materials, ProtonsOf200MeVStopIn25AndAHalfCentimetresOfWater)
{
    EXPECT_LT(EnergyLossInMaterial(Water, 0.255, Proton(0.2)), 0.2 - LowestKineticEnergy);
    EXPECT_EQ(EnergyLossInMaterial(Water, 0.256, Proton(0.2)), 0.2);
}

TEST(Materials, RangeTableAndStoppingPowerAgreeInThinFoils)
{
    // Two independent descriptions; the formula lacks shell corrections and guesses the excitation energy.
    for (const ScattererRecord& material : {Water, Lead}) {
        for (const double energy : {0.02, 0.045, 0.1, 0.21, 0.7, 0.999, 1.0}) {
            // A foil of one micrometre hardly changes the energy, so loss over thickness is the
            // slope of the range table at this energy and can be compared with the formula.
            const double perMetre = EnergyLossInMaterial(material, 1e-6, Proton(energy)) / 1e-6;
            EXPECT_NEAR(perMetre / StoppingPower(material, Proton(energy)), 1, 0.08)
                << material.MaterialName.View() << ' ' << energy;
        }
    }
}

TEST(Materials, IonsScaleWithChargeAndMass)
{
    const BeamParticle proton = Proton(1.5), ion = Carbon(1.5);
    // Energies are per nucleon. The loss therefore scales with charge squared over mass, 36 / 12 =
    // 3, and the angle with charge over momentum, 6 / 12. The straggling variance scales with
    // charge squared alone, so it grows 36-fold and is not divided by the mass.
    const auto ratio = [&](auto quantity) { return quantity(Water, 1e-5, ion) / quantity(Water, 1e-5, proton); };
    EXPECT_NEAR(ratio(EnergyLossInMaterial), 36.0 / 12, 1e-5);
    EXPECT_NEAR(ratio(EnergyStragglingVariance), 36, 1e-12);
    EXPECT_NEAR(ratio(MultipleScatteringAngle), 6.0 / 12, 1e-12);
}

TEST(Materials, HighlandAngleAndItsInverse)
{
    // p·β is 364.86 MeV at 200 MeV, and a hundredth of a radiation length has the bracket 7/9.
    const double angle = MultipleScatteringAngle(Water, 0.003608, Proton(0.2));
    // The factor 0.1 is the root of the hundredth of a radiation length and 7/9 is 1 + log10(0.01)
    // / 9, which together give about 3.0 mrad.
    EXPECT_NEAR(angle, 14.1 / 364.86 * 0.1 * 7 / 9, 1e-7);
    // The single correction of the logarithm leaves a few percent.
    EXPECT_NEAR(ScatteringAngleRatio(Water, Square(angle), Proton(0.2)) / 0.003608, 1, 0.08);
}

TEST(Materials, OddEntriesGiveFiniteResults)
{
    // The first record has a name and no other data, the second a known name and a radiation
    // length but no density. Both must act as if nothing were there: no loss, no angle, and the
    // special thickness value where the inverse would have to divide by zero.
    const ScattererRecord vacuum{.MaterialName = "Vacuum"}, weightless{.MaterialName = "Lead", .RadiationLength = 6};
    for (const ScattererRecord& nothing : {vacuum, weightless}) {
        EXPECT_EQ(EnergyLossInMaterial(nothing, 1, Proton(0.2)), 0);
        EXPECT_EQ(MultipleScatteringAngle(nothing, 1, Proton(0.2)), 0);
        EXPECT_EQ(ScatteringAngleRatio(nothing, 1e-6, Proton(0.2)), NoScatteringThickness);
    }
    // A name without a column in the range table must still give a sensible loss from the other
    // data of the record, here about 0.45 MeV in a millimetre.
    ScattererRecord unknown = Water;
    unknown.MaterialName = "Ice";
    EXPECT_NEAR(EnergyLossInMaterial(unknown, 0.001, Proton(0.2)), 0.45e-3, 0.02e-3);
    // The loss at the estimated exit energy exceeds all that the ion has.
    EXPECT_EQ(EnergyLossInMaterial(Water, 0.14, Carbon(0.2)), 0.2);
}

/// Protons of 200 MeV on their way through a slab of water, which is unit 2.
Model LineWithWater(double thickness)
{
    // The optics are computed before the scatterer is entered and switched on, so the returned
    // model holds the undisturbed Twiss values. Tests read those first and then call
    // PropagateTwiss to bring in the water.
    Model model = test::ModelOf(
        {test::Drift("D", 1), test::Drift("FOIL", thickness), test::Quadrupole("Q", 0.3, 1.5), test::Drift("D", 1)});
    model.Beam.Particle = Proton(0.2);
    model.Beam.EmittanceV = 3;
    model.Start.TwissStartValues = {.BetaX = 4, .AlphaX = 1, .BetaZ = 9, .AlphaZ = -0.5};
    test::ComputeLineOptics(model);
    model.Tables.ScattererTable[1] = Water;
    model.Options.ScatterersInBeam = true;
    return model;
}

TEST(ScatteredBeam, TwissValuesAndSigmaMatrixDescribeTheSameBeam)
{
    Model model = LineWithWater(0.05);
    // Has to be read before PropagateTwiss, which overwrites it with the value of the scattered
    // beam.
    const double unscatteredBeta = model.Twiss.BetaX[3];
    ASSERT_EQ(PropagateTwiss(model, Study::Line), Status::Ok);
    PropagateSigmaMatrixFromTwiss(model);

    // In mrad, so that times metres it gives mm and the sums below are in mm² and mrad². The
    // horizontal emittance is 1, which lets the bare beta stand for the undisturbed square of the
    // beam size. A thick slab adds the squared angle times thickness squared over 3.
    const double mrad = 1000 * MultipleScatteringAngle(Water, 0.05, Proton(0.2));
    EXPECT_NEAR(model.Sigma[3](1, 1), unscatteredBeta + Square(mrad * 0.05) / 3, 1e-12);
    // The start values give (1 + α²) / β = (1 + 1) / 4 = 0.5 for the squared divergence, and
    // drifts leave it unchanged; scattering adds its mean square in full.
    EXPECT_NEAR(model.Sigma[3](2, 2), 0.5 + Square(mrad), 1e-11);
    const BeamAlongLine& beam = model.Scattered;
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(model.Sigma[k](1, 1), beam.ScatteredEmittanceX[k] * model.Twiss.BetaX[k], 1e-9) << k;
        EXPECT_NEAR(model.Sigma[k](3, 4), -beam.ScatteredEmittanceZ[k] * model.Twiss.AlphaZ[k], 1e-9) << k;
    }
    // Five centimetres of water are 5 g/cm², so about 94 % of the protons get through.
    EXPECT_NEAR(beam.Transmission[5], std::exp(-5 / 84.9), 1e-15);
    EXPECT_NEAR(beam.UnitKineticEnergy[5], 0.1761, 1e-4);  // 20.54 g/cm² of range are left
    EXPECT_NEAR(beam.AverageDpp[5], Proton(0.1761).Momentum / Proton(0.2).Momentum - 1, 1e-4);

    // At slot 1 β is 9, α is -0.5 and ε is 3e-6, and 1e-6 is the added squared angle. The root is
    // √(1 + 9 / 3) = 2, so the emittance doubles while β and α halve; a thin foil leaves the beam
    // size, ε·β, as it was.
    const BeamEllipse behindThinFoil = BlowUpEmittanceInScatterer(model, Plane::Vertical, 1, 1e-6);
    EXPECT_NEAR(behindThinFoil.Emittance, 6e-6, 1e-18);  // ε·√(1 + β·θ²/ε)
    EXPECT_NEAR(behindThinFoil.Beta, 4.5, 1e-12);
    EXPECT_NEAR(behindThinFoil.Alpha, -0.25, 1e-12);
}

TEST(ScatteredBeam, StragglingSpreadsTheMomentumAsItDoesTheEnergy)
{
    Model model = LineWithWater(0.01);
    model.Beam.MomentumSpread = 1e-3;
    ASSERT_EQ(PropagateTwiss(model, Study::Line), Status::Ok);

    // The straggling is evaluated at the energy behind the slab, so the expected value has to
    // start from the leaving proton and not from the 200 MeV at entry.
    const BeamParticle leaving = Proton(model.Scattered.UnitKineticEnergy[5]);
    const double energySpread = std::sqrt(EnergyStragglingVariance(Water, 0.01, leaving));
    EXPECT_NEAR(energySpread, 0.32e-3, 0.01e-3);  // Bohr: 0.29 MeV in 1 g/cm², and a tenth more at this speed
    // Turns the energy spread into a relative momentum spread by raising the energy by one
    // standard deviation. It is independent of the initial 1e-3, so the two add in quadrature
    // below.
    const double added = Proton(leaving.KineticEnergy + energySpread).Momentum / leaving.Momentum - 1;
    EXPECT_NEAR(model.Scattered.DppSpread[5], std::hypot(1e-3, added), 1e-6);
}

TEST(ScatteredBeam, AStoppedBeamLeavesAnEmptyLineAndItsLastValuesAtTheEnd)
{
    // Thirty centimetres exceed the range of about 25.6 cm, so the beam ends inside unit 2.
    Model model = LineWithWater(0.3);
    EXPECT_EQ(PropagateTwiss(model, Study::Line), Status::Unstable);
    PropagateSigmaMatrixFromTwiss(model);

    // Slot 2 is the entry of the slab, where the beam still exists. The slots behind it hold
    // fillers, a tiny beta, zero transmission and a zero matrix, but the last slot keeps the
    // values from before the slab. A transmission of 1 there does not mean that the beam got
    // through; HasBeamStopped tells.
    EXPECT_FALSE(HasBeamStopped(model, 2));
    EXPECT_TRUE(HasBeamStopped(model, 5));
    EXPECT_EQ(model.Twiss.BetaZ[3], 1e-6);
    EXPECT_EQ(model.Scattered.Transmission[4], 0);
    EXPECT_EQ(model.Scattered.Transmission[5], 1);
    EXPECT_EQ(model.Scattered.ScatteredEmittanceZ[5], 3);
    EXPECT_EQ(model.Sigma[4], Matrix4{});
}

/// The second moments of the horizontal and the vertical plane behind the material.
std::array<Matrix2, 2> TrackedMoments(const ScattererRecord& material, double thickness, const BeamParticle& particle)
{
    // The fixed seed repeats the same particles in each call, so results do not vary from run to
    // run. The sums are taken about zero and not about the mean, which fits particles that start
    // on the axis. The outcome is not looked at, so the material has to be thin enough for the
    // particles to pass.
    constexpr int Particles = 20000;
    RandomGenerator random{7};
    std::array<Matrix2, 2> moments;
    for (int i = 0; i < Particles; ++i) {
        const TrackStart exit = ScatterParticle(material, thickness, particle, {}, random).Exit;
        for (int plane = 0; plane < 2; ++plane) {
            const auto [x, angle] = plane == 0 ? exit.X : exit.Z;
            moments[plane] = moments[plane] + (1.0 / Particles) * Matrix2{{x * x, x * angle, x * angle, angle * angle}};
        }
    }
    return moments;
}

TEST(ScattererTracking, AnglesHaveTheStatedRms)
{
    ScattererRecord diffracting = Water;
    diffracting.NuclearElasticSlope = 60;
    const double elasticMean = 5 * (1 / 61.1 - 1 / 84.9);  // collisions in 5 g/cm²
    // The mean times its exponential is the Poisson probability of exactly one collision, 0.0229 ·
    // 0.977 ≈ 0.0224. An exponential slope of 60 has a mean squared momentum transfer of 1/60, of
    // which each plane gets half; dividing by the momentum squared makes it an angle.
    const double elasticSq = elasticMean * std::exp(-elasticMean) * 0.5 / 60 / Square(Proton(10).Momentum);
    const auto coulombSq = [](const ScattererRecord& material, double thickness, const BeamParticle& particle) {
        return Square(MultipleScatteringAngle(material, thickness, particle));
    };
    // The lead case is 15 mm thick against a radiation length of 5.6 mm, about 2.7 lengths, so it
    // is tracked in three steps of 5 mm. Their squared angles add up. One step of 15 mm would give
    // another value, because the logarithm in the formula depends on the step.
    const struct {
        const char* Name;
        ScattererRecord Material;
        double Thickness;
        BeamParticle Particle;
        double MeanSquare;
        // With 20000 normally distributed angles the rms has a relative standard error of 1/√40000
        // = 0.5 %, hence 0.015.
        double Tolerance;  // three standard errors of the rms; rare collisions make it larger
    } cases[] = {
        {"foil", Water, 0.005, Proton(0.2), coulombSq(Water, 0.005, Proton(0.2)), 0.015},
        {"three steps", Lead, 0.015, Proton(50), 3 * coulombSq(Lead, 0.005, Proton(50)), 0.015},
        {"nuclear", diffracting, 0.05, Proton(10), coulombSq(Water, 0.05, Proton(10)) + elasticSq, 0.11},
        {"ions have no nuclear kicks", diffracting, 0.05, Carbon(10), coulombSq(Water, 0.05, Carbon(10)), 0.015},
    };
    for (const auto& c : cases) {
        for (const Matrix2& moments : TrackedMoments(c.Material, c.Thickness, c.Particle)) {
            EXPECT_NEAR(std::sqrt(moments(2, 2) / c.MeanSquare), 1, c.Tolerance) << c.Name;
        }
    }
}

TEST(ScattererTracking, FineStepsApproachTheMomentsOfAThickScatterer)
{
    ScattererRecord sliced = Lead;
    // Shortens the steps without changing the scattering strength: 0.01 / 0.00101 is 9.9, which
    // rounds up to ten steps. The value lies a little above a millimetre so that rounding cannot
    // produce an eleventh.
    sliced.RadiationLengthMetres = 0.00101;
    constexpr int Steps = 10;
    const Matrix2 expected = ScatteringMoments(Steps * Square(MultipleScatteringAngle(Lead, 0.001, Proton(50))), 0.01);
    const Matrix2 tracked = TrackedMoments(sliced, 0.01, Proton(50))[0];
    // Each kick comes at the start of its step, which lengthens the lever arms by known factors.
    EXPECT_NEAR(tracked(1, 1) / expected(1, 1), (1 + 1.0 / Steps) * (1 + 0.5 / Steps), 0.035);
    // The ten kicks act over 10, 9 down to 1 steps, on average 5.5 instead of the 5 of continuous
    // scattering, a factor of 1.1. The mean squares, 38.5 against 33.3, give the 1.155 of the line
    // above.
    EXPECT_NEAR(tracked(1, 2) / expected(1, 2), 1 + 1.0 / Steps, 0.035);
}

TEST(ScattererTracking, MovesTheOrbitOnOrLosesTheParticle)
{
    Model model = test::ModelOf({test::Drift("D", 1), test::Drift("FOIL", 0.14)});
    model.Beam.Particle = Proton(0.2);
    model.Tables.ScattererTable[1] = Water;
    model.Tables.ScattererTable[1].RadiationLength = 0;  // no scattering, so the track is straight
    model.Orbit.OrbitX[2] = {0.01, 0.002};
    // Not 1, so that the test sees the slab multiply the transmission instead of setting it.
    model.Scattered.Transmission[2] = 0.5;
    RandomGenerator random;

    EXPECT_EQ(ScatterTrajectoryInScatterer(model, 1, 1, random), ScatterOutcome::NoMaterial);
    ASSERT_EQ(ScatterTrajectoryInScatterer(model, 2, 2, random), ScatterOutcome::Passed);
    EXPECT_NEAR(model.Orbit.OrbitX[3].Position, 0.01 + 0.14 * 0.002, 1e-9);
    EXPECT_NEAR(model.Orbit.OrbitX[3].Angle, 0.002, 1e-15);
    EXPECT_NEAR(model.Scattered.Transmission[3], 0.5 * std::exp(-14 / 84.9), 1e-6);
    // 11.54 g/cm² of range are left, those of a proton of 126.5 MeV.
    EXPECT_NEAR(model.Beam.MomentumDeviation, Proton(0.1265).Momentum / Proton(0.2).Momentum - 1, 1e-4);
    // Continues from the slot and the momentum deviation that the previous call left. The
    // remaining 11.54 g/cm² of range are less than the 14 of the slab, so the second passage stops
    // the proton; this check depends on the order of the calls.
    EXPECT_EQ(ScatterTrajectoryInScatterer(model, 2, 3, random), ScatterOutcome::Stopped);

    // An absurd thickness has to end with the energy of the particle, not with the number of
    // steps.
    EXPECT_EQ(ScatterParticle(Lead, 1e300, Proton(50), {}, random).Outcome, ScatterOutcome::Stopped);
    int turnedBack = 0;
    for (int i = 0; i < 100; ++i) {
        // A slope of 1e6 is a track almost parallel to the surface, which a random kick turns
        // forward or backward with equal chance. Of 100 tracks 50 turn back, with a standard
        // deviation of 5, and the tolerance allows three of those.
        const TrackStart grazing{.X = {.Angle = 1e6}};
        turnedBack += ScatterParticle(Lead, 0.001, Proton(0.2), grazing, random).Outcome == ScatterOutcome::TurnedBack;
    }
    EXPECT_NEAR(turnedBack, 50, 15);
}

}  // namespace
}  // namespace kesta
