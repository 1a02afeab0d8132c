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

}  // namespace bv::shell
