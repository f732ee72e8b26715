/*
 * Computes summary figures from finished optics and orbits: tune shifts, mode tunes, chromaticity,
 * ring values and orbit excursions. The functions only read the model and return their results, so
 * what they read must be current.
 */
#include "core/studies/results_summary.h"

#include <numbers>

#include "core/model/range_statistics.h"
#include "core/optics/unit_integrals.h"

namespace kesta {

SolenoidTuneShifts ComputeSolenoidTuneShifts(const Model& model)
{
    SolenoidTuneShifts shifts;
    const Lattice& lattice = model.Lattice;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (lattice.Kind(k) != UnitKind::Solenoid) continue;
        // The strength enters squared, so a solenoid's polarity does not matter.
        const double factor = 0.0156 * Square(lattice.SolenoidStrength[k]) / std::numbers::pi;
        shifts.X += factor * IntegrateBeta(BodyOf(model, k, Plane::Horizontal));
        shifts.Z += factor * IntegrateBeta(BodyOf(model, k, Plane::Vertical));
    }
    return shifts;
}

CoupledModeTunes ComputeCoupledModeTunes(double tuneX, double tuneZ, int harmonic, double kappaSquared,
                                         SolenoidTuneShifts shifts)
{
    // Tunes 4.2 and 3.1 with p = 1 and no shifts give Δ = 0.1. For |κ|² = 0.0576 the half width is
    // 0.13, the mean 3.65 and the split 0.63, hence 4.28 and 3.02.
    const double delta = tuneX - tuneZ - harmonic + shifts.X - shifts.Z;
    const double halfWidth = 0.5 * std::sqrt(Square(delta) + kappaSquared);
    const double mean = 0.5 * (tuneX + tuneZ + shifts.X + shifts.Z);
    const double split = std::copysign(halfWidth, delta) + 0.5 * harmonic;
    return {mean + split, mean - split};
}

double ChromaticityWrtCentralOrbit(bool circular, double deviation, double phaseAdvance, double centralPhaseAdvance)
{
    // The deviation must not be 0.
    const double change = (phaseAdvance - centralPhaseAdvance) / deviation;
    return circular ? 0.5 * change / std::numbers::pi : change;
}

double EquivalentRingValue(double periods, double phaseAdvance)
{
    // Eight periods of π/2 each give a tune of 2.
    return 0.5 * periods * phaseAdvance / std::numbers::pi;
}

OrbitExcursions ComputeOrbitExcursions(const Model& model, Plane plane, bool pickupsOnly)
{
    const Lattice& lattice = model.Lattice;
    const Orbit& orbit = model.Orbit;
    const int last = lattice.UnitCount;
    if (last < 1) return {};
    if (pickupsOnly) {
        const double mean = PickupOrbitMean(lattice, orbit, plane, 1, last);
        const Extremes extremes = PickupOrbitExtremes(lattice, orbit, plane, 1, last);
        // A maximum below the minimum means that no monitor was found; the range would otherwise
        // come out negative.
        const bool any = extremes.Maximum >= extremes.Minimum;
        return {any ? extremes.Range() : 0, mean, PickupOrbitRms(lattice, orbit, plane, 1, last, mean)};
    }
    const auto& column = InPlane(plane, orbit.OrbitX, orbit.OrbitZ);
    // The mean is found first because the rms is taken about it.
    const double mean = ColumnMean(column, 1, last, &Coordinate::Position);
    const Extremes extremes = ColumnExtremes(column, 1, last, &Coordinate::Position);
    return {extremes.Range(), mean, ColumnRms(column, 1, last, &Coordinate::Position, mean)};
}

}  // namespace kesta
