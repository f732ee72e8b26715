/*
 * Lets a general search tune the nozzle for a flat field. `PrepareShapeFit` puts the design into a
 * foil-only starting state or refuses and restores it; `ShapeFitProblem` then wraps six variables
 * and a merit into callbacks. A step changes lengths or polynomial terms and remakes the angle
 * map, while the optics and the field follow only when the merit is evaluated.
 */
#include "core/aids/shape_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/kept_values.h"
#include "base/numbers.h"
#include "core/aids/scatterer_design.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/materials.h"
#include "core/optics/twiss.h"

namespace kesta {

ShapeFitSettings ShapeFitSettingsOf(const ScattererDesign& design)
{
    ShapeFitSettings settings;
    settings.MinScattererSpacing = design.MinScattererSpacing;
    settings.MaxScattererSpacing = design.MaxScattererSpacing;
    settings.CentreLineThickness = design.CentreLineThickness;
    // Without a grid the cell count keeps its default rather than dividing by 0. The step is 750 ×
    // diameter / N, so the radius comes to two thirds of N, rounded.
    if (design.FieldGridStep > 0) {
        settings.FieldRadiusCells = static_cast<int>(std::lround(500 * design.FieldDiameter / design.FieldGridStep));
    }
    return settings;
}

double ShapeVariable(const Model& model, int j)
{
    const auto& a = model.Scatterer.ScatterPolynomial;
    switch (j) {
        case 1: return model.Lattice.UnitLength[ShapedFoil];
        // Variables 2 to 5 are the mean and half the difference of a coefficient pair: 5 and 3
        // read as 4 and 1. Changing the mean keeps the two planes' difference, and the reverse.
        case 2: return 0.5 * (a[1] + a[2]);
        case 3: return 0.5 * (a[1] - a[2]);
        case 4: return 0.5 * (a[3] + a[4]);
        case 5: return 0.5 * (a[3] - a[4]);
        case 6: return model.Lattice.UnitLength[InterDrift];
        default: return 0;
    }
}

bool ApplyShapeVariableStep(Model& model, const ShapeFitSettings& settings, int j, double d)
{
    Lattice& lattice = model.Lattice;
    auto& a = model.Scatterer.ScatterPolynomial;
    switch (j) {
        case 1: {
            const double shaped = lattice.UnitLength[ShapedFoil] + d, flat = lattice.UnitLength[FlatFoil] - d;
            // Checked before anything is written, so a refused step leaves the model as it was.
            // What one foil gains the other loses, which keeps the centre line constant.
            if (shaped < 0 || flat < 0) return false;
            lattice.UnitLength[ShapedFoil] = shaped;
            lattice.UnitLength[FlatFoil] = flat;
            const ScattererRecord& foil = model.Tables.ScattererTable[2];
            a[0] = Square(MultipleScatteringAngle(foil, shaped, BeamAtShapedFoil(model)));
            break;
        }
        // Adding d to both raises the mean by exactly d, so a step here matches what
        // `ShapeVariable` reads back.
        case 2: a[1] += d, a[2] += d; break;
        case 3: a[1] += d, a[2] -= d; break;
        case 4: a[3] += d, a[4] += d; break;
        case 5: a[3] += d, a[4] -= d; break;
        case 6: {
            const double drift = lattice.UnitLength[InterDrift] + d;
            if (drift < settings.MinScattererSpacing || drift > settings.MaxScattererSpacing) return false;
            lattice.UnitLength[InterDrift] = drift;
            // The main drift gives up what the inter-drift gains, so the overall length holds.
            lattice.UnitLength[MainDrift] -= d;
            break;
        }
        default: return false;
    }
    ComputeScatterAngleMap(model);
    return true;
}

double ShapeMismatchFactor(const ScattererDesign& d, const ShapeFitSettings& settings)
{
    // Compares a point two cells inside the field edge with the axis, for example 11 for a radius
    // of 13 cells; the clamp keeps the index on the grid.
    const int k = std::clamp(settings.FieldRadiusCells - 2, 1, ScattererGridPoints);
    const GridLine &h = d.FieldDistributionH, &v = d.FieldDistributionV;
    return settings.WeightH * Square(h[k] - h[1]) + settings.WeightV * Square(v[k] - v[1]) +
           settings.WeightEfficiency * (Square(h[ScattererGridPoints]) + Square(v[ScattererGridPoints]));
}

bool FieldHasIntensity(const ScattererDesign& d)
{
    const auto finite = [](const GridLine& line) {
        return std::ranges::all_of(line, [](double value) { return std::isfinite(value); });
    };
    // A field of zeros would score a mismatch of 0, the best possible, so it has to be recognised
    // separately.
    return d.FieldDistributionH[1] > 0 && d.FieldDistributionV[1] > 0 && finite(d.FieldDistributionH) &&
           finite(d.FieldDistributionV);
}

ShapeFitRefusal PrepareShapeFit(Model& model, const ShapeFitSettings& settings)
{
    if (BeamStopsInNozzle(model)) return ShapeFitRefusal::BeamStops;
    Lattice& lattice = model.Lattice;
    const ScattererDesign saved = model.Scatterer;
    std::array<double, NozzleUnitCount> lengths{};
    for (int k = 1; k <= NozzleUnitCount; ++k) lengths[k - 1] = lattice.UnitLength[k];
    // Back to the design as it was, with its optics, unless the prepared design is kept.
    Undo designBack{[&] {
        model.Scatterer = saved;
        for (int k = 1; k <= NozzleUnitCount; ++k) lattice.UnitLength[k] = lengths[k - 1];
        BuildAllUnitMatrices(model);
        // The beam went through this design: one in which it stops is refused before anything changes.
        (void)PropagateTwiss(model, Study::Line, 1, NozzleUnitCount);
    }};

    // With a share of 0 the profiles take the foil-only branch, so the question passed below is
    // not asked.
    model.Scatterer.PartitionFactor = 0;
    ComputeScattererProfiles(model, [] { return true; });
    lattice.UnitLength[ShapedFoil] = settings.CentreLineThickness - lattice.UnitLength[FlatFoil];
    lattice.UnitLength[Equaliser] = 0;
    FitMainDrift(lattice);
    ComputeFieldMaps(model);
    if (!BeamStopsInNozzle(model) && FieldHasIntensity(model.Scatterer)) {
        designBack.Keep();
        return ShapeFitRefusal::None;
    }
    // The reason is worked out before `designBack` restores the model on leaving, so it describes
    // the prepared design that failed.
    return BeamStopsInNozzle(model) ? ShapeFitRefusal::BeamStops : ShapeFitRefusal::NoField;
}

// The callbacks hold references to `model` and `settings`, so both must outlive the returned
// problem. `Set` goes through a step, which makes the same limits apply to it.
SearchProblem ShapeFitProblem(Model& model, const ShapeFitSettings& settings)
{
    return {
        .VariableCount = ShapeFitVariableCount,
        .StepOf = [&settings](int j) { return settings.Steps[j - 1]; },
        .Step = [&model, &settings](int j, double d) { return ApplyShapeVariableStep(model, settings, j, d); },
        .Set = [&model, &settings](
                   int j, double x) { return ApplyShapeVariableStep(model, settings, j, x - ShapeVariable(model, j)); },
        .Read = [&model](int j) { return ShapeVariable(model, j); },
        .Merit =
            [&model, &settings] {
                ComputeFieldMaps(model);
                if (!FieldHasIntensity(model.Scatterer)) return std::numeric_limits<double>::quiet_NaN();
                return ShapeMismatchFactor(model.Scatterer, settings);
            }};
}

}  // namespace kesta
