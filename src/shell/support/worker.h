#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace bv::shell {

// Hands a call to the GUI thread from any thread; false once nobody will run it.
using PostToGui = std::function<bool(std::function<void()>)>;

// The shell's one way off the GUI thread. `job` runs on a thread of its own and reaches
// the GUI thread only through the `post` it is given, as often as it needs (progress,
// then the outcome). The thread is not joined: a job may outlive its window, whose posts
// are then dropped. `job` must not throw.
void run_on_worker(PostToGui post, std::function<void(const PostToGui& post)> job);

// A job with one outcome: `work` on the worker, then `finish` on the GUI thread (never
// once the window that posts has gone).
void run_on_worker(PostToGui post, std::function<void()> work, std::function<void()> finish);

// Blocks the calling thread until every job started by run_on_worker has ended and let go
// of what it captured, or until `bound` has passed; true when none is left. For an owner
// that frees what the jobs still read (a workspace, a clock) and so must know they are done.
bool wait_for_workers(std::chrono::milliseconds bound);

// The user's writes of stored documents, in the order they were asked for: each `work`
// runs on a worker once those before it have ended, and the `finish`es reach the GUI
// thread in the same order, so a sign-out, say, never overtakes a save still waiting for
// another process's lock. `work` must not throw.
class WriteQueue {
public:
    explicit WriteQueue(PostToGui post);
    void run(std::function<void()> work, std::function<void()> finish);

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> finish;
    };
    struct Jobs {
        std::mutex mutex;
        std::deque<Job> waiting;
        bool draining = false;
    };
    PostToGui post_;
    // Shared with the worker that drains it, which may outlive the window.
    std::shared_ptr<Jobs> jobs_ = std::make_shared<Jobs>();
};

}  // namespace bv::shell
