#include "common/worker_pool.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace bv {

long current_process_id() {
    return static_cast<long>(::getpid());
}

WorkerPool::WorkerPool(std::size_t workers) : owner_(current_process_id()) {
    threads_.reserve(workers);
    try {
        for (std::size_t i = 0; i < workers; ++i)
            threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer workers than asked for: callers take what no worker takes.
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool& pool =
        *new WorkerPool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8) - 1);
    return pool;
}

void WorkerPool::post(std::function<void()> task) {
    if (workers() == 0)
        return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

namespace {

// What the threads of one run_at_once share; workers that come late still hold it.
struct Batch {
    std::size_t count = 0;
    std::function<void(std::size_t)> work;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t ended = 0;
    std::vector<std::exception_ptr> failures;
};

void take_work(Batch& batch) {
    for (std::size_t i = batch.next++; i < batch.count; i = batch.next++) {
        std::exception_ptr failure;
        try {
            batch.work(i);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(batch.mutex);
        batch.failures[i] = failure;
        if (++batch.ended == batch.count)
            batch.finished.notify_all();
    }
}

}  // namespace

void run_at_once(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0)
        return;
    if (count == 1) {
        work(0);
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->count = count;
    batch->work = work;
    batch->failures.resize(count);
    WorkerPool& pool = WorkerPool::shared();
    try {
        for (std::size_t i = 1; i < std::min(count, pool.workers() + 1); ++i)
            pool.post([batch] { take_work(*batch); });
    } catch (const std::bad_alloc&) {
        // Fewer helpers: the caller takes what they would have, and still waits below for
        // those already posted, whose work refers to the caller's own.
    }
    take_work(*batch);
    std::unique_lock lock(batch->mutex);
    batch->finished.wait(lock, [&] { return batch->ended == batch->count; });
    for (const std::exception_ptr& failure : batch->failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

}  // namespace bv
