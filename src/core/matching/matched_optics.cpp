#include "core/matching/matched_optics.h"

#include <limits>

#include "core/matching/mismatch.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/space_charge.h"
#include "core/optics/twiss.h"

namespace kesta {

Status RecomputeMatchedOptics(Model& model)
{
    if (model.SpaceCharge.IncoherentSpaceChargeOn) {
        if (const Status status = ComputeSpaceChargeMatrices(model); status != Status::Ok) return status;
    } else {
        BuildAllUnitMatrices(model);
    }
    return PropagateTwiss(model);
}

MatchedOptics::MatchedOptics(Model& model, MatchParameters& parameters)
    : model_(model),
      parameters_(parameters),
      incremental_(!model.SpaceCharge.IncoherentSpaceChargeOn && !model.Options.ScatterersInBeam)
{
    status_ = RecomputeMatchedOptics(model_);
    parameters_.TakeChanges(changed_);
}

Status MatchedOptics::Bring()
{
    const int first = parameters_.TakeChanges(changed_);
    if (first == 0) return status_;
    ++propagations_;
    if (!incremental_) return status_ = RecomputeMatchedOptics(model_);
    const Lattice& lattice = model_.Lattice;
    for (const int u : changed_) {
        if (u <= lattice.UnitCount)
            model_.UnitMatrix[u] = BuildUnitMatrix(GetUnit(lattice, u), ConditionsAtUnit(model_, u));
    }
    return status_ = ContinueTwiss(model_, first);
}

double MatchedOptics::Merit()
{
    ++evaluations_;
    if (Bring() != Status::Ok) return std::numeric_limits<double>::quiet_NaN();
    return MismatchFactor(model_);
}

SearchProblem MatchedOptics::Problem()
{
    MatchParameters& p = parameters_;
    return {.VariableCount = p.Count(),
            .StepOf = [&p](int j) { return p.StepOf(j); },
            .Step = [&p](int j, double d) { return p.Step(j, d); },
            .Set = [&p](int j, double x) { return p.Set(j, x); },
            .Read = [&p](int j) { return p.Value(j); },
            .Merit = [this] { return Merit(); }};
}

void FinishMatchRun(Model& model)
{
    RecomputeMatchedOptics(model);
    ComputeLineChromaticity(model);
}

}  // namespace kesta
