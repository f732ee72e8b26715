#include "core/model/stores.h"

namespace kesta {

const std::vector<StoredGraph>& GraphStore::operator[](GraphFamily family) const
{
    static const std::vector<StoredGraph> none;
    const auto found = families_.find(family);
    return found == families_.end() ? none : found->second;
}

void DeleteStoredRuns(SnapshotStore& store)
{
    if (store.RunRecordCount == 0) return;
    for (int run = 0; run <= store.RunRecordCount; ++run) store.Snapshots.erase(RunSnapshot(run));
    store.RunRecordCount = 0;
}

}  // namespace kesta
