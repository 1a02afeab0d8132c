#pragma once

#include <chrono>

#include "common/clock.h"

namespace bv::test {

// A clock that stands still until a test moves it, installed for the test's lifetime.
class FakeClock : public Clock {
public:
    FakeClock() : now_(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{9}) {
        set_clock(this);
    }
    ~FakeClock() override { set_clock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    TimePoint now() const override { return now_; }
    void advance(std::chrono::seconds by) { now_ += by; }

private:
    TimePoint now_;
};

}  // namespace bv::test
