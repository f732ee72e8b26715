// The optics of a line under numerical matching, recomputed after each change of its variables, and the search
// problem that the two searches run on it.
#pragma once

#include <vector>

#include "core/matching/match_parameters.h"
#include "core/matching/searches.h"
#include "core/optics/unit_matrix.h"

namespace kesta {

/// All unit matrices, with space charge if incoherent space charge is on, and the optics from unit 1 to the end.
Status RecomputeMatchedOptics(Model& model);

/// Keeps the optics current as the variables move: a change rebuilds the matrices of the changed units alone and
/// carries the optics on from the first of them, which gives the same values as a full recomputation. Space charge
/// and scatterers, whose effects reach along the line, recompute everything. Phases, which take the most time, are
/// carried on only while the merit weighs them; the others are renewed when this ends.
class MatchedOptics {
public:
    /// Sets the linked cells to their ratios and recomputes everything once.
    MatchedOptics(Model& model, MatchParameters& parameters);
    /// Brings the phases and tunes up to date.
    ~MatchedOptics();
    MatchedOptics(const MatchedOptics&) = delete;
    MatchedOptics& operator=(const MatchedOptics&) = delete;

    /// The mismatch factor after bringing the optics up to date; not a finite number where the optics are not, or
    /// where the beam stops in a scatterer.
    double Merit();

    /// The search over the variables of `parameters`; every merit comes from `Merit`.
    SearchProblem Problem();

    /// How many merits were taken and how many of them needed a propagation.
    int Evaluations() const { return evaluations_; }
    int Propagations() const { return propagations_; }

private:
    Status Bring();
    void RebuildMatrix(int unit);

    Model& model_;
    MatchParameters& parameters_;
    bool incremental_;
    Status status_ = Status::Ok;
    std::vector<int> changed_;
    // A changed unit as its matrix is built from it: the unit copied once, with only the values that variables move
    // renewed, and the conditions at the unit, which no variable changes.
    struct BuiltUnit {
        Unit Definition;
        MatrixConditions Conditions;
    };
    std::vector<int> builtIndex_;  // by unit: 1 + its place in built_, 0 while it has none
    std::vector<BuiltUnit> built_;
    int stalePhasesFrom_ = 0;  // the first unit whose phases were not carried on; 0: none
    int evaluations_ = 0, propagations_ = 0;
};

/// Ends a run: a full recomputation and the line's chromaticity by the chosen formula.
void FinishMatchRun(Model& model);

}  // namespace kesta
