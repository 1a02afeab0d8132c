#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "shell/support/timers.h"
#include "support/fake_clock.h"

namespace bv::test {

// The window's timers on the fake clock: nothing fires until the test moves the clock,
// and then everything due fires in order, each at its own time. Installed for the
// process while it lives, together with its clock.
class FakeTimers final : public bv::shell::TimerQueue {
public:
    explicit FakeTimers(TimePoint start = FakeClock::default_start());
    ~FakeTimers() override;
    FakeTimers(const FakeTimers&) = delete;
    FakeTimers& operator=(const FakeTimers&) = delete;

    void single_shot(QObject* context, std::chrono::milliseconds delay,
                     std::function<void()> action) override;

    FakeClock& clock() { return clock_; }
    // Moves the clock on by `by`, firing what falls due on the way.
    void advance(std::chrono::milliseconds by);
    // The time of the next live timer of `context`, if any.
    std::optional<TimePoint> next_due(const QObject* context) const;
    std::size_t pending() const;

private:
    struct Pending {
        TimePoint due;
        std::uint64_t order;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    FakeClock clock_;
    std::vector<Pending> pending_;
    std::uint64_t next_order_ = 0;
};

}  // namespace bv::test
