#include "shell/app/tracked_fetch.h"

#include <exception>
#include <utility>

#include "official/official_record.h"
#include "workflows/draw_watch.h"
#include "workflows/vault_tracking.h"

namespace bv::shell {

OfficialGameData fetch_or_error(const OfficialFetch& fetch, const std::string& game_name) {
    try {
        return fetch(game_name);
    } catch (const std::exception& error) {
        return build_official_data_error(game_name, error.what());
    } catch (...) {
        return build_official_data_error(game_name, "unknown failure");
    }
}

TrackedFetch track_record(const std::string& game_name, OfficialGameData record,
                          const std::filesystem::path& vault_file, const std::filesystem::path& told_file) {
    TrackedFetch tracked;
    tracked.updates = process_vault_tracking(game_name, record, vault_file).updates;
    tracked.record = std::move(record);
    const std::vector<WinNotice> wins = win_notices(tracked.updates);
    if (wins.empty())
        return tracked;
    try {
        tracked.untold = take_untold_wins(told_file, wins);
    } catch (const std::exception&) {
        tracked.untold = wins;
    }
    return tracked;
}

}  // namespace bv::shell
