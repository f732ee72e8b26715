// Work split over the machine's cores. Each piece runs on its own thread and touches only its own elements, so the
// result is bit for bit what one thread gives.
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace kesta {

/// The threads that a long calculation may use.
inline int WorkerCount()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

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

}  // namespace kesta
