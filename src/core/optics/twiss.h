// The uncoupled lattice functions of a whole lattice. The unit matrices must be current.
#pragma once

#include "core/model/model.h"
#include "core/optics/plane_twiss.h"

namespace kesta {

/// Whether the lattice is studied as a ring and its survey closes. Phases and chromaticities then count in turns.
bool IsClosedRing(Study study, const Survey& survey);

struct PeriodicSolution {
    bool Stable = false;            ///< in both planes
    double CosMuX = 0, CosMuZ = 0;  ///< half the traces of the one-turn matrix, stable or not
};

/// Puts the matched values at the entry of unit 1, if both planes are stable, and sets `TwissSolutionValid`.
PeriodicSolution ComputePeriodicTwiss(Model& model);

/// Whether both planes of the uncoupled one-turn matrix, which takes the coupling units for drifts, are stable: a
/// ring that only its coupling holds together has no unperturbed tunes.
bool IsUncoupledTurnStable(const Model& model);

/// Carries the values at the entry of unit `first` to the exit of unit `last`, with phases counted from `first`, and
/// sets the tunes, in turns for a closed ring (`IsClosedRing`). If `last` does not lie behind `first`, it goes back to
/// the start and from there through the whole lattice, as a line needs whose values are given in its middle. With
/// scatterers in the beam it also fills `model.Scattered`. `Unstable` if the values do not stay finite, or if the beam
/// stops in a scatterer, which `HasBeamStopped` at the end slot tells.
Status PropagateTwiss(Model& model, Study study, int first, int last);

/// The same from the entry of unit 1 through the whole lattice.
Status PropagateTwiss(Model& model, Study study);

/// Whether a propagation advances the phases and tunes, or leaves them as they were for one that follows.
enum class Phases { Advance, Keep };

/// Carries the values on from the entry of unit `first`, where they and the phases stand from a propagation through
/// the whole line, to its end, after the matrices from `first` on changed; the same to the last bit as
/// `PropagateTwiss`(model). Not for a line with scatterers in the beam, whose beam it does not follow. With
/// `Phases::Keep` the phases and tunes from `first` on are left stale, to be renewed by a later call from `first`.
Status ContinueTwiss(Model& model, Study study, int first, Phases phases = Phases::Advance);

}  // namespace kesta
