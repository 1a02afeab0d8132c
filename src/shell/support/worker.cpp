#include "shell/support/worker.h"

#include <thread>
#include <utility>

namespace bv::shell {

void run_on_worker(PostToGui post, std::function<void(const PostToGui& post)> job) {
    std::thread([post = std::move(post), job = std::move(job)] { job(post); }).detach();
}

void run_on_worker(PostToGui post, std::function<void()> work, std::function<void()> finish) {
    run_on_worker(std::move(post),
                  [work = std::move(work), finish = std::move(finish)](const PostToGui& to_gui) {
                      work();
                      to_gui(finish);
                  });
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
