#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>

class QCloseEvent;
class QProgressDialog;

#include "common/desktop_settings.h"
#include "common/file_lock.h"
#include "insights/analytics.h"
#include "shell/app/app_services.h"
#include "shell/app/tracked_fetch.h"
#include "shell/state/access_session.h"
#include "shell/state/draw_watch_session.h"
#include "shell/state/live_data_session.h"
#include "shell/state/run_session.h"
#include "shell/state/startup_sequence.h"
#include "shell/state/vault_session.h"
#include "shell/state/workspace_info.h"
#include "shell/support/ui_images.h"
#include "shell/support/worker.h"
#include "vault/vault_manager.h"
#include "vault/win_notice.h"
#include "workflows/number_check.h"
#include "workflows/run_report.h"

namespace bv::shell {

class AccessWindow;
class AccountWindow;
class DesktopNotifier;
class DrawHistoryWindow;
class BacktestWindow;
class HelpWindow;
class MaintenanceController;
class NumberCheckWindow;
class OfficialMailbox;
class ResultsArea;
class Sidebar;
class SnapshotPanel;
class SplashScreen;
class TrayIcon;
class VaultWindow;
class WinBanner;
struct HelpSection;

// The main window: composes the sidebar, the results area and the snapshot panel, keeps
// the running application's state in its sessions, and carries the actions of every
// subsystem between them. The panels own their widgets; the window owns its geometry,
// icon, startup and close.
// How long the window's thread waits for a lock another process holds before it gives up.
inline constexpr std::chrono::milliseconds GUI_LOCK_WAIT_LIMIT{250};

class App : public QMainWindow {
    Q_OBJECT
public:
    explicit App(AppServices services = {});
    ~App() override;

    // ---- state of the running application
    RunSession& run_session() { return run_; }
    const RunSession& run_session() const { return run_; }
    LiveDataSession& live_data() { return live_; }
    const LiveDataSession& live_data() const { return live_; }
    AccessSession& access() { return access_; }
    const AccessSession& access() const { return access_; }
    const VaultSession& vault() const { return vault_; }
    const WorkspaceInfo& workspace() const { return workspace_; }
    StartupState startup_state() const { return startup_.state(); }
    int official_request_id() const { return live_.official_request_id(); }
    DialogProvider& dialogs() { return *dialogs_; }
    UiImageCache ui_images;
    bool auto_maximize_window = false;

    // ---- the open secondary windows, at most one of each; null while closed
    HelpWindow* help_window() const;
    NumberCheckWindow* check_window() const;
    VaultWindow* vault_window() const;
    AccessWindow* access_window() const;
    AccountWindow* account_window() const;
    DrawHistoryWindow* history_window() const;
    BacktestWindow* backtest_window() const;
    SplashScreen* startup_splash() const;
    TrayIcon* tray_icon() const;

    // ---- backup, restore, export and the update check
    MaintenanceController& maintenance() { return *maintenance_; }

    // ---- window
    void apply_window_icon();
    // Another start on this workspace asked for the window: the one the user can use now
    // (the access gate, the splash or the main window) comes to the front.
    void raise_existing_window();
    // The user has been let in: today straight into the startup sequence.
    void begin_session();

    // ---- sidebar
    std::string selected_game() const;
    void on_game_change(const QString& value);
    void set_status(const std::string& text);

    // ---- dashboard
    // Redraws the snapshot panel and the brand title from the live data.
    void render_snapshot();
    void show_empty_state();
    void open_external_link(const std::string& address);

    // ---- runs, insights and charts
    // Throws when a step fails part-way; what was shown by then stays. The run's log
    // entry is written on a worker; `logged` hears how that went (nothing failed for a
    // run that stopped before it had lines to log).
    void run(std::function<void(const std::optional<std::string>& log_failure)> logged = {});
    // The "Generate Picks" button: a run whose failures are not shown.
    void generate_picks();
    // Shows a run or check as its sections and cards, in order; the result cards
    // become `last_results`.
    void render_report(const RunReport& report);
    void install_analytics_context(AnalyticsContext context);
    void set_analytics_snapshot(const std::string& text);
    void export_run_csv();

