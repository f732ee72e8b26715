/*
 * Keeps lists of graphs by family and drops outdated ones lazily: no one notifies the memory, it
 * compares the model's break counters with those last seen whenever a family is asked for. Storing
 * and erasing go through the same access, so they too work on an up-to-date list.
 */
#include "ui/common/graph_memory.h"

#include <utility>

namespace kesta::ui {
namespace {

// Indices count from 1, so 0 is refused.
bool Holds(const std::vector<StoredGraph>& graphs, int index)
{
    return index >= 1 && index <= std::ssize(graphs);
}

}  // namespace

std::vector<StoredGraph>& GraphMemory::operator[](GraphFamily family)
{
    // Must come first, or the caller would receive outdated graphs.
    Follow();
    return families_[family];
}

void GraphMemory::Follow()
{
    const ResultBreaks& now = model_.State.Breaks;
    // Computed and measured closed orbits must not be drawn together.
    if (now.ClosedOrbitSourceChanges != seen_.ClosedOrbitSourceChanges) families_[GraphFamily::ClosedOrbits].clear();
    if (now.CentralOrbitReturns != seen_.CentralOrbitReturns) ForgetOrbitGraphs();
    // The W-vectors were measured against the optics of the study that was left.
    if (now.StudyExits != seen_.StudyExits) families_[GraphFamily::WVectors].clear();
    // Updated only after all the comparisons, so that one call handles several kinds of break.
    seen_ = now;
}

void GraphMemory::ForgetOrbitGraphs()
{
    for (const GraphFamily family :
         {GraphFamily::Trajectories, GraphFamily::ClosedOrbits, GraphFamily::CorrectionOrbits, GraphFamily::Twiss,
          GraphFamily::Envelopes, GraphFamily::WVectors}) {
        families_[family].clear();
    }
}

void GraphMemory::KeepSurveysOnly()
{
    // Moved out first, because the clearing destroys each family.
    std::vector<StoredGraph> surveys = std::move(families_[GraphFamily::Surveys]);
    families_.clear();
    families_[GraphFamily::Surveys] = std::move(surveys);
    seen_ = model_.State.Breaks;
}

bool StoreGraph(GraphMemory& memory, GraphFamily family, int index, StoredGraph graph)
{
    std::vector<StoredGraph>& graphs = memory[family];
    // With 3 graphs stored, index 4 appends and 5 is refused.
    if (index == std::ssize(graphs) + 1 && index <= MaxStoredGraphs) graphs.emplace_back();
    if (!Holds(graphs, index)) return false;
    graphs[index - 1] = std::move(graph);
    return true;
}

void EraseGraph(GraphMemory& memory, GraphFamily family, int index)
{
    std::vector<StoredGraph>& graphs = memory[family];
    if (Holds(graphs, index)) graphs.erase(graphs.begin() + (index - 1));
}

}  // namespace kesta::ui
