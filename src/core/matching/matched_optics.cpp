#include "core/matching/matched_optics.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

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
    return PropagateTwiss(model, Study::Line);
}

MatchedOptics::MatchedOptics(Model& model, MatchParameters& parameters)
    : model_(model),
      parameters_(parameters),
      incremental_(!model.SpaceCharge.IncoherentSpaceChargeOn && !model.Options.ScatterersInBeam)
{
    // Every lattice that a search judges keeps the links, the first one too.
    parameters_.ApplyLinks();
    status_ = RecomputeMatchedOptics(model_);
    parameters_.TakeChanges(changed_);
}

MatchedOptics::~MatchedOptics()
{
    // Only the phases are renewed; the last `Bring` told whether the functions stayed finite.
    if (stalePhasesFrom_ != 0) (void)ContinueTwiss(model_, Study::Line, stalePhasesFrom_);
}

namespace {

/// Whether the mismatch factor reads a phase: at the exit when asked, and at an inner point but with scatterers.
bool MeritWeighsPhases(const Model& model)
{
    const MatchConditionFlags& flags = model.Matching.Conditions;
    return flags.PhaseAdvances || ((flags.Mid1Used || flags.Mid2Used) && !model.Options.ScatterersInBeam);
}

}  // namespace

Status MatchedOptics::Bring()
{
    int first = parameters_.TakeChanges(changed_);
    if (first == 0) return status_;
    ++propagations_;
    if (!incremental_) return status_ = RecomputeMatchedOptics(model_);
    for (const int u : changed_) {
        if (u <= model_.Lattice.UnitCount) RebuildMatrix(u);
    }
    if (!MeritWeighsPhases(model_)) {
        stalePhasesFrom_ = stalePhasesFrom_ == 0 ? first : std::min(stalePhasesFrom_, first);
        return status_ = ContinueTwiss(model_, Study::Line, first, Phases::Keep);
    }
    if (stalePhasesFrom_ != 0) first = std::min(first, std::exchange(stalePhasesFrom_, 0));
    return status_ = ContinueTwiss(model_, Study::Line, first);
}

void MatchedOptics::RebuildMatrix(int unit)
{
    const Lattice& lattice = model_.Lattice;
    if (builtIndex_.empty()) builtIndex_.assign(lattice.UnitCount + 1, 0);
    int& index = builtIndex_[unit];
    if (index == 0) {
        built_.push_back({GetUnit(lattice, unit), ConditionsAtUnit(model_, unit)});
        index = static_cast<int>(built_.size());
    }
    BuiltUnit& built = built_[index - 1];
    // The values that a variable, its link or its family may have moved (positions move lengths).
    Unit& u = built.Definition;
    u.UnitLength = lattice.UnitLength[unit];
    u.BendAngleH = lattice.BendAngleH[unit];
    u.BendAngleV = lattice.BendAngleV[unit];
    u.EdgeAngle1 = lattice.EdgeAngle1[unit];
    u.EdgeAngle2 = lattice.EdgeAngle2[unit];
    u.QuadGradient = lattice.QuadGradient[unit];
    u.ThinQuadStrength = lattice.ThinQuadStrength[unit];
    // A thin lens's matrix, built whole when the search began, changes only in its strength.
    if (u.Kind() == UnitKind::ThinQuadrupole) return SetThinQuadStrength(model_.UnitMatrix[unit], u.ThinQuadStrength);
    // Built where it is kept: a copy of the 36 elements would cost about as much as building it.
    ::new (&model_.UnitMatrix[unit]) Matrix6(BuildUnitMatrix(u, built.Conditions));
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
    // The strengths that the search left were among those it judged; the table shows their optics as they come.
    (void)RecomputeMatchedOptics(model);
    ComputeLineChromaticity(model);
}

}  // namespace kesta