    // ---- vault card
    void refresh_vault_ui(const std::string& game_name = {},
                          const std::vector<TrackedResult>& recent_updates = {});
    // What a record's tracking (made on a worker) did: the vault card and window of the
    // selected game follow it, and its wins are announced.
    void show_vault_tracking(const std::string& game_name, const TrackedFetch& tracked);

    // ---- secondary windows and their actions
    void refresh_access_ui();
    void show_access_gate();
    void on_account_authenticated(const std::optional<AccountView>& account);
    void close_secondary_windows();
    void open_account_access();
    void prompt_add_member_account();
    void remove_account(const std::string& account_id);
    void sign_out_current_account();
    // The gate was closed: the application ends.
    void close_application();
    void open_vault();
    void save_current_run_to_vault(QWidget* from_window = nullptr);
    void delete_vault_line(const std::string& saved_line_id);
    void open_number_check();
    // Checks on a worker (its log entry may wait for another process), then shows it.
    void run_number_check(const std::string& game_name, const std::string& main_text,
                          const std::string& powerball_text);
    std::vector<HelpSection> build_help_text();
    void open_help();
    void set_update_summary(const std::string& text);

    // ---- draw history
    // Opens the "Draw History" window on the selected game, or brings it up redrawn.
    void open_draw_history();
    // "Backtest": one window, filled from the sidebar's game and run choices.
    void open_backtest();
    void import_history();
    // Starts the backfill of the selected game; a second click while one runs only
    // brings its progress up.
    void fill_missing_draws();
    // The game's workbook has new draws: the history window and, when they show that
    // game, the charts are drawn from it again; the next run reads it anyway.
    void reload_history(const std::string& game_name);

    // ---- live official data
    void refresh_official_data(bool force = false);
    void apply_official_data(const OfficialGameData& data);
    void start_background_official_prefetch();

    // ---- watching the draws
    // Fetches every game whose results are due and missing (the draw clock), tells a
    // day's fruitless tries once, and sets the timer for the next look.
    void check_due_draws();
    // "Check now" of the tray: every game fetched at once.
    void check_all_games_now();
    // When the draw timer looks next.
    TimePoint next_draw_look() const { return next_draw_look_; }
    // A check of the vault found these wins: the banner, the status bar and, for each
    // win not told before (`untold`, by this window or the watcher), a desktop notification.
    void announce_wins(const std::vector<WinNotice>& wins, const std::vector<WinNotice>& untold);
    bool keep_checking_in_tray() const { return settings_.keep_checking_in_tray; }
    void set_keep_checking_in_tray(bool keep);
    // Wires the tray's menu to the window and shows the icon; done at construction where
    // the desktop has a tray.
    void attach_tray(TrayIcon* tray);

    // ---- startup sequence
    void start_authenticated_experience();
    void show_startup_splash();
    void mark_startup_splash_complete();
    void mark_startup_official_data_ready(const std::string& game_name);
    void start_startup_auto_run();
    void complete_startup_auto_run();
    // The opening run could not be made or logged: the dashboard opens empty, saying why.
    void skip_startup_run(const std::string& reason);
    void end_startup_auto_run();
    void maybe_finish_startup();
    void finish_startup();

signals:
    // Closing the access gate asked the application to end.
    void application_close_requested();
    // A foreground fetch or a prefetch record reached the window (cached).
    void official_data_stored(const QString& game_name);
    // The startup sequence ended: the splash is gone and the window shown.
    void startup_finished();

private slots:
    // A fetch worker left a record in the mailbox.
    void deliver_official_mail();

protected:
    // While a file job runs the window stays: it closes once the job has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    void build_panels();
    void build_status_bar();
    void connect_panels();
    void install_shortcuts();

