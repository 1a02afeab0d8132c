#pragma once

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace bv {

// The process this code runs in; a forked child has another.
long current_process_id();

// A few threads kept for short work done at once, such as reading the parts of one
// workbook: started on first use and kept until the program ends, as starting a thread
// costs about as much as a part of that work. Tasks start in the order posted, each on
// the first free worker.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t workers);
    // Runs the tasks still queued, then joins the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // One worker fewer than the machine has processors (the caller is the other), 1 to 7.
    // Never destroyed: tasks may still be posted while static objects are torn down, and a
    // forked child could not join (or even destroy the wait of) threads it does not have.
    static WorkerPool& shared();
    // None in a child process forked from the one that started the pool: the child has
    // none of its threads, and a worker may have held its lock as the parent forked.
    std::size_t workers() const { return current_process_id() == owner_ ? threads_.size() : 0; }
    // Dropped when there are no workers: callers of the pool take the work no worker has
    // begun. A task that throws ends the program, as any exception leaving a thread does.
    void post(std::function<void()> task);

private:
    void work();

    const long owner_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// work(i) for every i below `count`, spread over the calling thread and the shared pool's
// workers: each i is taken by whichever thread is free first, so the caller takes them all
// itself when no worker comes in time. Returns once every i has ended, rethrowing the
// exception of the lowest i that threw.
void run_at_once(std::size_t count, const std::function<void(std::size_t)>& work);

// A task begun on the shared pool for a result wanted a little later: take() waits for
// it, or runs it on the calling thread when no worker has begun it yet. A task dropped
// untaken still ends on its worker, owning everything it uses; so it must own its inputs
// and may be run again in a forked child, where the parent's worker never finishes it.
template <typename T>
class EarlyTask {
public:
    EarlyTask() = default;
    explicit EarlyTask(std::function<T()> task) : state_(std::make_shared<State>()) {
        state_->task = std::move(task);
        state_->result = state_->promise.get_future();
        WorkerPool::shared().post([state = state_] { claim_and_run(*state); });
    }
    EarlyTask(EarlyTask&&) noexcept = default;
    EarlyTask& operator=(EarlyTask&&) noexcept = default;
    EarlyTask(const EarlyTask&) = delete;
    EarlyTask& operator=(const EarlyTask&) = delete;

    bool valid() const { return state_ != nullptr; }

    // The task's result, or its exception rethrown; afterwards the task is no longer valid.
    T take() {
        assert(valid());
        std::shared_ptr<State> state = std::move(state_);
        if (current_process_id() != state->owner &&
            state->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return state->task();
        claim_and_run(*state);
        return state->result.get();
    }

private:
    struct State {
        long owner = current_process_id();
        std::function<T()> task;
        std::atomic<bool> claimed = false;
        std::promise<T> promise;
        std::future<T> result;
    };

    static void claim_and_run(State& state) {
        if (state.claimed.exchange(true))
            return;
        try {
            state.promise.set_value(state.task());
        } catch (...) {
            state.promise.set_exception(std::current_exception());
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace bv
