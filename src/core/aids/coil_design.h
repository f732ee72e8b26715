// One water circuit of a water-cooled magnet coil: a rectangular conductor with rounded edges and a round water hole.
#pragma once

#include <optional>

namespace kesta {

struct ConductorMaterial {
    double Resistivity = 0;                 ///< at 0 °C [Ω·m]
    double ResistivityTempCoefficient = 0;  ///< [1/K]
    double Density = 0;                     ///< [g/cm³]
    double SpecificHeat = 0;                ///< [cal/(g·K)]
};

inline constexpr ConductorMaterial Copper{1.55e-8, 0.0044, 8.933, 0.0919};
inline constexpr ConductorMaterial Aluminium{2.5e-8, 0.0042, 2.698, 0.2163};

struct CoilInput {
    double Height = 0, Width = 0;  ///< of the conductor [mm]
    double HoleDiameter = 0;       ///< [mm]
    double EdgeRadius = 0;         ///< [mm]
    double Length = 0;             ///< of conductor in the circuit [m]
    double Pressure = 0;           ///< available across the circuit [bar]
    double InletTemperature = 0;   ///< [°C]
    double Current = 0;            ///< [A]
    ConductorMaterial Material = Copper;
};

struct CoilResult {
    double WaterSpeed = 0;  ///< [m/s]
    double WaterFlow = 0;   ///< [l/min]
    bool Turbulent = false;
    double TemperatureRise = 0;  ///< [K]
    double Power = 0;            ///< [W]
    double HotResistance = 0;    ///< at the mean temperature of the conductor [Ω]
    double CurrentDensity = 0;   ///< [A/mm²]
    double Mass = 0;             ///< [kg]
    double HeatingRate = 0;      ///< without water [K/s]
};

enum class CoilFault {
    None,
    NoConductorArea,
    HoleOutsideConductor,  ///< some area is left, but the water hole is not narrower than the conductor
    RoundingTooLarge,      ///< some area is left, but the edges are rounded by more than half the conductor's side
    ThermalRunaway,
};

struct CoilOutcome {
    CoilFault Fault = CoilFault::None;
    CoilResult Result;
};

/// The water speed follows from the pressure drop of a smooth pipe with Blasius' friction (water at about 20 °C); the
/// power balances the heat that the water carries off against I²R at the mean conductor temperature. The input must be
/// in range (positive sizes, a rounding not below 0, an inlet temperature inside 0..100 °C); a conductor that cannot
/// be made, its hole or its rounding too large for it, has no result.
CoilOutcome ComputeCoil(const CoilInput& input);

}  // namespace kesta
