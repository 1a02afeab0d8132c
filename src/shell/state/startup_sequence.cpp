#include "shell/state/startup_sequence.h"

namespace bv::shell {

bool StartupSequence::begin(const std::string& game_name) {
    if (state_.started)
        return false;
    state_.started = true;
    state_.game_name = game_name;
    return true;
}

bool StartupSequence::mark_official_ready(const std::string& game_name) {
    if (state_.official_ready || game_name != state_.game_name)
        return false;
    state_.official_ready = true;
    return true;
}

bool StartupSequence::take_auto_run() {
    if (!state_.official_ready || !state_.auto_run_pending)
        return false;
    state_.auto_run_pending = false;
    return true;
}

bool StartupSequence::take_prefetch() {
    if (state_.prefetch_started)
        return false;
    state_.prefetch_started = true;
    return true;
}

bool StartupSequence::ready_to_finish() const {
    return is_startup_ready(state_.splash_complete, state_.official_ready, state_.auto_run_complete,
                            state_.finished);
}

bool StartupSequence::finish() {
    if (state_.finished)
        return false;
    state_.finished = true;
    return true;
}

bool StartupSequence::is_startup_ready(bool splash_complete, bool official_ready, bool auto_run_complete,
                                       bool startup_finished) {
    return splash_complete && official_ready && auto_run_complete && !startup_finished;
}

}  // namespace bv::shell
