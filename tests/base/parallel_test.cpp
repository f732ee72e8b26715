#include "base/parallel.h"

#include <atomic>

#include <gtest/gtest.h>

namespace kesta {
namespace {

/// Rounds of growing and shrinking size on the same threads: each part runs once a round, and a round has ended
/// when Run returns.
TEST(WorkerPool, RunsEveryPartOnceARound)
{
    WorkerPool pool;
    for (const int parts : {0, 1, 3, 8, 2, 16, 5, 16}) {
        std::vector<std::atomic<int>> calls(parts);
        std::atomic<int> finished{0};
        pool.Run(parts, [&](int part) {
            ++calls[part];
            ++finished;
        });
        EXPECT_EQ(finished.load(), parts);
        for (int part = 0; part < parts; ++part) EXPECT_EQ(calls[part].load(), 1) << parts << " " << part;
    }
}

}  // namespace
}  // namespace kesta
