#include "shell/state/live_data_session.h"

#include <algorithm>
#include <vector>

#include "official/official_record.h"
#include "shell/support/dashboard_text.h"

namespace bv::shell {
namespace {

// The first of the record's "; "-joined notes that reads as a failure, else the first note.
std::string first_failure(const std::string& notes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= notes.size()) {
        const std::size_t end = std::min(notes.find("; ", start), notes.size());
        if (end > start)
            parts.push_back(notes.substr(start, end - start));
        start = end + 2;
    }
    for (const auto& part : parts) {
        if (part.find("failed") != std::string::npos)
            return part;
    }
    return parts.empty() ? std::string() : parts.front();
}

FetchState::Outcome outcome_of(const OfficialGameData& data) {
    const std::string& status = data.status;
    if (status == "error")
        return FetchState::Outcome::Failed;
    if (status == "partial")
        return FetchState::Outcome::Partial;
    return FetchState::Outcome::Ok;
}

// The Help window's snapshot: a failed fetch says so in place of the parser's default
// "official pages loaded", and an older record kept after a failure says how old it is.
std::string help_snapshot_text(const OfficialGameData& data, const FetchState& fetch) {
    OfficialGameData shown = data;
    if (outcome_of(data) == FetchState::Outcome::Failed)
        shown.headline = data.game + " official data unavailable";
    std::string text = official_snapshot_text(shown);
    if (fetch.showing_last_good)
        text += "\nLast refresh failed: " + fetch.failure + " (showing the data as of " +
                format_timestamp(fetch.last_success_at) + ")";
    return text;
}

}  // namespace

const OfficialGameData* LiveDataSession::cached_record(const std::string& game_name) const {
    const auto found = live_game_cache.find(game_name);
    if (found == live_game_cache.end() || found->second == OfficialGameData{})
        return nullptr;
    return &found->second;
}

Numbers LiveDataSession::cached_latest_numbers(const std::string& game_name) const {
    const OfficialGameData* record = cached_record(game_name);
    return record ? record->latest_numbers : Numbers();
}

std::string LiveDataSession::cached_draw_schedule(const std::string& game_name) const {
    const OfficialGameData* record = cached_record(game_name);
    return record ? record->draw_schedule : std::string();
}

std::string LiveDataSession::cached_winning_summary(const std::string& game_name) const {
    const OfficialGameData* record = cached_record(game_name);
    return record ? record->winning_summary : std::string();
}

int LiveDataSession::begin_request(const std::string& game_name) {
    snapshot = OfficialSnapshot{};
    snapshot.current_snapshot_game = game_name;
    current_official_snapshot = "Refreshing official public pages from The Lott...";
    fetch_states_[game_name].in_progress = true;
    latest_request_of_game_[game_name] = official_request_id_ + 1;
    return ++official_request_id_;
}

void LiveDataSession::record_answer(const std::string& game_name, int request_id,
                                    const OfficialGameData& data, const std::string& now) {
    // An older request's answer is cached, but the newest one decides what is told.
    const auto newest = latest_request_of_game_.find(game_name);
    if (newest == latest_request_of_game_.end() || newest->second != request_id)
        return;
    settle(fetch_states_[game_name], data, now);
}

void LiveDataSession::record_background_answer(const std::string& game_name, const OfficialGameData& data,
                                               const std::string& now) {
    FetchState& state = fetch_states_[game_name];
    if (!state.in_progress)
        settle(state, data, now);
}

void LiveDataSession::settle(FetchState& state, const OfficialGameData& data, const std::string& now) {
    state.in_progress = false;
    state.outcome = outcome_of(data);
    state.last_attempt_at = now;
    state.failure = state.outcome == FetchState::Outcome::Ok ? std::string() : first_failure(data.notes);
    if (state.outcome == FetchState::Outcome::Failed && state.failure.empty())
        state.failure = "no official page answered";
    state.history_note = data.history_note;
    if (state.outcome != FetchState::Outcome::Failed)
        state.last_success_at = now;
}

FetchState LiveDataSession::fetch_state(const std::string& game_name) const {
    const auto found = fetch_states_.find(game_name);
    return found == fetch_states_.end() ? FetchState{} : found->second;
}

const OfficialGameData& LiveDataSession::keep_last_good(const std::string& game_name,
                                                        const OfficialGameData& answer) {
    const OfficialGameData* cached = cached_record(game_name);
    const bool keep = outcome_of(answer) == FetchState::Outcome::Failed && cached &&
                      outcome_of(*cached) != FetchState::Outcome::Failed;
    fetch_states_[game_name].showing_last_good = keep;
    if (keep)
        return *cached;
    return live_game_cache[game_name] = answer;
}

bool LiveDataSession::shows_last_good(const std::string& game_name) const {
    return fetch_state(game_name).showing_last_good;
}

void LiveDataSession::show_record(const OfficialGameData& data, const std::string& selected_game) {
    snapshot.current_snapshot_game = data.game.empty() ? selected_game : data.game;
    snapshot.current_site_time = data.page_timestamp;
    // A fetch that reached no page at all has nothing "loaded" to announce.
    snapshot.current_headline = outcome_of(data) == FetchState::Outcome::Failed
                                    ? snapshot.current_snapshot_game + " official data unavailable"
                                    : data.headline;
    snapshot.current_offer_label = data.offer_label;
    snapshot.current_draw_schedule = data.draw_schedule;
    snapshot.current_latest_numbers = data.latest_numbers;
    snapshot.current_play_url = data.play_url;
    snapshot.current_how_to_play_url = data.how_to_play_url;
    snapshot.current_results_url = data.results_url;
    snapshot.latest_result_missing = outcome_of(data) != FetchState::Outcome::Failed && !data.latest_result;
    current_official_snapshot = help_snapshot_text(data, fetch_state(snapshot.current_snapshot_game));
}

}  // namespace bv::shell
