// The curves of a calculation as a graph to keep.
#pragma once

#include "core/model/model.h"
#include "ui/common/graph_memory.h"

namespace kesta::ui {

/// The present curves of a family at points 1 to `pointCount`, all of them inside the clip range.
///  - Trajectories: orbit and kicks, with the survey and outline of one turn.
///  - Closed and correction orbits: orbit and kicks.   W-vectors: the orbit arrays.   Kicks: the kicks.
///  - Twiss: the lattice functions.   Surveys: survey and outlines.
///  - Envelopes: the widths and lattice functions over one turn. The caller puts the beam's centre at each point into
///  the orbit vectors.
StoredGraph CaptureGraph(const Model& model, GraphFamily family, int pointCount);

}  // namespace kesta::ui
