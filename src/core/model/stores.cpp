/*
 * Erases the snapshots numbered 190 to 190 plus the run count, then zeroes the count.
 */
#include "core/model/stores.h"

namespace kesta {

void DeleteStoredRuns(SnapshotStore& store)
{
    if (store.RunRecordCount == 0) return;
    for (int run = 0; run <= store.RunRecordCount; ++run) store.Snapshots.erase(RunSnapshot(run));
    store.RunRecordCount = 0;
}

}  // namespace kesta
