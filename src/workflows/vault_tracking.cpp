#include "workflows/vault_tracking.h"

#include <exception>

#include "vault/schedule_days.h"

namespace bv {

namespace {

std::string route_text(const TrackedResult& result) {
    return result.saved_line_name + " -> " + result.match_label + " (Draw " +
           draw_number_text(result.draw_number) + ")";
}

}  // namespace

VaultTrackingOutcome process_vault_tracking(std::string_view game_name, const OfficialGameData& official_data,
                                            const std::filesystem::path& vault_file) {
    VaultTrackingOutcome outcome;
    const auto& latest = official_data.latest_result;
    if (!latest)
        return outcome;
    try {
        const std::string& schedule = official_data.draw_schedule;
        outcome.updates =
            track_latest_result(game_name, *latest, vault_file, schedule, extract_schedule_days(schedule));
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}

std::string build_vault_summary_text(const VaultSnapshot& snapshot,
                                     const std::vector<TrackedResult>& recent_updates) {
    std::string text = "Saved lines: " + std::to_string(snapshot.total_saved_lines) + "\n";
    text += "Auto checks logged: " + std::to_string(snapshot.total_tracked_results) + "\n";
    text += snapshot.best_hit
                ? "Best tracked hit: " + route_text(*snapshot.best_hit)
                : std::string("Best tracked hit: save lines now and the app will start tracking them.");
    text += "\n";
    if (!recent_updates.empty()) {
        text += "Latest live sync: " + route_text(recent_updates.front());
    } else if (!snapshot.tracked_results.empty()) {
        text += "Latest live sync: " + route_text(snapshot.tracked_results.front());
    } else {
        text += "Latest live sync: nothing tracked yet for this game.";
    }
    text += "\n";
    text += snapshot.recent_hits.empty() ? std::string("Hit watch: no tracked highlight hits yet.")
                                         : "Hit watch: " + std::to_string(snapshot.recent_hits.size()) +
                                               " saved-line checks at 3+ main hits or a Powerball match.";
    return text;
}

}  // namespace bv
