#include "base/parallel.h"

#include <sched.h>

namespace kesta {

int WorkerCount()
{
    // The mask is read at each call, as it may change while the program runs; the machine's count of cores is the
    // answer only where the mask cannot be read (more processors than a fixed set holds).
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) return std::max(1, CPU_COUNT(&mask));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock{mutex_};
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Run(int parts, const std::function<void(int)>& work)
{
    if (parts <= 1) {
        if (parts == 1) work(0);
        return;
    }
    std::unique_lock lock{mutex_};
    while (static_cast<int>(threads_.size()) < parts - 1) {
        const int part = static_cast<int>(threads_.size()) + 1;
        threads_.emplace_back([this, part] { Serve(part); });
    }
    work_ = &work;
    parts_ = parts;
    busy_ = static_cast<int>(threads_.size());
    ++round_;
    lock.unlock();
    started_.notify_all();
    work(0);
    lock.lock();
    // Every thread reports, those without a part too, so that none reads `work` once this returns.
    finished_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
}

void WorkerPool::Serve(int part)
{
    long seen = 0;
    std::unique_lock lock{mutex_};
    for (;;) {
        started_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        if (part < parts_) {
            const std::function<void(int)>& work = *work_;
            lock.unlock();
            work(part);
            lock.lock();
        }
        if (--busy_ == 0) finished_.notify_one();
    }
}

}  // namespace kesta
