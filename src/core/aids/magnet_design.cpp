/*
 * Turns bends, quadrupoles and sextupoles of a lattice into rough figures for conventional
 * magnets. `ComputeMagnetDesign` picks the strength that fits the unit's kind and hands it to
 * `EstimateMagnet`, which scales it by the rigidity and applies the two iron corrections of the
 * anonymous namespace. The results land in the orbit arrays, so what stood there for those units
 * is overwritten. The other public functions only test gaps or finished figures and change
 * nothing.
 */
#include "core/aids/magnet_design.h"

#include <cmath>

namespace kesta {
namespace {

/// The yoke is shorter than the magnet by `overhang` [m] of end field, less once the iron saturates above 1 T.
double YokeLength(double length, double overhang, double pole)
{
    // The two branches meet at 1 T. At 1.5 T half the overhang comes off: a 1 m magnet with 0.1 m
    // of overhang gets a yoke of 0.95 m.
    return pole <= 1 ? length - overhang : length - (2 - pole) * overhang;
}

/// Above 1.2 T the iron takes its share of the excitation, growing with the cube of the excess.
double SaturationFactor(double pole, double coefficient)
{
    return pole <= 1.2 ? 1 : 1 + coefficient * std::pow(pole - 1.2, 3);
}

}  // namespace

std::optional<MagnetEstimate> EstimateMagnet(UnitKind kind, double length, double gap, double latticeStrength,
                                             double rigidity)
{
    MagnetEstimate magnet;
    if (IsBend(kind)) {
        // Written as a negation so that a NaN length is refused along with zero and negative ones,
        // before the division by it.
        if (!(length > 0)) return std::nullopt;
        const double b = latticeStrength * rigidity / length;
        const double pole = std::abs(b);
        magnet = {.Strength = b,
                  .PoleField = b,
                  .YokeLength = YokeLength(length, 1.3 * gap, pole),
                  .AmpereTurns = std::abs(b * gap / MagneticConstant) * SaturationFactor(pole, 0.6)};
    } else if (kind == UnitKind::Quadrupole) {
        const double g = latticeStrength * rigidity;
        // The field grows linearly from the axis: 10 T/m at a radius of 0.05 m puts 0.5 T on the
        // pole.
        const double pole = std::abs(gap * g);
        magnet = {.Strength = g,
                  .PoleField = gap * g,
                  .YokeLength = YokeLength(length, gap, pole),
                  .AmpereTurns = std::abs(0.5 * g * gap * gap / MagneticConstant) * SaturationFactor(pole, 0.3)};
    } else if (kind == UnitKind::Sextupole) {
        const double b2 = latticeStrength * rigidity;
        const double poleField = 0.5 * gap * gap * b2;
        const double pole = std::abs(poleField);
        magnet = {.Strength = b2,
                  .PoleField = poleField,
                  .YokeLength = YokeLength(length, 0.5 * gap, pole),
                  .AmpereTurns = std::abs(b2 * gap * gap * gap / (6 * MagneticConstant)) * SaturationFactor(pole, 0.3)};
    } else {
        return std::nullopt;
    }
    return magnet;
}

MissingGaps FindMissingGaps(const Lattice& lattice)
{
    // The flags start true, and a single unit with a gap clears the flag of its kind.
    MissingGaps missing;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (lattice.MagnetGap[k] == 0) continue;
        const UnitKind kind = lattice.Kind(k);
        if (IsBend(kind)) missing.Dipoles = false;
        if (kind == UnitKind::Quadrupole) missing.Quadrupoles = false;
        if (kind == UnitKind::Sextupole) missing.Sextupoles = false;
    }
    return missing;
}

void ComputeMagnetDesign(Model& model)
{
    const Lattice& lattice = model.Lattice;
    const double rigidity = model.Beam.Particle.MagneticRigidity;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const UnitKind kind = lattice.Kind(k);
        double strength = 0;
        if (IsBend(kind)) strength = lattice.BendAngleH[k] + lattice.BendAngleV[k];
        if (kind == UnitKind::Quadrupole) strength = lattice.QuadGradient[k];
        if (kind == UnitKind::Sextupole) strength = lattice.SextupoleStrength[k];
        const auto magnet = EstimateMagnet(kind, lattice.UnitLength[k], lattice.MagnetGap[k], strength, rigidity);
        if (!magnet) continue;
        model.Orbit.OrbitX[k] = {magnet->Strength, magnet->PoleField};
        model.Orbit.OrbitZ[k] = {magnet->YokeLength, magnet->AmpereTurns};
    }
}

bool NeedsTaperedPole(UnitKind kind, double poleField)
{
    return (kind == UnitKind::Quadrupole || kind == UnitKind::Sextupole) && std::abs(poleField) > 0.75;
}

bool LeavesNoYoke(UnitKind kind, double yokeLength)
{
    // A bend of 0.2 m with a gap of 0.2 m has 0.2 − 1.3 × 0.2 = −0.06 m of yoke and is reported;
    // so is a NaN.
    return (IsBend(kind) || kind == UnitKind::Quadrupole || kind == UnitKind::Sextupole) && !(yokeLength > 0);
}

}  // namespace kesta
