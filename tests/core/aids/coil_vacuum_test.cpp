#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/aids/coil_design.h"
#include "core/aids/vacuum_design.h"

namespace kesta {
namespace {

constexpr CoilInput TypicalCoil{.Height = 10,
                                .Width = 10,
                                .HoleDiameter = 5,
                                .EdgeRadius = 1,
                                .Length = 50,
                                .Pressure = 5,
                                .InletTemperature = 20,
                                .Current = 300,
                                .Material = Copper};

TEST(CoilDesign, TypicalCopperCircuit)
{
    const CoilOutcome outcome = ComputeCoil(TypicalCoil);
    ASSERT_EQ(outcome.Fault, CoilFault::None);
    const CoilResult& r = outcome.Result;
    EXPECT_NEAR(r.WaterSpeed, 1.7352, 5e-5);
    EXPECT_NEAR(r.WaterFlow, 2.0443, 5e-5);
    EXPECT_NEAR(r.Power, 967.60, 5e-3);
    EXPECT_NEAR(r.TemperatureRise, 6.7941, 5e-5);
    EXPECT_TRUE(r.Turbulent);
}

// The power is the Joule heat at the mean conductor temperature and the heat that the water carries off, for any
// circuit; the speed is the one at which Darcy–Weisbach's pressure drop with Blasius' friction uses the pressure.
TEST(CoilDesign, PowerBalancesAndSpeedFollowsTheFrictionLaw)
{
    constexpr double Pi = std::numbers::pi;
    for (const auto& [height, hole, length, pressure, current, material] :
         {std::tuple{10.0, 5.0, 50.0, 5.0, 300.0, Copper}, std::tuple{20.0, 8.0, 80.0, 8.0, 1200.0, Copper},
          std::tuple{8.0, 3.0, 20.0, 4.0, 150.0, Aluminium}, std::tuple{15.0, 6.0, 120.0, 6.0, 900.0, Aluminium}}) {
        CoilInput in = TypicalCoil;
        in.Height = in.Width = height;
        in.HoleDiameter = hole;
        in.Length = length;
        in.Pressure = pressure;
        in.Current = current;
        in.Material = material;
        const CoilOutcome outcome = ComputeCoil(in);
        ASSERT_EQ(outcome.Fault, CoilFault::None);
        const CoilResult& r = outcome.Result;
        EXPECT_NEAR(r.Power / (current * current * r.HotResistance), 1, 1e-12);
        EXPECT_NEAR(r.Power / (4180 * r.WaterFlow * r.TemperatureRise / 60), 1, 1e-12);
        // Δp = λ(Re)·(L/d)·ρv²/2 with λ = 0.3164·Re^−¼, water of 1000 kg/m³ and ν = 1.054e-6 m²/s.
        const double d = 0.001 * hole, v = r.WaterSpeed;
        const double lambda = 0.3164 / std::pow(v * d / 1.054e-6, 0.25);
        const double drop = lambda * (length / d) * 1000 * v * v / 2;
        EXPECT_NEAR(drop / (pressure * 1e5), 1, 1e-3);
        EXPECT_NEAR(r.WaterFlow, 60000 * Pi / 4 * d * d * v, 1e-12);
    }
}

TEST(CoilDesign, FaultsOfAreaShapeAndRunaway)
{
    CoilInput noArea = TypicalCoil;
    noArea.HoleDiameter = 12;
    EXPECT_EQ(ComputeCoil(noArea).Fault, CoilFault::NoConductorArea);
    // A hole or a rounding that leaves some area but does not fit in the conductor.
    CoilInput wideHole = TypicalCoil;
    wideHole.HoleDiameter = 10.5;
    EXPECT_EQ(ComputeCoil(wideHole).Fault, CoilFault::HoleOutsideConductor);
    wideHole.Width = 12;
    EXPECT_EQ(ComputeCoil(wideHole).Fault, CoilFault::HoleOutsideConductor);
    CoilInput rounded = TypicalCoil;
    rounded.EdgeRadius = 5;
    EXPECT_EQ(ComputeCoil(rounded).Fault, CoilFault::None);
    rounded.EdgeRadius = 5.5;
    EXPECT_EQ(ComputeCoil(rounded).Fault, CoilFault::RoundingTooLarge);
    CoilInput runaway = TypicalCoil;
    runaway.Current = 20000;
    EXPECT_EQ(ComputeCoil(runaway).Fault, CoilFault::ThermalRunaway);
}

constexpr VacuumInput TypicalPipe{.PumpSeparation = 6,
                                  .PumpSpeed = 60,
                                  .PipeMajorHalfWidth = 0.04,
                                  .PipeMinorHalfWidth = 0.02,
                                  .GasTemperature = 293,
                                  .MolecularWeight = 28,
                                  .SpecificArea = 2500,
                                  .OutgassingRate = 2e-9};

// The pressure between two pumps is p(x) = A·q·x(L−x)/(2Cs) + A·q·L/S: highest half-way, lowest at a pump, and the
// average its mean over the separation.
TEST(VacuumDesign, PressuresFollowTheProfileBetweenPumps)
{
    const VacuumResult r = ComputeVacuum(TypicalPipe);
    const double aq = TypicalPipe.SpecificArea * TypicalPipe.OutgassingRate, l = TypicalPipe.PumpSeparation;
    const double cs = r.SpecificConductance;
    const auto p = [&](double x) { return aq * x * (l - x) / (2 * cs) + aq * l / TypicalPipe.PumpSpeed; };
    EXPECT_NEAR(r.MaximumPressure / p(l / 2), 1, 1e-12);
    EXPECT_NEAR(r.MinimumPressure / p(0), 1, 1e-12);
    // ∫₀ᴸ p dx / L, by Simpson's rule, exact for a parabola.
    EXPECT_NEAR(r.AveragePressure / ((p(0) + 4 * p(l / 2) + p(l)) / 6), 1, 1e-12);
    EXPECT_NEAR(r.PipeConductance * l / cs, 1, 1e-12);
}

// The textbook molecular conductance of a round pipe: C = 3.81·√(T/M)·D³/L in l/s with D and L in centimetres.
TEST(VacuumDesign, RoundPipeConductance)
{
    for (const double diameter : {2.0, 5.0, 10.0, 25.0}) {
        VacuumInput in = TypicalPipe;
        in.PipeMajorHalfWidth = in.PipeMinorHalfWidth = diameter / 200;
        const VacuumResult r = ComputeVacuum(in);
        const double lengthCm = 100 * in.PumpSeparation;
        const double textbook =
            3.81 * std::sqrt(in.GasTemperature / in.MolecularWeight) * std::pow(diameter, 3) / lengthCm;
        EXPECT_NEAR(r.PipeConductance / textbook, 1, 2e-4);
    }
}

}  // namespace
}  // namespace kesta
