#include <thread>

#include <QComboBox>
#include <QLabel>

#include "engine/game_rules.h"
#include "official/official_record.h"
#include "shell/app/app.h"
#include "shell/app/splash_screen.h"
#include "shell/state/official_mailbox.h"
#include "shell/windows/vault_window.h"
#include "workflows/vault_tracking.h"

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

// Runs on a worker thread: nothing here may touch the window or its cache.
OfficialGameData fetch_or_error(const OfficialFetch& fetch, const std::string& game_name) {
    try {
        return fetch(game_name);
    } catch (const std::exception& error) {
        return build_official_data_error(game_name, error.what());
    } catch (...) {
        return build_official_data_error(game_name, "unknown failure");
    }
}

}  // namespace

void App::refresh_official_data(bool force) {
    const std::string game = selected_game();
    if (auto cached = live_game_cache.find(game);
        !force && cached != live_game_cache.end() && cached->second.is_object() && !cached->second.empty()) {
        apply_official_data(cached->second);
        mark_startup_official_data_ready(game);
        return;
    }
    const int request_id = ++_official_request_id;
    current_snapshot_game = game;
    current_site_time.clear();
    current_headline.clear();
    current_offer_label.clear();
    current_draw_schedule.clear();
    current_latest_numbers.clear();
    current_play_url.clear();
    current_how_to_play_url.clear();
    current_results_url.clear();
    current_official_snapshot = "Refreshing official public pages from The Lott...";
    render_snapshot();
    if (startup_splash && !_startup_finished) {
        startup_splash->set_status(QString("Refreshing the latest %1 data from The Lott before opening.")
                                       .arg(QString::fromStdString(game)));
    }
    _fetch_official_data_worker(game, request_id);
}

void App::_fetch_official_data_worker(const std::string& game_name, int request_id) {
    std::thread([fetch = fetch_official_data_, mailbox = mailbox_, game_name, request_id, this] {
        OfficialGameData record = fetch_or_error(fetch, game_name);
        // `this` is only used by the queued call, which Qt drops if the window is gone.
        mailbox->post([this, game_name, request_id, record = std::move(record)] {
            _complete_official_fetch(game_name, request_id, record);
        });
    }).detach();
}

void App::deliver_official_mail() {
    mailbox_->deliver();
}

void App::store_in_cache(const std::string& game_name, const OfficialGameData& data) {
    live_game_cache[game_name] = data;
    mailbox_->mark_cached(game_name);
}

void App::_complete_official_fetch(const std::string& game_name, int request_id,
                                   const OfficialGameData& data) {
    store_in_cache(game_name, data);
    process_vault_tracking(game_name, data);
    mark_startup_official_data_ready(game_name);
    const bool current = request_id == _official_request_id && game_name == selected_game();
    if (current)
        apply_official_data(data);
    emit official_data_stored(QString::fromStdString(game_name));
}

void App::apply_official_data(const OfficialGameData& data) {
    const std::string game = text_of(data, "game");
    current_snapshot_game = game.empty() ? selected_game() : game;
    current_site_time = text_of(data, "page_timestamp");
    current_headline = text_of(data, "headline");
    current_offer_label = text_of(data, "offer_label");
    current_draw_schedule = text_of(data, "draw_schedule");
    current_latest_numbers = numbers_of(data, "latest_numbers");
    current_play_url = text_of(data, "play_url");
    current_how_to_play_url = text_of(data, "how_to_play_url");
    current_results_url = text_of(data, "results_url");
    current_official_snapshot = official_snapshot_text(data);
    render_snapshot();
}

void App::start_background_official_prefetch() {
    if (_startup_prefetch_started)
        return;
    std::vector<std::string> games;
    for (auto name : GAME_NAMES) {
        if (name != _startup_game_name)
            games.emplace_back(name);
    }
    if (games.empty())
        return;
    _startup_prefetch_started = true;
    _prefetch_official_data_worker(games);
}

void App::_prefetch_official_data_worker(const std::vector<std::string>& games) {
    std::thread([fetch = fetch_official_data_, mailbox = mailbox_, games, this] {
        for (const auto& game_name : games) {
            if (!mailbox->is_open())
                return;
            if (mailbox->is_cached(game_name))
                continue;
            OfficialGameData record = fetch_or_error(fetch, game_name);
            mailbox->post([this, game_name, record = std::move(record)] {
                _store_prefetched_official_data(game_name, record);
            });
        }
    }).detach();
}

void App::_store_prefetched_official_data(const std::string& game_name, const OfficialGameData& data) {
    store_in_cache(game_name, data);
    process_vault_tracking(game_name, data);
    emit official_data_stored(QString::fromStdString(game_name));
}

std::vector<TrackedResult> App::process_vault_tracking(const std::string& game_name,
                                                       const OfficialGameData& official_data) {
    auto outcome = bv::process_vault_tracking(game_name, official_data, vault_file);
    if (game_name == selected_game())
        refresh_vault_ui(game_name, outcome.updates);
    return outcome.updates;
}

void App::refresh_vault_ui(const std::string& game_name, const std::vector<TrackedResult>& recent_updates) {
    if (!vault_summary_label)
        return;
    const std::string game = game_name.empty() ? selected_game() : game_name;
    VaultSnapshot snapshot;
    try {
        snapshot = get_game_snapshot(game, vault_file);
    } catch (const std::exception&) {
        // An unreadable vault reads as an empty one; the store replaces it at the next save.
    }
    current_vault_summary = build_vault_summary_text(snapshot, recent_updates);
    vault_summary_label->setText(QString::fromStdString(current_vault_summary));
    if (vault_window)
        vault_window->set_vault_data(game, snapshot, current_vault_summary, recent_updates);
}

}  // namespace bv::shell
