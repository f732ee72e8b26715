#include "core/studies/central_optics.h"

#include "core/files/graph_store.h"
#include "core/files/snapshots.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/survey.h"
#include "core/optics/transition_gamma.h"
#include "core/optics/twiss.h"

namespace kesta {

Status RecomputeOptics(Model& model)
{
    const bool isRing = model.State.ModeName == Mode::Ring;
    BuildAllUnitMatrices(model);
    ComputeSurveyGeometry(model);
    if (isRing && !ComputePeriodicTwiss(model).Stable) return Status::Unstable;
    if (const Status status = PropagateTwiss(model); status != Status::Ok) return status;
    ComputeChromaticity(model);
    if (isRing) model.Twiss.TransitionGamma = ComputeTransitionGamma(model);
    return Status::Ok;
}

void AdoptAsCentralLattice(Model& model)
{
    for (int run = 1; run <= model.Snapshots.RunRecordCount; ++run) EraseTempLattice(model, RunSnapshot(run));
    SaveTempLattice(model, Snapshot::Study);
    model.Snapshots.RunRecordCount = 1;
    model.OffAxis.EquilibriumOrbitCount = model.OffAxis.EquilibriumOrbitCurrent = 1;
    StoreReferenceTwiss(model);
}

}  // namespace kesta
