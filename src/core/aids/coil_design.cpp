#include "core/aids/coil_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kesta {

CoilOutcome ComputeCoil(const CoilInput& in)
{
    constexpr double Pi = std::numbers::pi;
    const double h = 0.001 * in.Height, w = 0.001 * in.Width, d = 0.001 * in.HoleDiameter, r = 0.001 * in.EdgeRadius;
    const ConductorMaterial& material = in.Material;
    CoilOutcome outcome;
    CoilResult& out = outcome.Result;
    // Darcy–Weisbach with λ = 0.3164/Re^¼ solved for the speed: v^1.75 = p·d^1.25/(5.068e-5·Lc), p in bar.
    out.WaterSpeed = std::exp(0.571429 * std::log(in.Pressure * std::exp(1.25 * std::log(d)) / (5.068e-5 * in.Length)));
    out.WaterFlow = 60000 * (Pi / 4) * d * d * out.WaterSpeed;
    const double area = h * w - (Pi / 4) * d * d - (4 - Pi) * r * r;
    if (!(area > 0)) {
        outcome.Fault = CoilFault::NoConductorArea;
        return outcome;
    }
    // The area counts the hole and the rounded corners as if they fitted inside the conductor.
    const double narrower = std::min(in.Height, in.Width);
    if (!(in.HoleDiameter < narrower)) {
        outcome.Fault = CoilFault::HoleOutsideConductor;
        return outcome;
    }
    if (!(2 * in.EdgeRadius <= narrower)) {
        outcome.Fault = CoilFault::RoundingTooLarge;
        return outcome;
    }
    const double alpha = material.ResistivityTempCoefficient;
    const double rho = material.Resistivity;
    // P = I²·ρ(1 + α(Tin + ΔT/2))·Lc/A with ΔT = 60·P/(4180·Q), solved for P.
    out.Power = (1 + alpha * in.InletTemperature) /
                (area / (in.Current * in.Current * rho * in.Length) - 30 * alpha / (4180 * out.WaterFlow));
    if (!(out.Power > 0)) {
        outcome.Fault = CoilFault::ThermalRunaway;
        return outcome;
    }
    out.TemperatureRise = 60 * out.Power / (4.18 * 1000 * out.WaterFlow);
    out.CurrentDensity = in.Current / (area * 1e6);
    out.Mass = in.Length * area * material.Density * 1000;
    out.HotResistance = rho * (1 + alpha * (in.InletTemperature + 0.5 * out.TemperatureRise)) * in.Length / area;
    out.HeatingRate = in.Current * in.Current * out.HotResistance / (4.18 * out.Mass * 1000 * material.SpecificHeat);
    out.Turbulent = 1000 * d * std::pow(in.Pressure / in.Length, 0.3285788) > 1.1;
    return outcome;
}

}  // namespace kesta
