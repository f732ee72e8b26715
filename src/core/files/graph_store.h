// Keeping the curves of a calculation, so that graphs can show several results together.
#pragma once

#include <optional>

#include "core/model/model.h"

namespace kesta {

/// The present curves of a family at points 1 to `pointCount`, all of them inside the clip range.
///  - Trajectories: orbit and kicks, with the survey and outline of one turn.
///  - Closed and correction orbits: orbit and kicks.   W-vectors: the orbit arrays.   Kicks: the kicks.
///  - Twiss and reference: the lattice functions.   Surveys: survey and outlines.
///  - Envelopes: the widths and lattice functions over one turn. The caller puts the beam's centre at each point into
///  the orbit vectors.
StoredGraph CaptureGraph(const Model& model, GraphFamily family, int pointCount);

/// Replaces graph `index` of a family, or adds it if it is the next one. False if the store has no such place.
bool StoreGraph(GraphStore& store, GraphFamily family, int index, StoredGraph graph);

/// A copy of graph `index`, if it exists. The model is never touched: the caller decides what goes back into it.
std::optional<StoredGraph> RecallGraph(const GraphStore& store, GraphFamily family, int index);

/// Later graphs move down by one.
void EraseGraph(GraphStore& store, GraphFamily family, int index);

/// Keeps the present lattice functions as those that W-vectors and betatron modulation are measured against.
void StoreReferenceTwiss(Model& model);

}  // namespace kesta
