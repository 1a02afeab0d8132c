/*
 * Keeps single-shot actions in a list and runs them only while advance() moves the fake clock, so
 * a test decides when time passes. Construction installs the object as the process's timer queue
 * and destruction clears that setting. A timer whose context object has been destroyed is dropped
 * without firing.
 */
#include "fake_timers.h"

#include <algorithm>
#include <utility>

namespace bv::test {

FakeTimers::FakeTimers(TimePoint start) : clock_(start) {
    bv::shell::set_timer_queue(this);
}

FakeTimers::~FakeTimers() {
    bv::shell::set_timer_queue(nullptr);
}

void FakeTimers::single_shot(QObject* context, std::chrono::milliseconds delay,
                             std::function<void()> action) {
    pending_.push_back({clock_.now() + delay, next_order_++, context, std::move(action)});
}

void FakeTimers::advance(std::chrono::milliseconds by) {
    const TimePoint end = clock_.now() + by;
    for (;;) {
        std::erase_if(pending_, [](const Pending& timer) { return !timer.context; });
        auto next =
            std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == pending_.end() || next->due > end)
            break;
        // The timer leaves the list before its action runs, since the action may add timers and so
        // move the vector's storage. With advance(100), a 30 ms timer that re-arms itself fires at
        // 30, 60 and 90.
        Pending fired = std::move(*next);
        pending_.erase(next);
        clock_.set(std::max(clock_.now(), fired.due));
        fired.action();
    }
    clock_.set(end);
}

std::optional<TimePoint> FakeTimers::next_due(const QObject* context) const {
    std::optional<TimePoint> soonest;
    for (const auto& timer : pending_)
        if (timer.context == context && (!soonest || timer.due < *soonest))
            soonest = timer.due;
    return soonest;
}

std::size_t FakeTimers::pending() const {
    return static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(),
                                                  [](const Pending& timer) { return bool(timer.context); }));
}

}  // namespace bv::test
