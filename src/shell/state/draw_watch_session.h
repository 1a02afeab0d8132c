#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "official/draw_clock.h"

namespace bv::shell {

// When the window looks for each game's new results: the draw clock's answer for every
// game, with the window's own tries. GUI thread only; no widgets.
class DrawWatchSession {
public:
    // The date of the newest draw the window holds for a game, none when unknown.
    using NewestDrawDay = std::function<std::optional<std::int64_t>(const std::string& game_name)>;

    struct Look {
        std::vector<std::string> due;  // fetch these now (their try is recorded)
        // Games whose due draw has not come after a day of tries, told once per draw,
        // with the results time that was missed.
        std::vector<std::pair<std::string, TimePoint>> gave_up;
        TimePoint next_look;
    };

    Look look(TimePoint now, const NewestDrawDay& newest_draw_day);

private:
    std::map<std::string, TimePoint> attempts_;
    std::map<std::string, TimePoint> gave_up_told_;
};

// "No Powerball results for the draw of 5 Nov 2026 after a day of checking; checking
// again after the next draw."
std::string gave_up_text(const std::string& game_name, TimePoint missed_due);

}  // namespace bv::shell
