// The fit of the shaped scatterer: six quantities of the nozzle (the shaped foil's thickness on the axis, the four
// shape coefficients of the scattering law, the distance between the foils) are moved by the direct or the simplex
// search until the field is flat within its radius and little of it falls outside.
#pragma once

#include <array>

#include "core/matching/searches.h"
#include "core/model/model.h"

namespace kesta {

inline constexpr int ShapeFitVariableCount = 6;

struct ShapeFitSettings {
    /// Of the thickness [m], S2, D2, S4, D4 and the drift [m].
    std::array<double, ShapeFitVariableCount> Steps{0.0001, 100, 100, 10000, 10000, 0.01};
    double WeightH = 10, WeightV = 10, WeightEfficiency = 1;
    double MinScattererSpacing = 0.2, MaxScattererSpacing = 0.4;  ///< [m]
    double CentreLineThickness = 0;                               ///< [m]
    int FieldRadiusCells = 13;                                    ///< the field's radius in cells of the field grid
};

/// The settings with the design's limits and thickness, and the field radius of its grid.
ShapeFitSettings ShapeFitSettingsOf(const ScattererDesign& design);

/// Variable j (1..6) as it stands: the shaped foil [m], S2 = (a1 + a2)/2, D2 = (a1 − a2)/2, S4, D4, the drift [m].
double ShapeVariable(const Model& model, int j);

/// Changes variable j by d and the angle map with it; false, with nothing changed, where a length would become
/// negative or the drift leave its limits. The flat foil gives up what the shaped foil gains, and the main drift
/// what the inter-drift gains.
bool ApplyShapeVariableStep(Model& model, const ShapeFitSettings& settings, int j, double d);

/// The merit of the field as it stands: the intensity two cells inside the field radius against the centre's on
/// both axes, and the intensity at the outermost point, weighted.
double ShapeMismatchFactor(const ScattererDesign& design, const ShapeFitSettings& settings);

/// Whether the field has intensity next to the axis on both axes, finite everywhere: a field that has none gives the
/// merit nothing to compare.
bool FieldHasIntensity(const ScattererDesign& design);

/// Why a design cannot be fitted.
enum class [[nodiscard]] ShapeFitRefusal{
    None,
    BeamStops,  ///< the beam stops in the scatterers
    NoField,    ///< the prepared design gives no field
};

/// Before a run: no equaliser, the profiles of the foil alone, the shaped foil the rest of the axis's thickness, and
/// the field of that design. A beam that stops in the scatterers, or a prepared design without a field, is refused
/// with the design left as it was.
ShapeFitRefusal PrepareShapeFit(Model& model, const ShapeFitSettings& settings);

/// The problem for the searches: each merit is taken from the field computed anew; a point without a field has no
/// valid merit.
SearchProblem ShapeFitProblem(Model& model, const ShapeFitSettings& settings);

}  // namespace kesta
