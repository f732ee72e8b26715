/*
 * Checks the synchrotron radiation integrals, and the beam data derived from them, in three ways:
 * against stored reference values, against closed formulas for a ring of one bending radius, and
 * against the mirror image of a ring. The models built here get their ring optics first. The
 * integrals are then taken from the model, and the radiation data from the integrals and the
 * radiating particle. Integrals and data are compared with relative tolerances.
 */
#include "core/studies/synchrotron_radiation.h"

#include <array>

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "support/reference.h"

namespace kesta {
namespace {

void ExpectClose(double value, double expected, double tolerance)
{
    // The tolerance is relative, so an expected value of 0 is met only by exactly 0.
    EXPECT_NEAR(value, expected, tolerance * std::abs(expected));
}

void ExpectClose(const RadiationIntegrals& i, const RadiationIntegrals& expected, double tolerance)
{
    ExpectClose(i.I1, expected.I1, tolerance);
    ExpectClose(i.I2, expected.I2, tolerance);
    ExpectClose(i.I3, expected.I3, tolerance);
    ExpectClose(i.I4, expected.I4, tolerance);
    ExpectClose(i.I5, expected.I5, tolerance);
}

Model Ring(const std::vector<Unit>& units)
{
    Model model = test::ModelOf(units);
    test::ComputeRingOptics(model);
    return model;
}

TEST(SynchrotronRadiation, IntegralsAgreeWithTheReferenceOptics)
{
    int electronRings = 0;
    for (const test::Reference& reference : test::AllReferences()) {
        const test::NamedValues& values = reference.Summary;
        if (!values.contains("I1")) continue;
        SCOPED_TRACE(reference.Name);
        ++electronRings;
        ExpectClose(ComputeRadiationIntegrals(test::SolvedModel(reference)),
                    {values.at("I1"), values.at("I2"), values.at("I3"), values.at("I4"), values.at("I5")}, 1e-5);
    }
    // Without this the test would pass even if no reference carried the integrals and the loop had
    // skipped them all.
    EXPECT_GT(electronRings, 0);
}

TEST(SynchrotronRadiation, AnIsomagneticRingGivesTheTextbookValues)
{
    // Cq [m] and Cγ [m/GeV³] of the electron; for another particle of the same γ the loss is the same, and Cq scales
    // with the inverse of the rest mass.
    constexpr double Radius = 5, KineticEnergy = 2, ElectronCq = 3.832e-13, ElectronMass = 0.000511004;
    const BeamParticle deuteron{.ParticleName = "deuteron", .ParticleItem = 5, .KineticEnergy = KineticEnergy / 2};
    const BeamParticle proton{.KineticEnergy = KineticEnergy};
    const BeamParticle muon{.ParticleName = "muon+", .ParticleItem = 7, .RestMass = 0.105666, .KineticEnergy = 2};
    for (const BeamParticle& particle : std::array{deuteron, proton, muon}) {
        // Only the deuteron is expected to be replaced; proton and muon must radiate as
        // themselves.
        const bool becomesElectron = particle.ParticleItem == deuteron.ParticleItem;
        for (const double n : {0.6, 0.8}) {  // above a field index of 3/4 the energy oscillations grow
            SCOPED_TRACE(testing::Message() << particle.ParticleName.String() << ' ' << n);
            Model model = Ring(test::Repeat({test::SectorBend("B", Radius * Pi / 2, Pi / 2, n / Square(Radius))}, 4));
            model.Beam.Particle = particle;
            // A deuteron of 1 GeV/u becomes an electron of 1 GeV.
            ASSERT_EQ(ReplaceUnsupportedRadiator(model), becomesElectron);
            const BeamParticle& radiator = model.Beam.Particle;
            // The kinetic energy is the original particle's, but the rest mass is that of the
            // radiator, read after the replacement.
            const double energy = particle.KineticEnergy + radiator.RestMass;
            const double gamma = energy / radiator.RestMass;
            const RadiationIntegrals integrals = ComputeRadiationIntegrals(model);
            const RadiationData data = ComputeRadiationData(integrals, radiator);

            ExpectClose(integrals.I2, TwoPi / Radius, 1e-12);
            // Together with 1 for the vertical plane, Jx and Js add up to 4: 1.5 + 1.5 at n = 0.6,
            // and 4 − 1 at n = 0.8.
            ExpectClose(data.Jx, n / (1 - n), 1e-12);
            ExpectClose(data.Js, (3 - 4 * n) / (1 - n), 1e-12);
            // γ times the electron mass is the energy of an electron of the same γ. For the
            // replaced deuteron it is 1.0005 GeV, a loss of about 17.7 keV per turn.
            ExpectClose(data.EnergyLoss, 88.46 * std::pow(gamma * ElectronMass, 4) / Radius, 1e-4);
            const double revolution = TwoPi * Radius / (radiator.RelativisticBeta * SpeedOfLight);
            // The factor 1e6 takes the energy from GeV to the keV of the loss.
            const double verticalTime = 2 * revolution * energy * 1e6 / data.EnergyLoss;
            ExpectClose(data.Tz, verticalTime, 1e-6);
            ExpectClose(data.Tx, verticalTime / data.Jx, 1e-6);
            ExpectClose(data.Ts, verticalTime / data.Js, 1e-6);

            const double excitation = ElectronCq * ElectronMass / radiator.RestMass * Square(gamma);
            ExpectClose(data.Emittance, 1e6 * excitation / (n * std::sqrt(1 - n)), 1e-4);
            // Js is negative at n = 0.8, so there is no equilibrium spread; the assertion also
            // guards the dereference below.
            ASSERT_EQ(data.EnergySpread.has_value(), n < 0.75);
            if (n < 0.75) ExpectClose(*data.EnergySpread, 1e3 * std::sqrt(excitation / (data.Js * Radius)), 1e-4);
        }
    }
}

TEST(SynchrotronRadiation, AMirroredRingOfRectangularBendsRadiatesAlike)
{
    const auto integrals = [](double angle) {
        // The radius is 2/angle, so the gradient (angle/2)² equals 1/ρ² and is the same for both
        // signs of the angle.
        Unit bend = test::SectorBend("B", 2, angle, Square(angle / 2));  // with no horizontal focusing left
        // Both edges take half the absolute angle, so that they do not change sign with the
        // bending direction.
        bend.EdgeAngle1 = bend.EdgeAngle2 = std::abs(angle) / 2;
        return ComputeRadiationIntegrals(
            Ring(test::Repeat({test::Quadrupole("QF", 0.4, -1.4), bend, test::Quadrupole("QD", 0.4, 0.5), bend}, 6)));
    };
    // Six cells of two 30° bends close the ring, either way round.
    ExpectClose(integrals(-TwoPi / 12), integrals(TwoPi / 12), 1e-12);
}

}  // namespace
}  // namespace kesta
