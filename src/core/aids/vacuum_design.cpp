#include "core/aids/vacuum_design.h"

#include <cmath>

namespace kesta {
namespace {

/// Knudsen's conductance of an elliptical tube [l·m/s], a and b in metres.
double SpecificConductance(const VacuumInput& in)
{
    const double a2 = in.PipeMajorHalfWidth * in.PipeMajorHalfWidth;
    const double b2 = in.PipeMinorHalfWidth * in.PipeMinorHalfWidth;
    return 431000 * a2 * b2 * std::sqrt(in.GasTemperature / in.MolecularWeight) / std::sqrt(a2 + b2);
}

}  // namespace

VacuumResult ComputeVacuum(const VacuumInput& in)
{
    const double cs = SpecificConductance(in);
    const double load = in.SpecificArea * in.OutgassingRate;  // gas per metre of pipe [Torr·l/s/m]
    const double l = in.PumpSeparation;
    return {.MaximumPressure = load * (l / in.PumpSpeed + l * l / (8 * cs)),
            .AveragePressure = load * (l / in.PumpSpeed + l * l / (12 * cs)),
            .MinimumPressure = load * l / in.PumpSpeed,
            .PipeConductance = cs / l,
            .SpecificConductance = cs};
}

}  // namespace kesta
