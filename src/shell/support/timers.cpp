/*
 * Forwards each single-shot request to one process-wide queue pointer, which starts at the
 * Qt-backed queue and can be swapped at run time.
 */
#include "shell/support/timers.h"

#include <utility>

#include <QTimer>

namespace bv::shell {
namespace {

class QtTimerQueue final : public TimerQueue {
public:
    void single_shot(QObject* context, std::chrono::milliseconds delay,
                     std::function<void()> action) override {
        QTimer::singleShot(delay, context, std::move(action));
    }
};

QtTimerQueue qt_timers;
TimerQueue* installed = &qt_timers;

}  // namespace

void set_timer_queue(TimerQueue* queue) {
    // The queue is not owned: it must outlive its installation, as later calls go through this raw
    // pointer.
    installed = queue ? queue : &qt_timers;
}

void single_shot(QObject* context, std::chrono::milliseconds delay, std::function<void()> action) {
    installed->single_shot(context, delay, std::move(action));
}

}  // namespace bv::shell
