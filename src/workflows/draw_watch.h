#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/records.h"
#include "common/workspace.h"
#include "official/draw_clock.h"
#include "vault/win_notice.h"

namespace bv {

// The told-wins document keeps this many newest keys; older wins are long past telling.
inline constexpr std::size_t MAX_TOLD_WINS = 2000;

// Of `wins`, those never told before, in their order; they are recorded as told in the
// same locked update of the document, so two front ends never tell one win twice.
// Throws when the document cannot be written (nothing is then recorded).
std::vector<WinNotice> take_untold_wins(const std::filesystem::path& told_file,
                                        const std::vector<WinNotice>& wins);

// The date of the newest draw of the game's workbook (draw_day_from_text), none when it
// holds none.
std::optional<std::int64_t> newest_stored_draw_day(const Workspace& workspace, std::string_view game_name);

// The date of the record's latest result, none when it has none.
std::optional<std::int64_t> record_draw_day(const OfficialGameData& record);

// The record failed when the fetch gave its error form or no latest result.
std::string record_failure(const OfficialGameData& record);

// Fetches and appends one game's record (fetch_and_persist_official_data in the app).
using WatchFetch = std::function<OfficialGameData(const std::string& game_name)>;

struct WatchedGame {
    std::string game;
    DrawWatchStatus status;  // before the fetch
    bool fetched = false;
    bool arrived = false;  // the fetch brought the due draw
    std::string failure;   // why the fetch failed; empty when it did not
};

struct WatchPass {
    std::vector<WatchedGame> games;
    std::vector<WinNotice> wins;      // new wins, never told before
    std::vector<std::string> errors;  // vault tracking or told-wins failures
    bool fetch_failed = false;
    TimePoint next_wake;  // the earliest next check of any game
};

// One look at every game: each whose results are due and not stored is fetched, appended
// and tracked against the vault; its new wins are told once. `last_attempts` (kept by a
// long-running watcher) spaces the retries of a due game.
WatchPass run_watch_pass(const Workspace& workspace, const WatchFetch& fetch, TimePoint now,
                         const std::map<std::string, TimePoint>& last_attempts = {});

}  // namespace bv
