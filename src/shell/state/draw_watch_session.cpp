#include "shell/state/draw_watch_session.h"

#include <algorithm>

#include "engine/game_rules.h"

namespace bv::shell {

namespace {

std::optional<TimePoint> found(const std::map<std::string, TimePoint>& times, const std::string& game) {
    const auto it = times.find(game);
    return it == times.end() ? std::nullopt : std::optional<TimePoint>(it->second);
}

}  // namespace

DrawWatchSession::Look DrawWatchSession::look(TimePoint now, const NewestDrawDay& newest_draw_day) {
    Look out;
    bool first = true;
    for (const auto name : GAME_NAMES) {
        const std::string game(name);
        const auto newest = newest_draw_day(game);
        DrawWatchStatus status = draw_watch_status(game, newest, now, found(attempts_, game));
        if (status.state == DrawWatchStatus::State::Due && status.next_check <= now) {
            out.due.push_back(game);
            attempts_[game] = now;
            status = draw_watch_status(game, newest, now, now);
        } else if (status.state == DrawWatchStatus::State::GaveUp &&
                   found(gave_up_told_, game) != status.due) {
            gave_up_told_[game] = status.due;
            out.gave_up.emplace_back(game, status.due);
        }
        out.next_look = first ? status.next_check : std::min(out.next_look, status.next_check);
        first = false;
    }
    return out;
}

std::string gave_up_text(const std::string& game_name, TimePoint missed_due) {
    int year = 0, month = 0, day = 0;
    civil_from_days(draw_day_of(missed_due), year, month, day);
    return "No " + game_name + " results for the draw of " + std::to_string(day) + " " +
           month_abbreviation(month) + " " + std::to_string(year) +
           " after a day of checking; checking again after the next draw.";
}

}  // namespace bv::shell
