/*
 * Checks the figures of the results summary against values worked out by hand, and the restoring
 * of a beam particle. Tunes, chromaticity and equivalent ring values come from plain functions of
 * numbers; excursions and particle data are read from or written to a small model built from
 * drifts, with no study entered.
 */
#include "core/studies/results_summary.h"

#include <numbers>

#include <gtest/gtest.h>

#include "core/studies/relativistic_data.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(ResultsSummary, CoupledModeTunesKeepTheHarmonic)
{
    // Without coupling the modes are the unperturbed tunes, whichever is larger and whatever the harmonic.
    struct Case {
        double Qx, Qz;
        int Harmonic;
    };
    // The harmonic is the integer nearest to Qx − Qz: 6.28 − 5.31 = 0.97 gives 1, and 8.1 − 3.05 =
    // 5.05 gives 5.
    const Case cases[] = {{6.28, 5.31, 1}, {5.31, 6.28, -1}, {4.2, 4.3, 0}, {4.3, 4.2, 0}, {8.1, 3.05, 5}};
    for (const auto& [qx, qz, p] : cases) {
        const CoupledModeTunes tunes = ComputeCoupledModeTunes(qx, qz, p, 0);
        EXPECT_NEAR(tunes.Qu, qx, 1e-12) << qx << " " << qz;
        EXPECT_NEAR(tunes.Qv, qz, 1e-12) << qx << " " << qz;
    }

    // Coupling pushes the modes apart by the width of the stop band, √(Δ² + |κ|²), round their centre.
    const double delta = 6.28 - 5.31 - 1, kappa = 0.04;
    // Here Δ = −0.03 and κ = 0.04, so the width is 0.05. The sum stays 11.59 and the difference
    // becomes 0.95, giving modes of 6.27 and 5.32. The function takes the square of κ.
    const CoupledModeTunes coupled = ComputeCoupledModeTunes(6.28, 5.31, 1, kappa * kappa);
    EXPECT_NEAR(coupled.Qu - coupled.Qv - 1, -std::hypot(delta, kappa), 1e-12);
    EXPECT_NEAR(coupled.Qu + coupled.Qv, 6.28 + 5.31, 1e-12);

    // The shifts add to the unperturbed tunes, and the harmonic still fits.
    const CoupledModeTunes shifted = ComputeCoupledModeTunes(6.28, 5.31, 1, 0, {.X = 0.01, .Z = 0.002});
    EXPECT_NEAR(shifted.Qu, 6.29, 1e-12);
    EXPECT_NEAR(shifted.Qv, 5.312, 1e-12);
}

TEST(ResultsSummary, ChromaticityAndEquivalentRing)
{
    const double pi = std::numbers::pi;
    // For a ring the phase difference is divided by 2π: 0.001/0.001 = 1. For a line it is used as
    // it is: −0.01/−0.002 = 5.
    EXPECT_NEAR(ChromaticityWrtCentralOrbit(true, 0.001, 2 * pi * 4.251, 2 * pi * 4.25), 1, 1e-9);
    EXPECT_NEAR(ChromaticityWrtCentralOrbit(false, -0.002, 3.0, 3.01), 5, 1e-9);
    // A bend of π/2 is a quarter of a turn, so a quarter of 12 remains.
    EXPECT_NEAR(EquivalentRingValue(12, pi / 2), 3, 1e-12);
}

TEST(ResultsSummary, OrbitExcursionsOverUnitsOrMonitors)
{
    Model model = test::ModelOf({test::Drift("D", 1), test::Drift("M", 0), test::Drift("D", 1), test::Drift("M", 0)});
    model.Lattice.UnitType[2] = UnitKind::HPickup;
    model.Lattice.UnitType[4] = UnitKind::HVPickup;
    const double x[] = {0.001, -0.003, 0.002, 0.005, 0.001};
    for (int k = 1; k <= 5; ++k) model.Orbit.OrbitX[k].Position = x[k - 1];

    // Four values count although five slots are filled, and the first and last are equal. In
    // millimetres 1, −3, 2 and 5 have the mean 5/4 = 1.25 and the range 5 − (−3) = 8.
    const OrbitExcursions units = ComputeOrbitExcursions(model, Plane::Horizontal, false);
    EXPECT_NEAR(units.Range, 0.008, 1e-15);
    EXPECT_NEAR(units.Mean, 0.00125, 1e-15);
    EXPECT_NEAR(units.Rms, std::sqrt((0.0625 + 18.0625 + 0.5625 + 14.0625) / 4) * 1e-3, 1e-15);

    // Only units 2 and 4 are monitors, with −3 and 5 mm: mean 1, and both lie 4 from it.
    const OrbitExcursions monitors = ComputeOrbitExcursions(model, Plane::Horizontal, true);
    EXPECT_NEAR(monitors.Range, 0.008, 1e-15);
    EXPECT_NEAR(monitors.Mean, 0.001, 1e-15);
    EXPECT_NEAR(monitors.Rms, 0.004, 1e-15);

    const OrbitExcursions none = ComputeOrbitExcursions(model, Plane::Vertical, true);
    EXPECT_EQ(none.Range, 0);
    EXPECT_EQ(none.Mean, 0);
}

TEST(RelativisticData, RestoringAParticleRestoresWhatFollowsFromIt)
{
    Model model = test::ModelOf({test::Drift("D", 100)});
    const BeamParticle saved = model.Beam.Particle;
    SetBeamEnergy(model, EnergyFrom::Momentum, 3);
    // Kinetic energy is √(p² + m²) − m, about 2.205 for p = 3.
    EXPECT_NEAR(model.Beam.Particle.KineticEnergy, std::hypot(3, 0.938255) - 0.938255, 1e-12);
    EXPECT_EQ(model.Settings.DefaultBeam.Particle.KineticEnergy, model.Beam.Particle.KineticEnergy);

    RestoreBeamParticle(model, saved);
    EXPECT_EQ(model.Beam.Particle, saved);
    EXPECT_EQ(model.Settings.DefaultBeam.Particle.KineticEnergy, 1);

    // A particle saved before the lattice was checked gets the revolution time of the lattice as it is now.
    BeamParticle unchecked = saved;
    // Zero stands for a time not yet known, so restoring must compute it: 100 m at β ≈ 0.875 take
    // about 381 ns.
    unchecked.RevolutionTime = 0;
    RestoreBeamParticle(model, unchecked);
    EXPECT_NEAR(model.Beam.Particle.RevolutionTime, 381e-9, 0.5e-9);
}

}  // namespace
}  // namespace kesta
