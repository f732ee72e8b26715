// Work split over the machine's cores. Each piece runs on its own thread and touches only its own elements, so the
// result is bit for bit what one thread gives.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kesta {

/// The threads that a long calculation may use: one for each processor that the calling thread may run on, which a
/// narrower processor mask than the machine's (as `taskset` or a container sets) makes fewer than its cores.
int WorkerCount();

/// Calls `work(first, last)` on consecutive ranges that together cover `first`..`last` (inclusive), in parallel when
/// there are at least `minimumPerThread` elements for each thread.
template <class Work>
void ParallelRanges(int first, int last, int minimumPerThread, Work work)
{
    const int count = last - first + 1;
    if (count <= 0) return;
    const int threads = std::clamp(count / std::max(1, minimumPerThread), 1, WorkerCount());
    if (threads == 1) return work(first, last);
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    const int size = (count + threads - 1) / threads;
    for (int start = first + size; start <= last; start += size) {
        pool.emplace_back([=, &work] { work(start, std::min(last, start + size - 1)); });
    }
    work(first, std::min(last, first + size - 1));
}

/// Threads kept for a calculation that splits its work many times in a row, such as the steps of a run, where
/// starting threads each time would cost more than the pieces themselves.
class WorkerPool {
public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    /// Calls `work(part)` for every part 0..`parts` − 1, part 0 on the calling thread and each other on a thread of
    /// its own, and returns when all are done.
    void Run(int parts, const std::function<void(int)>& work);

private:
    std::mutex mutex_;
    std::condition_variable started_, finished_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* work_ = nullptr;
    long round_ = 0;
    int parts_ = 0;
    int busy_ = 0;  ///< threads that have not yet finished the round
    bool stopping_ = false;

    void Serve(int part);
};

/// ParallelRanges on the threads of a pool.
template <class Work>
void ParallelRanges(WorkerPool& pool, int first, int last, int minimumPerThread, Work work)
{
    const int count = last - first + 1;
    if (count <= 0) return;
    const int threads = std::clamp(count / std::max(1, minimumPerThread), 1, WorkerCount());
    const int size = (count + threads - 1) / threads;
    pool.Run((count + size - 1) / size, [&](int part) {
        const int start = first + part * size;
        work(start, std::min(last, start + size - 1));
    });
}

}  // namespace kesta