    // The fetch the window uses unless it is given one: fetch, catch the workbook up to the
    // latest result and append it, telling the status line how the catch-up goes.
    OfficialFetch catching_up_fetch();
    void fetch_official_data_worker(const std::string& game_name, int request_id);
    void complete_official_fetch(const std::string& game_name, int request_id, const TrackedFetch& tracked);
    void prefetch_official_data_worker(const std::vector<std::string>& games);
    void store_prefetched_official_data(const std::string& game_name, const TrackedFetch& tracked);
    // The documents a fetch's worker tracks into, named on the window's thread.
    TrackingFiles tracking_files() const;
    // Caches the answer, or keeps the game's last good record when the answer failed;
    // gives what the cache now holds.
    const OfficialGameData& store_in_cache(const std::string& game_name, const OfficialGameData& data);
    void background_official_fetch(const std::string& game_name);
    std::optional<std::int64_t> newest_draw_day(const std::string& game_name) const;
    void schedule_draw_check();
    void install_tray();
    // The tray setting as the workspace holds it, at start and after a restore.
    void load_tray_setting();
    void report_fetch_end(const std::string& game_name);
    void show_number_check(const std::string& game_name, const NumberCheck& check);
    // After a restore: the window follows the restored documents, back to the gate when
    // nobody is signed in any more.
    void finish_restore(const RestoreSummary& summary);
    void show_results_game();
    // Waits that the user can feel: the busy cursor and a busy bar in the status bar.
    void begin_wait(const QString& text);
    void end_wait();
    // Hands a call to the window's thread; dropped once the window has closed.
    PostToGui post_to_window() const;
    void connect_maintenance();
    // Asks (No by default) before removing; the removal runs on a worker, as it may wait
    // for another process's lock, and `after` runs once something was removed. A failure
    // shows over the window `owner` names at that moment.
    void confirm_removal_on_worker(const QString& question, const std::function<QWidget*()>& owner,
                                   std::function<bool()> remove, std::function<void()> after);

    // The window's own thread never waits long for another process's lock. Every write
    // the user starts waits on a worker (writes_); what still locks here are the vault's
    // reads (its reader takes the vault's lock) for the card, the vault window and Help,
    // and the history import, which gives up soon with a message rather than freeze.
    ScopedLockWaitLimit gui_lock_waits_{GUI_LOCK_WAIT_LIMIT};
    std::shared_ptr<DialogProvider> dialogs_;
    OfficialFetch fetch_official_data_;
    std::shared_ptr<OfficialMailbox> mailbox_;
    // The user's writes, one after another off the window's thread.
    WriteQueue writes_;
    WorkspaceInfo workspace_;
    RunSession run_;
    LiveDataSession live_;
    AccessSession access_;
    VaultSession vault_;
    StartupSequence startup_;
    QPointer<QProgressDialog> backfill_progress_;
    Sidebar* sidebar_ = nullptr;
    ResultsArea* results_ = nullptr;
    SnapshotPanel* snapshot_panel_ = nullptr;
    WinBanner* win_banner_ = nullptr;
    DesktopNotifier* notifier_ = nullptr;
    // Each new schedule replaces the last: only the latest timer still looks.
    std::uint64_t draw_check_generation_ = 0;
    DrawWatchSession draw_watch_;
    DesktopSettings settings_;
    TimePoint next_draw_look_{};
    // Quit was chosen in the tray: closing the window ends the app whatever the setting.
    bool quitting_ = false;
    QLabel* status_label_ = nullptr;
    QProgressBar* wait_bar_ = nullptr;
    MaintenanceController* maintenance_ = nullptr;
    QPointer<HelpWindow> help_window_;
    QPointer<NumberCheckWindow> check_window_;
    QPointer<VaultWindow> vault_window_;
    QPointer<AccessWindow> access_window_;
    QPointer<AccountWindow> account_window_;
    QPointer<DrawHistoryWindow> history_window_;
    QPointer<BacktestWindow> backtest_window_;
    QPointer<SplashScreen> startup_splash_;
    QPointer<TrayIcon> tray_icon_;
};

}  // namespace bv::shell
