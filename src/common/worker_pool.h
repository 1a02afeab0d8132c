#pragma once

#include <atomic>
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
    static WorkerPool& shared();
    // None in a child process forked from the one that started the pool, whose threads
    // the child does not have (and whose lock a worker may have held as it forked).
    std::size_t workers() const { return in_owner() ? threads_.size() : 0; }
    // The task must not throw. Dropped when there are no workers: callers of the pool take
    // the work no worker has begun.
    void post(std::function<void()> task);

private:
    void work();
    bool in_owner() const;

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
// untaken still ends on its worker, owning everything it uses.
template <typename T>
class EarlyTask {
public:
    EarlyTask() = default;
    explicit EarlyTask(std::function<T()> task) : state_(std::make_shared<State>()) {
        state_->task = std::move(task);
        state_->result = state_->promise.get_future();
        WorkerPool::shared().post([state = state_] { claim_and_run(*state); });
    }

    bool valid() const { return state_ != nullptr; }

    // The task's result, or its exception rethrown; afterwards the task is no longer valid.
    T take() {
        std::shared_ptr<State> state = std::move(state_);
        claim_and_run(*state);
        return state->result.get();
    }

private:
    struct State {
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
        state.task = nullptr;
    }

    std::shared_ptr<State> state_;
};

}  // namespace bv
