#pragma once

#include <chrono>

#include "common/clock.h"

namespace bv::test {

// A clock that stands still until a test moves or resets it, installed as the process
// clock for its own lifetime. It starts at 1 Mar 2025, 09:00 UTC unless told otherwise.
class FakeClock final : public Clock {
public:
    static TimePoint default_start() {
        return std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{9};
    }
    explicit FakeClock(TimePoint start = default_start()) : now_(start) { set_clock(this); }
    ~FakeClock() override { set_clock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    TimePoint now() const override { return now_; }
    void advance(std::chrono::system_clock::duration by) { now_ += by; }
    void set(TimePoint when) { now_ = when; }

private:
    TimePoint now_;
};

}  // namespace bv::test
