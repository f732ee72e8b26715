// The equilibrium pressure in a round or elliptical pipe pumped by an endless row of equally spaced pumps.
#pragma once

namespace kesta {

struct VacuumInput {
    double PumpSeparation = 0;      ///< L [m]
    double PumpSpeed = 0;           ///< S [l/s]
    double PipeMajorHalfWidth = 0;  ///< a [m]
    double PipeMinorHalfWidth = 0;  ///< b [m]
    double GasTemperature = 0;      ///< T [K]
    double MolecularWeight = 0;     ///< M
    double SpecificArea = 0;        ///< A, surface seen by the vacuum per metre of pipe [cm²/m]
    double OutgassingRate = 0;      ///< q [Torr·l/s/cm²]
};

struct VacuumResult {
    double MaximumPressure = 0, AveragePressure = 0, MinimumPressure = 0;  ///< [Torr]
    double PipeConductance = 0;      ///< Cs/L, of the pipe between two pumps [l/s]
    double SpecificConductance = 0;  ///< Cs, of one metre of pipe times one metre [l·m/s]
};

/// Molecular flow: the pressure between two pumps is p(x) = A·q·x(L−x)/(2·Cs) + A·q·L/S, highest half-way, lowest at
/// the pumps. Every input must be above 0.
VacuumResult ComputeVacuum(const VacuumInput& input);

}  // namespace kesta
