#include "support/optics.h"

#include <stdexcept>

#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/survey.h"
#include "core/optics/twiss.h"

namespace kesta::test {
namespace {

void ComputeMatricesAndSurvey(Model& model, Mode mode)
{
    SetMode(model.State, mode);
    BuildAllUnitMatrices(model);
    ComputeSurveyGeometry(model);
}

}  // namespace

void ComputeRingOptics(Model& model)
{
    ComputeMatricesAndSurvey(model, Mode::Ring);
    if (!ComputePeriodicTwiss(model).Stable || PropagateTwiss(model, StudyOf(model.State.ModeName)) != Status::Ok) {
        throw std::runtime_error{"the ring is unstable"};
    }
}

void ComputeLineOptics(Model& model)
{
    ComputeMatricesAndSurvey(model, Mode::Line);
    const int unit = model.Start.TwissStartUnit;
    PutTwissPoint(model.Twiss, unit, model.Start.TwissStartValues);
    if (PropagateTwiss(model, StudyOf(model.State.ModeName), unit, 1) != Status::Ok)
        throw std::runtime_error{"the beam does not get through"};
}

}  // namespace kesta::test
