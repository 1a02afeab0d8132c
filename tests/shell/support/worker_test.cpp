// The shell's worker jobs: their count, which clean-ups wait on before freeing what a
// job reads.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QTest>

#include "shell/support/worker.h"
#include "shell_test_support.h"

using bv::shell::PostToGui;

namespace {

// Keeps a job running until opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened_changed;
    bool opened = false;

    void open() {
        {
            const std::lock_guard lock(mutex);
            opened = true;
        }
        opened_changed.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex);
        opened_changed.wait(lock, [this] { return opened; });
    }
};

// A post to a window that has closed.
PostToGui closed_window() {
    return [](const std::function<void()>&) { return false; };
}

}  // namespace

class WorkerTest : public QObject {
    Q_OBJECT
private slots:
    void a_job_counts_until_it_has_ended_and_let_go_of_its_captures() {
        auto gate = std::make_shared<Gate>();
        auto read_by_the_job = std::make_shared<int>(7);
        const std::weak_ptr<int> watched = read_by_the_job;
        bv::shell::run_on_worker(
            closed_window(), [gate, held = std::move(read_by_the_job)](const PostToGui&) { gate->pass(); });
        QVERIFY(!bv::shell::wait_for_workers(std::chrono::milliseconds(0)));
        gate->open();
        QVERIFY(bv::test::workers_have_ended());
        QVERIFY(watched.expired());
    }
};

BV_SHELL_TEST_MAIN(WorkerTest)
#include "worker_test.moc"
