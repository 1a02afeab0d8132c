/*
 * Runs jobs on detached threads and counts them, so that an owner can wait for the count to reach
 * zero before it frees what they read. The write queue uses the same path: a job that finds no
 * worker draining starts one, later jobs join the deque, and the worker posts each finish before
 * it takes the next job. The count and the queue have a mutex each, and neither is held while a
 * job's work runs.
 */
#include "shell/support/worker.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>

namespace bv::shell {

namespace {

// The jobs still running in the process; a job counts until its captures are released.
struct RunningJobs {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t count = 0;
};

// Never destroyed: a job abandoned at exit may still count itself out.
RunningJobs& running_jobs() {
    static auto* jobs = new RunningJobs;
    return *jobs;
}

}  // namespace

void run_on_worker(PostToGui post, std::function<void(const PostToGui& post)> job) {
    RunningJobs& jobs = running_jobs();
    {
        const std::lock_guard lock(jobs.mutex);
        // Counted before the thread starts, so a wait that follows this call cannot miss the job.
        ++jobs.count;
    }
    std::thread([&jobs, post = std::move(post), job = std::move(job)]() mutable {
        job(post);
        job = nullptr;
        post = nullptr;
        {
            const std::lock_guard lock(jobs.mutex);
            --jobs.count;
        }
        jobs.ended.notify_all();
    }).detach();
}

void run_on_worker(PostToGui post, std::function<void()> work, std::function<void()> finish) {
    run_on_worker(std::move(post),
                  [work = std::move(work), finish = std::move(finish)](const PostToGui& to_gui) {
                      work();
                      to_gui(finish);
                  });
}

bool wait_for_workers(std::chrono::milliseconds bound) {
    RunningJobs& jobs = running_jobs();
    std::unique_lock lock(jobs.mutex);
    return jobs.ended.wait_for(lock, bound, [&jobs] { return jobs.count == 0; });
}

WriteQueue::WriteQueue(PostToGui post) : post_(std::move(post)) {}

void WriteQueue::run(std::function<void()> work, std::function<void()> finish) {
    const std::lock_guard lock(jobs_->mutex);
    jobs_->waiting.push_back({std::move(work), std::move(finish)});
    if (jobs_->draining)
        return;
    jobs_->draining = true;
    // One worker at a time takes the jobs in turn until none is left.
    run_on_worker(post_, [jobs = jobs_](const PostToGui& post) {
        for (;;) {
            Job job;
            {
                const std::lock_guard taking(jobs->mutex);
                // Emptiness is tested and the flag cleared under one lock: a job pushed meanwhile
                // is either seen here or finds the flag false and starts a new worker.
                if (jobs->waiting.empty()) {
                    jobs->draining = false;
                    return;
                }
                job = std::move(jobs->waiting.front());
                jobs->waiting.pop_front();
            }
            job.work();
            post(std::move(job.finish));
        }
    });
}

}  // namespace bv::shell
