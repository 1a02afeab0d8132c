#include "workflows/draw_watch.h"

#include <algorithm>
#include <set>

#include "common/document_update.h"
#include "engine/game_rules.h"
#include "history/game_history.h"
#include "workflows/vault_tracking.h"

namespace bv {

namespace {

Json told_keys_of(const std::optional<Json>& document) {
    if (!document || !document->is_object())
        return Json::array();
    const Json& told = json_member(*document, "told");
    return told.is_array() ? told : Json::array();
}

void watch_game(const Workspace& workspace, const WatchFetch& fetch, WatchedGame& watched,
                std::vector<TrackedResult>& updates, std::vector<std::string>& errors) {
    watched.fetched = true;
    const OfficialGameData record = fetch(watched.game);
    watched.failure = record_failure(record);
    const auto day = record_draw_day(record);
    watched.arrived = day && *day >= draw_day_of(watched.status.due);
    const VaultTrackingOutcome tracking = process_vault_tracking(watched.game, record, workspace.vault());
    if (!tracking.error.empty())
        errors.push_back(watched.game + ": vault tracking failed: " + tracking.error);
    updates.insert(updates.end(), tracking.updates.begin(), tracking.updates.end());
}

}  // namespace

std::vector<WinNotice> take_untold_wins(const std::filesystem::path& told_file,
                                        const std::vector<WinNotice>& wins) {
    std::vector<WinNotice> untold;
    if (wins.empty())
        return untold;
    update_json_document(told_file, [&](std::optional<Json>& document) {
        Json told = told_keys_of(document);
        std::set<std::string> known;
        for (const auto& key : told) {
            if (key.is_string())
                known.insert(key.get<std::string>());
        }
        for (const auto& win : wins) {
            if (known.insert(win_key(win)).second) {
                told.push_back(win_key(win));
                untold.push_back(win);
            }
        }
        if (untold.empty())
            return false;
        if (told.size() > MAX_TOLD_WINS)
            told.erase(told.begin(), told.begin() + static_cast<std::ptrdiff_t>(told.size() - MAX_TOLD_WINS));
        if (!document || !document->is_object())
            document = Json::object();
        (*document)["told"] = told;
        return true;
    });
    return untold;
}

std::optional<std::int64_t> newest_stored_draw_day(const Workspace& workspace, std::string_view game_name) {
    std::optional<std::int64_t> newest;
    for (const auto& draw : load_game_draw_records(workspace, game_name).draws) {
        const auto day = draw_day_from_text(draw.date);
        if (day && (!newest || *day > *newest))
            newest = day;
    }
    return newest;
}

std::optional<std::int64_t> record_draw_day(const OfficialGameData& record) {
    if (!record.latest_result)
        return std::nullopt;
    return draw_day_from_text(record.latest_result->draw_date);
}

std::string record_failure(const OfficialGameData& record) {
    if (record.status == "error")
        return record.notes.empty() ? std::string("official data unavailable") : record.notes;
    if (!record.latest_result)
        return "the latest result could not be fetched";
    return {};
}

WatchPass run_watch_pass(const Workspace& workspace, const WatchFetch& fetch, TimePoint now,
                         const std::map<std::string, TimePoint>& last_attempts) {
    WatchPass pass;
    std::vector<TrackedResult> updates;
    bool first = true;
    for (const auto name : GAME_NAMES) {
        WatchedGame watched;
        watched.game = std::string(name);
        const auto attempt = last_attempts.find(watched.game);
        watched.status = draw_watch_status(
            name, newest_stored_draw_day(workspace, name), now,
            attempt == last_attempts.end() ? std::nullopt : std::optional<TimePoint>(attempt->second));
        const bool due =
            watched.status.state == DrawWatchStatus::State::Due && watched.status.next_check <= now;
        if (due)
            watch_game(workspace, fetch, watched, updates, pass.errors);
        pass.fetch_failed = pass.fetch_failed || !watched.failure.empty();
        TimePoint next = watched.status.next_check;
        if (due && !watched.arrived)
            next = now + RESULTS_RETRY_INTERVAL;
        else if (due)
            next = next_results_due(name, now);
        pass.next_wake = first ? next : std::min(pass.next_wake, next);
        first = false;
        pass.games.push_back(std::move(watched));
    }
    try {
        pass.wins = take_untold_wins(workspace.told_wins(), win_notices(updates));
    } catch (const std::exception& error) {
        // Better told twice than never: the wins still go out.
        pass.wins = win_notices(updates);
        pass.errors.push_back(std::string("told wins could not be recorded: ") + error.what());
    }
    return pass;
}

}  // namespace bv
