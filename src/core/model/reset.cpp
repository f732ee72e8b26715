/*
 * Empties the model, either whole or from one unit slot onwards. ResetMemory builds a new model
 * from the current settings and moves it over the old one, while ClearUnitsFrom works on the
 * arrays in place.
 */
#include "core/model/reset.h"

#include <utility>

namespace kesta {

void ResetMemory(Model& model)
{
    Model fresh{model.Settings};
    fresh.Settings.KickErrorSettings = {};  // the error generators start afresh; the other defaults stay
    // Until a lattice is chosen its path is a mask, whose parent is still the folder wanted here.
    fresh.Settings.FilePaths = FilePaths{model.Settings.FilePaths[FileKind::Lattice].parent_path()};
    model = std::move(fresh);
}

void ClearUnitsFrom(Model& model, int first)
{
    const auto clear = [first](auto&... arrays) { (arrays.Fill({}, first), ...); };
    Twiss& twiss = model.Twiss;
    BeamAlongLine& beam = model.Scattered;

    FillUnits(model.Lattice, first, BlankUnit(model.Settings));
    clear(model.UnitMatrix, model.Sigma, model.Coupling.CouplingAngle, model.Coupling.CouplingMatrix);
    clear(model.Coupling.Coefficients, model.Coupling.DrivingTerms);
    clear(twiss.BetaX, twiss.AlphaX, twiss.BetaZ, twiss.AlphaZ, twiss.MuX, twiss.MuZ);
    clear(twiss.Dx, twiss.DDx, twiss.Dz, twiss.DDz);
    clear(beam.ScatteredEmittanceX, beam.ScatteredEmittanceZ, beam.Transmission);
    clear(beam.UnitKineticEnergy, beam.UnitMomentum, beam.AverageDpp, beam.DppSpread);
    clear(model.Survey.SurveyX, model.Survey.SurveyY, model.Survey.SurveyZ);
    clear(model.Orbit.OrbitX, model.Orbit.OrbitZ, model.Orbit.KickArray);

    // These results describe the lattice as a whole, so clearing any unit in it voids them;
    // clearing from UnitCount + 1 keeps them.
    if (first <= model.Lattice.UnitCount) {
        model.Survey.SurveyClosure = {};
        twiss.TuneX = twiss.TuneZ = twiss.ChromaticityX = twiss.ChromaticityZ = twiss.TransitionGamma = 0;
    }
}

}  // namespace kesta
