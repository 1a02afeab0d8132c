#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace bv::test {

// Runs `work` in a forked process; gives its exit code (0 when `work` returns), or -1
// when it was killed or had not ended after `bound`: a hang then fails the test
// instead of stopping the whole run.
int exit_code_in_child(const std::function<void()>& work,
                       std::chrono::seconds bound = std::chrono::seconds(20));

// A process stopped (as Ctrl+Z stops it) while it holds a document's lock, and with it
// the workspace's lock shared; killed when the object goes.
class StoppedHolder {
public:
    explicit StoppedHolder(const std::filesystem::path& document);
    ~StoppedHolder();
    StoppedHolder(const StoppedHolder&) = delete;
    StoppedHolder& operator=(const StoppedHolder&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace bv::test
