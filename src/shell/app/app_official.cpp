
#include <QStatusBar>

#include "common/clock.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "official/official_record.h"
#include "shell/app/app.h"
#include "shell/app/splash_screen.h"
#include "shell/app/tracked_fetch.h"
#include "shell/panels/snapshot_panel.h"
#include "shell/panels/vault_card.h"
#include "shell/state/official_mailbox.h"
#include "shell/support/worker.h"
#include "shell/windows/vault_window.h"
#include "workflows/fetch_official.h"

namespace bv::shell {

void App::refresh_official_data(bool force) {
    const std::string game = selected_game();
    if (const OfficialGameData* cached = live_.cached_record(game); !force && cached) {
        apply_official_data(*cached);
        mark_startup_official_data_ready(game);
        return;
    }
    const int request_id = live_.begin_request(game);
    render_snapshot();
    if (startup_splash_ && !startup_.state().finished) {
        startup_splash_->set_status(QString("Refreshing the latest %1 data from The Lott before opening.")
                                        .arg(QString::fromStdString(game)));
    }
    fetch_official_data_worker(game, request_id);
}
OfficialFetch App::catching_up_fetch() {
    return [mailbox = mailbox_, this](const std::string& game) {
        // Runs on the worker: the status line is only touched by the queued call.
        auto progress = [mailbox, this, game](std::size_t done, std::size_t total) {
            mailbox->post([this, game, done, total] {
                set_status("Catching up the " + game + " history: request " + std::to_string(done) + " of " +
                           std::to_string(total) + " for the draws missing before the latest result.");
            });
        };
        return fetch_and_persist_official_data(current_workspace(), game, official_sources_from_environment(),
                                               default_http_client(), progress);
    };
}

void App::fetch_official_data_worker(const std::string& game_name, int request_id) {
    run_on_worker(post_to_window(), [fetch = fetch_official_data_, game_name, request_id,
                                     files = tracking_files(), this](const PostToGui& post) {
        TrackedFetch tracked =
            track_record(game_name, fetch_or_error(fetch, game_name), files.vault, files.told);
        // `this` is only used by the posted call, which is dropped once the window is gone.
        post([this, game_name, request_id, tracked = std::move(tracked)] {
            complete_official_fetch(game_name, request_id, tracked);
        });
    });
}

void App::deliver_official_mail() {
    mailbox_->deliver();
}

const OfficialGameData& App::store_in_cache(const std::string& game_name, const OfficialGameData& data) {
    const OfficialGameData& kept = live_.keep_last_good(game_name, data);
    mailbox_->mark_cached(game_name);
    return kept;
}

void App::complete_official_fetch(const std::string& game_name, int request_id, const TrackedFetch& tracked) {
    const OfficialGameData& data = tracked.record;
    live_.record_answer(game_name, request_id, data, local_iso_timestamp());
    const OfficialGameData kept = store_in_cache(game_name, data);
    show_vault_tracking(game_name, tracked);
    mark_startup_official_data_ready(game_name);
    const bool current = live_.is_latest_request(request_id) && game_name == selected_game();
    if (current) {
        apply_official_data(kept);
        report_fetch_end(game_name);
    }
    emit official_data_stored(QString::fromStdString(game_name));
}

// The end of a fetch the user is watching, also a failure that repeats: a short notice in
// the status bar beside what the snapshot panel now shows.
void App::report_fetch_end(const std::string& game_name) {
    const FetchState state = live_.fetch_state(game_name);
    const QString game = QString::fromStdString(game_name);
    constexpr int NOTICE_MS = 8000;
    if (state.outcome == FetchState::Outcome::Failed) {
        statusBar()->showMessage(QString("%1 official data could not be fetched: %2")
                                     .arg(game, QString::fromStdString(state.failure)),
                                 NOTICE_MS);
    } else {
        statusBar()->showMessage(QString("%1 official data updated.").arg(game), NOTICE_MS);
    }
}

void App::apply_official_data(const OfficialGameData& data) {
    live_.show_record(data, selected_game());
    render_snapshot();
}

void App::start_background_official_prefetch() {
    if (startup_.state().prefetch_started)
        return;
    std::vector<std::string> games;
    for (auto name : GAME_NAMES) {
        if (name != startup_.state().game_name)
            games.emplace_back(name);
    }
    if (games.empty() || !startup_.take_prefetch())
        return;
    prefetch_official_data_worker(games);
}

void App::prefetch_official_data_worker(const std::vector<std::string>& games) {
    run_on_worker(post_to_window(), [fetch = fetch_official_data_, mailbox = mailbox_, games,
                                     files = tracking_files(), this](const PostToGui& post) {
        for (const auto& game_name : games) {
            if (!mailbox->is_open())
                return;
            if (mailbox->is_cached(game_name))
                continue;
            TrackedFetch tracked =
                track_record(game_name, fetch_or_error(fetch, game_name), files.vault, files.told);
            post([this, game_name, tracked = std::move(tracked)] {
                store_prefetched_official_data(game_name, tracked);
            });
        }
    });
}

void App::store_prefetched_official_data(const std::string& game_name, const TrackedFetch& tracked) {
    live_.record_background_answer(game_name, tracked.record, local_iso_timestamp());
    store_in_cache(game_name, tracked.record);
    show_vault_tracking(game_name, tracked);
    emit official_data_stored(QString::fromStdString(game_name));
}

TrackingFiles App::tracking_files() const {
    return {vault_.vault_file, current_workspace().told_wins()};
}

void App::show_vault_tracking(const std::string& game_name, const TrackedFetch& tracked) {
    if (game_name == selected_game())
        refresh_vault_ui(game_name, tracked.updates);
    announce_wins(win_notices(tracked.updates), tracked.untold);
}

void App::refresh_vault_ui(const std::string& game_name, const std::vector<TrackedResult>& recent_updates) {
    const std::string game = game_name.empty() ? selected_game() : game_name;
    const VaultSnapshot snapshot = vault_.refresh(game, recent_updates);
    snapshot_panel_->vault_card().set_summary(vault_.current_vault_summary);
    if (vault_window_)
        vault_window_->set_vault_data(game, snapshot, vault_.current_vault_summary, recent_updates);
}

}  // namespace bv::shell
