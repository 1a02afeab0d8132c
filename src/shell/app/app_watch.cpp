/*
 * Keeps the games up to date after startup and tells the user of wins. A one-shot timer leads to
 * check_due_draws, which fetches the games that are due, stores the time of the next look and sets
 * the timer again. Fetched records come back through the tracking code, which calls announce_wins
 * for the banner, the status line and the desktop notifications. The tray icon offers the same
 * check on demand and holds the setting for checking in the tray, which is saved through the write
 * queue.
 */
#include <algorithm>
#include <memory>
#include <optional>

#include <QApplication>
#include <QStatusBar>

#include "common/clock.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "official/official_record.h"
#include "shell/app/app.h"
#include "shell/app/desktop_notifier.h"
#include "shell/app/tracked_fetch.h"
#include "shell/app/tray_icon.h"
#include "shell/panels/win_banner.h"
#include "shell/support/action_errors.h"
#include "shell/support/timers.h"
#include "shell/support/worker.h"
#include "workflows/draw_watch.h"

namespace bv::shell {

namespace {

// A look at least this often, so a suspended machine or a changed clock is caught up.
constexpr std::chrono::hours LONGEST_DRAW_TIMER{1};

}  // namespace

// The cached record is asked first; the stored history answers when nothing is cached or when the
// cached record gives no draw day.
std::optional<std::int64_t> App::newest_draw_day(const std::string& game_name) const {
    if (const OfficialGameData* cached = live_.cached_record(game_name)) {
        if (const auto day = record_draw_day(*cached))
            return day;
    }
    return newest_stored_draw_day(current_workspace(), game_name);
}

void App::check_due_draws() {
    const auto look =
        draw_watch_.look(now(), [this](const std::string& game) { return newest_draw_day(game); });
    for (const auto& [game, missed] : look.gave_up)
        set_status(gave_up_text(game, missed));
    for (const auto& game : look.due) {
        // The selected game is forced, as its cached record would otherwise be shown again without
        // a fetch.
        if (game == selected_game())
            refresh_official_data(true);
        else
            background_official_fetch(game);
    }
    // Must be set before scheduling, which works out its wait from this time.
    next_draw_look_ = look.next_look;
    schedule_draw_check();
    render_snapshot();
}

// Asks for every game whether or not a draw is due, and leaves the timer and its next look as they
// were.
void App::check_all_games_now() {
    for (const auto name : GAME_NAMES) {
        const std::string game(name);
        if (game == selected_game())
            refresh_official_data(true);
        else
            background_official_fetch(game);
    }
}

void App::schedule_draw_check() {
    // A look three hours away waits one hour, and the check made then schedules the rest; a time
    // already past gives zero, not a negative wait.
    const auto wait = std::clamp<TimePoint::duration>(next_draw_look_ - now(), TimePoint::duration::zero(),
                                                      LONGEST_DRAW_TIMER);
    // Earlier timers are not cancelled. Each carries the number it was set with, so after a second
    // call the first timer finds a higher number and does nothing, which keeps a single chain of
    // checks going.
    const auto generation = ++draw_check_generation_;
    // Rounded up to whole milliseconds, so 1.2 ms becomes 2 ms and the timer is not set short of
    // the due time.
    single_shot(this, std::chrono::ceil<std::chrono::milliseconds>(wait), [this, generation] {
        if (generation == draw_check_generation_)
            check_due_draws();
    });
}

// A watched game that is not on screen: fetched like a prefetch, cached and tracked.
void App::background_official_fetch(const std::string& game_name) {
    run_on_worker(post_to_window(), [fetch = fetch_official_data_, game_name, files = tracking_files(),
                                     this](const PostToGui& post) {
        TrackedFetch tracked =
            track_record(game_name, fetch_or_error(fetch, game_name), files.vault, files.told);
        post([this, game_name, tracked = std::move(tracked)] {
            store_prefetched_official_data(game_name, tracked);
        });
    });
}

// The banner shows all the wins passed in, the status line only the last of them, and the desktop
// is notified just of the untold ones, one message each.
void App::announce_wins(const std::vector<WinNotice>& wins, const std::vector<WinNotice>& untold) {
    if (wins.empty())
        return;
    win_banner_->show_wins(wins);
    set_status(wins.back().text);
    for (const auto& win : untold)
        notifier_->notify("Ballvane: a saved line won", QString::fromStdString(win.text));
}

// The choice takes effect in memory and on the tray before it is written. If the write fails, the
// status line says so and the choice stays in force for this session.
void App::set_keep_checking_in_tray(bool keep) {
    settings_.keep_checking_in_tray = keep;
    if (tray_icon_)
        tray_icon_->set_keep_checking(keep);
    // Shared by the two callbacks: the write fills it in and the completion reads it.
    auto failure = std::make_shared<std::optional<std::string>>();
    writes_.run(
        [failure, file = current_workspace().desktop_settings(), keep] {
            *failure = capture_failure([&] { save_keep_checking_in_tray(file, keep); },
                                       "The tray setting could not be saved: ");
        },
        [this, failure] {
            if (*failure)
                set_status(**failure);
        });
}

// The notifier is made before the tray is looked for, so wins can still be announced on a desktop
// without one; attach_tray also needs it. The setting is loaded first because the icon is built
// with it.
void App::install_tray() {
    notifier_ = new DesktopNotifier(this);
    load_tray_setting();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    attach_tray(new TrayIcon(this, windowIcon(), settings_.keep_checking_in_tray));
}

void App::load_tray_setting() {
    settings_ = load_desktop_settings(current_workspace().desktop_settings());
    if (tray_icon_)
        tray_icon_->set_keep_checking(settings_.keep_checking_in_tray);
}

void App::attach_tray(TrayIcon* tray) {
    tray_icon_ = tray;
    // Set before the signals are connected, so this initial value cannot come back as a user's
    // change and be saved again.
    tray->set_keep_checking(settings_.keep_checking_in_tray);
    connect(tray, &TrayIcon::open_requested, this, &App::raise_existing_window);
    connect(tray, &TrayIcon::check_requested, this, &App::check_all_games_now);
    connect(tray, &TrayIcon::keep_checking_changed, this, &App::set_keep_checking_in_tray);
    connect(tray, &TrayIcon::quit_requested, this, [this] {
        // Raised before closing begins, so whatever the close runs can already see that the user
        // chose to quit.
        quitting_ = true;
        close_application();
    });
    notifier_->set_tray(tray);
    // An icon that is not shown is still wired up; the notifier then finds it invisible and uses
    // the notification service.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray->show();
}

}  // namespace bv::shell
