// The design of a uniform-field scattering system: a flat foil, a drift, a shaped foil with its energy equaliser and
// the main drift to the irradiated plane, as the five units of the lattice, with the grids, maps and profiles that
// the design computes over one quadrant of the beam and of the field.
#pragma once

#include <array>

#include "base/array1.h"

namespace kesta {

inline constexpr int ScattererGridPoints = 20;

/// One value per grid point, element 1 nearest the axis.
using GridLine = Array1<double, ScattererGridPoints>;
/// One value per point of the source grid, [x index][y index].
using GridMap = Array1<GridLine, ScattererGridPoints>;

/// The units of the nozzle in the lattice.
enum ScattererUnit { FlatFoil = 1, InterDrift = 2, ShapedFoil = 3, Equaliser = 4, MainDrift = 5 };
inline constexpr int NozzleUnitCount = 5;

/// The maps of the scattered beam at each source point: emittance [mm mrad], β [m], α, γ [1/m] of each plane.
enum class ScatteredMap { EmittanceX, BetaX, AlphaX, GammaX, EmittanceZ, BetaZ, AlphaZ, GammaZ };

struct ScattererDesign {
    // Of the design window.
    double CollimatorRadiusSigmas = 2;   ///< the collimator around the shaped foil, in rms sizes of the beam
    double MaxEnergyLossFraction = 0.1;  ///< in shaped foil and equaliser, of the kinetic energy
    double MinScattererSpacing = 0.2;    ///< [m]
    double MaxScattererSpacing = 0.4;    ///< [m]
    double CentreLineThickness = 0;      ///< flat foil plus the shaped-foil equivalent of the axis [m]
    double FieldEfficiency = 0;

    // Of the mode.
    double FieldDiameter = 0.2;   ///< [m]
    double FieldUniformity = 2;   ///< ± [%], at most 10
    double PartitionFactor = 0;   ///< share of the scattering given to the equaliser, 0 to 1
    double AngleClipFactor = 3;   ///< of `ReferenceAngleSq`
    double ReferenceAngleSq = 0;  ///< θ² of the foil material that takes 10 % of the energy [rad²]
    /// θ²(x, y) = a0 + a1·x² + a2·y² + a3·x⁴ + a4·y⁴, x and y in metres [rad²]; a0 is the axis's.
    std::array<double, 5> ScatterPolynomial{};
    double BeamGridStep = 0;                                ///< [mm]
    double FieldGridStep = 0;                               ///< [mm]
    GridLine BeamGridX, BeamGridY, BeamGridX2, BeamGridY2;  ///< [mm], [mm²]
    GridLine FieldGridX, FieldGridY;                        ///< [mm]
    GridMap ScatterAngleMap;                                ///< θ² [rad²]
    std::array<GridMap, 8> ScatteredTwissMaps;
    GridLine FoilProfileH, FoilProfileV, EqualiserProfileH, EqualiserProfileV;  ///< [m]
    GridLine FieldDistributionH, FieldDistributionV;

    GridMap& Map(ScatteredMap map) { return ScatteredTwissMaps[static_cast<int>(map)]; }
    const GridMap& Map(ScatteredMap map) const { return ScatteredTwissMaps[static_cast<int>(map)]; }

    bool operator==(const ScattererDesign&) const = default;
};

/// The overall length of a nozzle is a few metres; one beyond this is a typing error [m].
inline constexpr double LongestNozzle = 100;

/// A value of a design beyond the limits that the dialogs of the design mode set, each named for its message.
enum class DesignLimit {
    None,
    Distances,   ///< a length, spacing or field diameter not above 0, or a foil thinner than nothing
    Collimator,  ///< an aperture not above 0
    TooShort,    ///< less than 1 m left for the main drift
    TooLong,     ///< an overall length beyond `LongestNozzle`
    Precision,   ///< a uniformity beyond ±10 %
    MainDrift,   ///< a main drift that is not the overall length less the units in front of it
    Beta,        ///< a β at the entry not above 0
    Emittance,   ///< an emittance not above 0
    Energy,      ///< a kinetic energy not above 0
    Mass,        ///< a rest mass not above 0
    Charge,      ///< a charge state of 0
    Neutrons,    ///< fewer neutrons than none
    Density,     ///< a scatterer's density not above 0, unless it is vacuum
    Lengths,     ///< a scatterer's radiation or collision length below 0
};

/// The geometry that the nozzle dialog sets: lengths [m], the aperture in rms sizes, the uniformity [±%].
struct NozzleGeometry {
    double Overall = 0, MinSpacing = 0, MaxSpacing = 0, FlatFoil = 0, ShapedFoil = 0, CollimatorSigmas = 0,
           FieldDiameter = 0, FieldUniformity = 0;
};

/// The first limit that the geometry breaks, in the order that the nozzle dialog checks them.
constexpr DesignLimit CheckNozzleGeometry(const NozzleGeometry& g)
{
    // Written so that NaN fails every test.
    if (!(g.Overall > 0 && g.MinSpacing > 0 && g.MaxSpacing > 0 && g.FieldDiameter > 0 && g.FlatFoil >= 0 &&
          g.ShapedFoil >= 0)) {
        return DesignLimit::Distances;
    }
    if (!(g.CollimatorSigmas > 0)) return DesignLimit::Collimator;
    if (!(1 + g.FlatFoil + g.MaxSpacing + g.ShapedFoil < g.Overall)) return DesignLimit::TooShort;
    if (!(g.Overall <= LongestNozzle)) return DesignLimit::TooLong;
    if (!(g.FieldUniformity >= -10 && g.FieldUniformity <= 10)) return DesignLimit::Precision;
    return DesignLimit::None;
}

}  // namespace kesta
