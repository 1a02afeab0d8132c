#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/worker_pool.h"

namespace bv {
namespace {

TEST(RunAtOnce, DoesEveryIndexOnceWhateverTheCount) {
    for (std::size_t count : {0u, 1u, 2u, 7u, 64u}) {
        std::vector<std::atomic<int>> done(count);
        run_at_once(count, [&](std::size_t i) { done[i]++; });
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(done[i].load(), 1) << "index " << i << " of " << count;
    }
}

TEST(RunAtOnce, RethrowsTheLowestFailingIndexOnceAllHaveEnded) {
    std::atomic<int> ended = 0;
    try {
        run_at_once(16, [&](std::size_t i) {
            ended++;
            if (i == 5 || i == 11)
                throw std::runtime_error("index " + std::to_string(i));
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "index 5");
    }
    EXPECT_EQ(ended.load(), 16);
}

// Work started from a worker of the pool must not wait on workers that are all busy
// waiting: the caller takes what no worker takes.
TEST(RunAtOnce, FinishesWhenCalledFromEveryWorkerAtOnce) {
    const std::size_t workers = WorkerPool::shared().workers();
    std::atomic<std::size_t> inner = 0;
    run_at_once(workers + 1, [&](std::size_t) { run_at_once(8, [&](std::size_t) { inner++; }); });
    EXPECT_EQ(inner.load(), (workers + 1) * 8);
}

TEST(EarlyTask, GivesItsResultOrItsException) {
    EarlyTask<std::string> task([] { return std::string("inflated"); });
    ASSERT_TRUE(task.valid());
    EXPECT_EQ(task.take(), "inflated");
    EXPECT_FALSE(task.valid());

    EarlyTask<int> failing([]() -> int { throw std::runtime_error("damaged"); });
    EXPECT_THROW(failing.take(), std::runtime_error);
}

// A task never taken still runs to its end on its worker, with what it owns.
TEST(EarlyTask, DroppedUntakenStillEndsSafely) {
    auto ran = std::make_shared<std::promise<std::size_t>>();
    std::future<std::size_t> ended = ran->get_future();
    {
        auto owned = std::make_shared<std::vector<int>>(1000, 7);
        EarlyTask<int> task([owned, ran] {
            ran->set_value(owned->size());
            return 0;
        });
    }
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    EXPECT_EQ(ended.get(), 1000u);
}

// A child forked from a process whose pool is running has none of its threads: the work
// is done by the child itself, never waited for, and the child ends normally; a task a
// parent's worker had begun is run anew by the child that takes it.
TEST(WorkerPool, AForkedChildDoesTheWorkItself) {
    run_at_once(4, [](std::size_t) {});
    auto begun = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    EarlyTask<int> held([begun, release] {
        *begun = true;
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 5;
    });
    while (!*begun)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(20);
        std::atomic<int> done = 0;
        run_at_once(8, [&](std::size_t) { done++; });
        EarlyTask<int> task([] { return 3; });
        const bool ok = done == 8 && task.take() == 3 && WorkerPool::shared().workers() == 0 &&
                        (*release = true, held.take() == 5);
        std::exit(ok ? 0 : 1);
    }
    *release = true;
    EXPECT_EQ(held.take(), 5);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(WorkerPool, RunsWhatIsQueuedBeforeItEnds) {
    std::atomic<int> done = 0;
    {
        WorkerPool pool(2);
        for (int i = 0; i < 50; ++i)
            pool.post([&] { done++; });
    }
    EXPECT_EQ(done.load(), 50);
}

}  // namespace
}  // namespace bv
