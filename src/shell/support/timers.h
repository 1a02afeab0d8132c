#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace bv::shell {

// Every timed step of the window runs through here, so that tests can run them on the
// fake clock instead of waiting for them.
class TimerQueue {
public:
    virtual ~TimerQueue() = default;
    // Runs `action` once, `delay` from now, unless `context` is gone by then.
    virtual void single_shot(QObject* context, std::chrono::milliseconds delay,
                             std::function<void()> action) = 0;
};

// Installs a queue for the whole process (tests); nullptr restores Qt's timers.
void set_timer_queue(TimerQueue* queue);
void single_shot(QObject* context, std::chrono::milliseconds delay, std::function<void()> action);

}  // namespace bv::shell
