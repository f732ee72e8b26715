// The Twiss arrays hold the lattice functions outside the pole faces; integrals over a bend need those inside.
#pragma once

#include "core/model/model.h"
#include "core/optics/plane_twiss.h"

namespace kesta {

/// The lattice functions of one plane at both ends of a unit.
struct UnitEnds {
    PlaneTwiss Entry;
    PlaneTwiss Exit;
};

/// The values just inside the two pole faces, under the fringe-field model in force. A face is a thin lens, so only
/// alpha and the dispersion's slope differ from the Twiss arrays, and only in a bend.
UnitEnds AccumulateBendEdgeTerms(const Model& model, int unit, Plane plane);

}  // namespace kesta
