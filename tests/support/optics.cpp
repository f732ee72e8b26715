/*
 * Solves a model's optics in place: matrices and survey come first, then Twiss values are seeded,
 * periodic or from the start values, and propagated; failure throws.
 */
#include "support/optics.h"

#include <stdexcept>

#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/survey.h"
#include "core/optics/twiss.h"

namespace kesta::test {
namespace {

void ComputeMatricesAndSurvey(Model& model)
{
    BuildAllUnitMatrices(model);
    ComputeSurveyGeometry(model);
}

}  // namespace

void ComputeRingOptics(Model& model)
{
    ComputeMatricesAndSurvey(model);
    // The short circuit keeps an unstable periodic solution from being propagated.
    if (!ComputePeriodicTwiss(model).Stable || PropagateTwiss(model, Study::Ring) != Status::Ok) {
        throw std::runtime_error{"the ring is unstable"};
    }
}

void ComputeLineOptics(Model& model)
{
    ComputeMatricesAndSurvey(model);
    const int unit = model.Start.TwissStartUnit;
    // Propagation starts from this same unit, so its values go in first.
    PutTwissPoint(model.Twiss, unit, model.Start.TwissStartValues);
    if (PropagateTwiss(model, Study::Line, unit, 1) != Status::Ok)
        throw std::runtime_error{"the beam does not get through"};
}

}  // namespace kesta::test
