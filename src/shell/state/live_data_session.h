#pragma once

#include <map>
#include <string>

#include "common/records.h"

namespace bv::shell {

// What the snapshot panel shows of the selected game's official record.
struct OfficialSnapshot {
    std::string current_snapshot_game;
    std::string current_site_time;
    std::string current_headline;
    std::string current_offer_label;
    std::string current_draw_schedule;
    Numbers current_latest_numbers;
    std::string current_play_url;
    std::string current_how_to_play_url;
    std::string current_results_url;
    // The record on show has no latest result from the results service: the numbers, if
    // any, come from the results page, and the vault got no draw to check.
    bool latest_result_missing = false;
};

// How the latest foreground fetch of one game went, for the snapshot panel to tell the
// user: whether one is running, whether the last one failed and why, and when data last
// arrived. Times are local ISO timestamps taken when the answer reached the window.
struct FetchState {
    enum class Outcome { None, Ok, Partial, Failed };
    bool in_progress = false;
    Outcome outcome = Outcome::None;
    // The first failure of the last answer, one line; empty when it had none.
    std::string failure;
    // Why the last answer's latest result is not in the workbook yet (draws missing before
    // it, a conflict), one line; empty when it is.
    std::string history_note;
    std::string last_attempt_at;
    std::string last_success_at;
    // The last answer failed and the game's older good record stays on show.
    bool showing_last_good = false;
};

// The live official data of one program run: the per-game cache, the latest foreground
// request and the snapshot on show. GUI thread only; workers reach it through the mailbox.
class LiveDataSession {
public:
    std::map<std::string, OfficialGameData> live_game_cache;
    OfficialSnapshot snapshot;
    std::string current_official_snapshot = "Refreshing official The Lott data...";

    // The game's cached record when it holds anything, else null.
    const OfficialGameData* cached_record(const std::string& game_name) const;
    // The cached record's latest numbers, empty without a record.
    Numbers cached_latest_numbers(const std::string& game_name) const;
    // The cached record's draw schedule and prize rule, empty without a record.
    std::string cached_draw_schedule(const std::string& game_name) const;
    std::string cached_winning_summary(const std::string& game_name) const;

    // A new foreground request for the game: its id, and the snapshot emptied to the
    // refreshing state until the record arrives.
    int begin_request(const std::string& game_name);
    bool is_latest_request(int request_id) const { return request_id == official_request_id_; }
    int official_request_id() const { return official_request_id_; }

    // Shows a record: the snapshot fields and the snapshot text come from it; a record
    // without its game is taken for the selected one.
    void show_record(const OfficialGameData& data, const std::string& selected_game);

    // A foreground answer to request `request_id` reached the window at `now` (local ISO
    // time). Only the answer to the game's newest request ends its fetch in progress.
    void record_answer(const std::string& game_name, int request_id, const OfficialGameData& data,
                       const std::string& now);
    // A background (prefetch) answer: it tells how the game's data was fetched unless a
    // foreground fetch of the game is on its way.
    void record_background_answer(const std::string& game_name, const OfficialGameData& data,
                                  const std::string& now);
    FetchState fetch_state(const std::string& game_name) const;

    // What the cache keeps of an answer: a failed answer leaves the game's last good
    // record in place (the fetch state still tells of the failure), anything else is
    // kept as it came.
    const OfficialGameData& keep_last_good(const std::string& game_name, const OfficialGameData& answer);
    // The shown game's record is an older good one because the last refresh failed.
    bool shows_last_good(const std::string& game_name) const;

private:
    void settle(FetchState& state, const OfficialGameData& data, const std::string& now);

    int official_request_id_ = 0;
    std::map<std::string, FetchState> fetch_states_;
    // The newest request id of each game; its answer ends the game's fetch in progress.
    std::map<std::string, int> latest_request_of_game_;
};

}  // namespace bv::shell
