#include "shell/state/live_data_session.h"

#include "official/official_record.h"

namespace bv::shell {
namespace {

std::string text_of(const OfficialGameData& data, const char* key) {
    const auto found = data.find(key);
    return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Numbers numbers_of(const OfficialGameData& data, const char* key) {
    Numbers numbers;
    const auto found = data.find(key);
    if (found == data.end() || !found->is_array())
        return numbers;
    for (const auto& value : *found) {
        if (value.is_number_integer())
            numbers.push_back(value.get<int>());
    }
    return numbers;
}

}  // namespace

const OfficialGameData* LiveDataSession::cached_record(const std::string& game_name) const {
    const auto found = live_game_cache.find(game_name);
    if (found == live_game_cache.end() || !found->second.is_object() || found->second.empty())
        return nullptr;
    return &found->second;
}

Numbers LiveDataSession::cached_latest_numbers(const std::string& game_name) const {
    const auto found = live_game_cache.find(game_name);
    if (found == live_game_cache.end() || !found->second.is_object())
        return {};
    return numbers_of(found->second, "latest_numbers");
}

std::string LiveDataSession::cached_text(const std::string& game_name, const char* key) const {
    const auto found = live_game_cache.find(game_name);
    if (found == live_game_cache.end() || !found->second.is_object())
        return {};
    return text_of(found->second, key);
}

int LiveDataSession::begin_request(const std::string& game_name) {
    snapshot = OfficialSnapshot{};
    snapshot.current_snapshot_game = game_name;
    current_official_snapshot = "Refreshing official public pages from The Lott...";
    return ++official_request_id_;
}

void LiveDataSession::show_record(const OfficialGameData& data, const std::string& selected_game) {
    const std::string game = text_of(data, "game");
    snapshot.current_snapshot_game = game.empty() ? selected_game : game;
    snapshot.current_site_time = text_of(data, "page_timestamp");
    snapshot.current_headline = text_of(data, "headline");
    snapshot.current_offer_label = text_of(data, "offer_label");
    snapshot.current_draw_schedule = text_of(data, "draw_schedule");
    snapshot.current_latest_numbers = numbers_of(data, "latest_numbers");
    snapshot.current_play_url = text_of(data, "play_url");
    snapshot.current_how_to_play_url = text_of(data, "how_to_play_url");
    snapshot.current_results_url = text_of(data, "results_url");
    current_official_snapshot = official_snapshot_text(data);
}

}  // namespace bv::shell
