#pragma once

#include <string>

namespace bv::shell {

// The flags of the startup sequence, for reading.
struct StartupState {
    bool started = false;
    bool splash_complete = false;
    bool official_ready = false;
    bool auto_run_pending = true;
    bool auto_run_complete = false;
    bool finished = false;
    bool prefetch_started = false;
    std::string game_name;
};

// The decisions of the startup sequence: which of its steps may run now. The window
// performs the steps (splash, refresh, opening run, showing itself); this only keeps
// the flags, so that every step runs at most once and in its order.
class StartupSequence {
public:
    const StartupState& state() const { return state_; }

    // Starts the sequence for the game; false when it had started before.
    bool begin(const std::string& game_name);
    void mark_splash_complete() { state_.splash_complete = true; }
    // True when this call marked the startup game's data ready (once, that game only).
    bool mark_official_ready(const std::string& game_name);
    // True once: when the data is ready and the opening run still pending.
    bool take_auto_run();
    void mark_auto_run_complete() { state_.auto_run_complete = true; }
    // True when this call started the prefetch (at most once per program run).
    bool take_prefetch();
    bool ready_to_finish() const;
    // True when this call finished the sequence.
    bool finish();

    static bool is_startup_ready(bool splash_complete, bool official_ready, bool auto_run_complete,
                                 bool startup_finished = false);

private:
    StartupState state_;
};

}  // namespace bv::shell
