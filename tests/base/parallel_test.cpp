#include "base/parallel.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>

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

/// The calling thread's processor mask, put back when the test ends.
class MaskKept {
public:
    MaskKept() { ok_ = sched_getaffinity(0, sizeof mask_, &mask_) == 0; }
    ~MaskKept()
    {
        if (ok_) sched_setaffinity(0, sizeof mask_, &mask_);
    }
    bool Ok() const { return ok_; }
    std::vector<int> Processors() const
    {
        std::vector<int> processors;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mask_)) processors.push_back(cpu);
        }
        return processors;
    }

private:
    cpu_set_t mask_{};
    bool ok_ = false;
};

/// Under a mask narrower than the machine, as `taskset` sets, a calculation splits into as many parts as the mask
/// has processors: on one it runs whole on the calling thread.
TEST(WorkerCount, FollowsTheProcessorMask)
{
    const MaskKept kept;
    ASSERT_TRUE(kept.Ok());
    const std::vector<int> processors = kept.Processors();
    for (const int narrowed : {1, 2, 3}) {
        if (static_cast<int>(processors.size()) < narrowed) continue;
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (int i = 0; i < narrowed; ++i) CPU_SET(processors[i], &mask);
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(WorkerCount(), narrowed);
        std::atomic<int> parts{0}, covered{0};
        ParallelRanges(1, 999, 1, [&](int first, int last) {
            ++parts;
            covered += last - first + 1;
        });
        EXPECT_EQ(parts.load(), narrowed);
        EXPECT_EQ(covered.load(), 999);
    }
}

}  // namespace
}  // namespace kesta
