#include "shell/app/app.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

#include "common/workspace.h"
#include "engine/game_rules.h"
#include "history/game_history.h"
#include "maintenance/release_info.h"
#include "official/draw_clock.h"
#include "shell/app/maintenance_controller.h"
#include "shell/app/splash_screen.h"
#include "shell/app/tray_icon.h"
#include "shell/app/window_mode.h"
#include "shell/panels/access_card.h"
#include "shell/panels/results_area.h"
#include "shell/panels/sidebar.h"
#include "shell/panels/snapshot_panel.h"
#include "shell/panels/vault_card.h"
#include "shell/panels/win_banner.h"
#include "shell/state/official_mailbox.h"
#include "shell/support/dashboard_text.h"
#include "shell/support/keyboard_shortcuts.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/window_support.h"
#include "shell/windows/access_window.h"
#include "shell/windows/account_window.h"
#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "shell/windows/help_window.h"
#include "shell/windows/number_check_window.h"
#include "shell/windows/vault_window.h"
#include "workflows/fetch_official.h"

namespace bv::shell {

App::App(AppServices services)
    : dialogs_(services.dialogs ? std::move(services.dialogs) : std::make_shared<QtDialogProvider>()),
      fetch_official_data_(std::move(services.fetch_official_data)),
      mailbox_(std::make_shared<OfficialMailbox>(this)),
      writes_(post_to_window()),
      workspace_(WorkspaceInfo::read()),
      access_(bv::current_workspace().accounts()),
      vault_(bv::current_workspace().vault()) {
    if (!fetch_official_data_)
        fetch_official_data_ = catching_up_fetch();
    setObjectName("mainWindow");
    setWindowTitle(QString::fromStdString(bv::get_app_display_name()));
    resize(APP_WIDTH, APP_HEIGHT);
    setMinimumSize(APP_MIN_WIDTH, APP_MIN_HEIGHT);
    // On a small or scaled screen the window stays whole on it and its content scrolls.
    keep_on_screen(this);
    setStyleSheet(QString("QMainWindow#mainWindow { background: %1; }").arg(APP_BACKGROUND));
    auto_maximize_window = should_auto_maximize_main_window();
    if (!services.create_backup) {
        services.create_backup = [](const std::filesystem::path& destination,
                                    const std::filesystem::path& root, const std::string& version) {
            return create_workspace_backup(destination, root, version);
        };
    }
    maintenance_ = new MaintenanceController(this, *dialogs_, workspace_, std::move(services.create_backup),
                                             post_to_window());

    hide();
    apply_window_icon();
    build_panels();
    connect_panels();
    connect_maintenance();
    install_shortcuts();
    install_tray();

    refresh_access_ui();
    refresh_vault_ui();
    render_snapshot();
    show_empty_state();
    // A worker's long wait for another process's lock is told in the status bar.
    set_lock_wait_listener([this, mailbox = mailbox_](const std::string& notice) {
        mailbox->post([this, notice] { statusBar()->showMessage(QString::fromStdString(notice), 30000); });
    });
    if (services.begin_session)
        begin_session();
}

App::~App() {
    set_lock_wait_listener({});
    mailbox_->close();
}

void App::build_panels() {
    auto* central = new QWidget(this);
    central->setObjectName("centralArea");
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    setCentralWidget(make_body_scroll(this, central));
    sidebar_ = new Sidebar(central, ui_images, workspace_, access_.current_access_summary);
    row->addWidget(sidebar_);

    auto* dashboard = new QWidget(central);
    dashboard->setObjectName("dashboardArea");
    auto* dashboard_column = new QVBoxLayout(dashboard);
    dashboard_column->setContentsMargins(0, 0, 0, 0);
    dashboard_column->setSpacing(12);
    win_banner_ = new WinBanner(dashboard);
    dashboard_column->addWidget(win_banner_);
    auto* content = new QWidget(dashboard);
    content->setObjectName("contentArea");
    auto* content_row = new QHBoxLayout(content);
    content_row->setContentsMargins(0, 0, 0, 0);
    content_row->setSpacing(12);
    results_ = new ResultsArea(content, ui_images);
    content_row->addWidget(results_, 1);
    snapshot_panel_ = new SnapshotPanel(content, ui_images, run_.analytics_context, selected_game(),
                                        vault_.current_vault_summary, run_.current_analytics_snapshot);
    content_row->addWidget(snapshot_panel_);
    dashboard_column->addWidget(content, 1);
    row->addWidget(dashboard);
    build_status_bar();
}

// Messages of runs, checks and actions go where the eye is at every window size: the
// window's own status bar, not the foot of the scrolling sidebar.
void App::build_status_bar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName("statusBar");
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(
        themed("QStatusBar#statusBar { background: @PANEL_BACKGROUND; border-top: 1px solid @PANEL_BORDER; }"
               "QStatusBar#statusBar::item { border: none; }"));
    status_label_ = new QLabel(bar);
    status_label_->setObjectName("statusLabel");
    status_label_->setTextFormat(Qt::PlainText);
    status_label_->setWordWrap(true);
    status_label_->setFont(arial(12));
    status_label_->setStyleSheet(text_css(TEXT_PRIMARY) + " QLabel { padding: 2px 8px; }");
    bar->addWidget(status_label_, 1);
    wait_bar_ = new QProgressBar(bar);
    wait_bar_->setObjectName("waitProgressBar");
    wait_bar_->setRange(0, 0);
    wait_bar_->setTextVisible(false);
    wait_bar_->setFixedSize(160, 8);
    wait_bar_->setAccessibleName("Working");
    wait_bar_->hide();
    bar->addPermanentWidget(wait_bar_);
    setStatusBar(bar);
}

void App::connect_panels() {
    using Action = Sidebar::Action;
    connect(sidebar_, &Sidebar::game_changed, this, &App::on_game_change);
    connect(sidebar_, &Sidebar::action_requested, this, [this](Action action) {
        switch (action) {
            case Action::Generate:
                return generate_picks();
            case Action::CheckNumbers:
                return open_number_check();
            case Action::SaveRun:
                return save_current_run_to_vault();
            case Action::OpenVault:
                return open_vault();
            case Action::AccountAccess:
                return open_account_access();
            case Action::ExportCsv:
                return export_run_csv();
            case Action::CheckUpdates:
                return maintenance_->check_for_updates();
            case Action::Backup:
                return maintenance_->backup_workspace();
            case Action::Restore:
                return maintenance_->restore_workspace();
            case Action::DrawHistory:
                return open_draw_history();
            case Action::ImportHistory:
                return import_history();
            case Action::FillMissingDraws:
                return fill_missing_draws();
            case Action::Backtest:
                return open_backtest();
            case Action::Refresh:
                return refresh_official_data(true);
            case Action::Help:
                return open_help();
        }
    });
    connect(&sidebar_->access_card(), &AccessCard::open_clicked, this, &App::open_account_access);
    connect(&sidebar_->access_card(), &AccessCard::sign_out_clicked, this, &App::sign_out_current_account);
    connect(&snapshot_panel_->vault_card(), &VaultCard::open_vault_clicked, this, &App::open_vault);
    connect(&snapshot_panel_->vault_card(), &VaultCard::save_run_clicked, this,
            [this] { save_current_run_to_vault(); });
    connect(snapshot_panel_, &SnapshotPanel::retry_clicked, this, [this] { refresh_official_data(true); });
    connect(snapshot_panel_, &SnapshotPanel::link_clicked, this,
            [this](const QString& address) { open_external_link(address.toStdString()); });
}

void App::install_shortcuts() {
    using Command = KeyboardShortcut::Command;
    for (const KeyboardShortcut& shortcut : MAIN_WINDOW_SHORTCUTS) {
        auto* key = new QShortcut(QKeySequence(QString::fromLatin1(shortcut.keys)), this);
        connect(key, &QShortcut::activated, this, [this, command = shortcut.command] {
            switch (command) {
                case Command::Help:
                    return open_help();
                case Command::Refresh:
                    return refresh_official_data(true);
                case Command::Generate:
                    return generate_picks();
                case Command::Quit:
                    close();
                    return;
            }
        });
    }
}

void App::apply_window_icon() {
    set_window_icon(this);
}

std::string App::selected_game() const {
    return sidebar_ ? sidebar_->selected_game() : std::string(DEFAULT_GAME);
}

void App::raise_existing_window() {
    QWidget* target = this;
    if (access_window_) {
        target = access_window_;
    } else if (startup_splash_) {
        target = startup_splash_;
    } else if (!startup_.state().finished) {
        return;
    }
    if (target->isMinimized())
        target->showNormal();
    target->show();
    target->raise();
    target->activateWindow();
}

void App::set_status(const std::string& text) {
    // A passing notice must not hide the message of what the user just did.
    statusBar()->clearMessage();
    status_label_->setText(QString::fromStdString(text));
}

HelpWindow* App::help_window() const {
    return help_window_;
}
NumberCheckWindow* App::check_window() const {
    return check_window_;
}
VaultWindow* App::vault_window() const {
    return vault_window_;
}
AccessWindow* App::access_window() const {
    return access_window_;
}
AccountWindow* App::account_window() const {
    return account_window_;
}
DrawHistoryWindow* App::history_window() const {
    return history_window_;
}
BacktestWindow* App::backtest_window() const {
    return backtest_window_;
}
SplashScreen* App::startup_splash() const {
    return startup_splash_;
}
TrayIcon* App::tray_icon() const {
    return tray_icon_;
}

PostToGui App::post_to_window() const {
    return [mailbox = mailbox_](std::function<void()> call) { return mailbox->post(std::move(call)); };
}

void App::connect_maintenance() {
    connect(maintenance_, &MaintenanceController::wait_started, this, &App::begin_wait);
    connect(maintenance_, &MaintenanceController::wait_ended, this, &App::end_wait);
    connect(maintenance_, &MaintenanceController::restored, this, &App::finish_restore);
    connect(maintenance_, &MaintenanceController::update_summary_changed, this, &App::set_update_summary);
}

void App::begin_wait(const QString& text) {
    // The work runs on a worker and the window stays usable: busy, not blocked.
    begin_wait_cursor(WaitKind::Background);
    statusBar()->showMessage(text);
    wait_bar_->show();
}

void App::end_wait() {
    wait_bar_->hide();
    statusBar()->clearMessage();
    end_wait_cursor();
}

void App::on_game_change(const QString& value) {
    Q_UNUSED(value);
    show_results_game();
    refresh_vault_ui(selected_game());
    if (history_window_)
        history_window_->set_history(load_game_draw_records(current_workspace(), selected_game()));
    refresh_official_data(false);
}

void App::show_results_game() {
    results_->set_results_game(run_.last_results.empty() ? std::string() : run_.run_game, selected_game());
}

void App::render_snapshot() {
    const OfficialSnapshot& snapshot = live_.snapshot;
    const std::string game =
        snapshot.current_snapshot_game.empty() ? selected_game() : snapshot.current_snapshot_game;
    sidebar_->set_brand_title(
        build_brand_card_title(game, snapshot.current_draw_schedule, snapshot.current_site_time));
    snapshot_panel_->render_snapshot(snapshot, live_.fetch_state(game), selected_game(),
                                     run_.current_analytics_snapshot, run_.run_game);
    const bool known = game_draw_clock(game).has_value();
    snapshot_panel_->set_next_draw(known ? next_draw_text(game, now()) : std::string());
    snapshot_panel_->set_other_next_draws(known ? other_next_draws_text(game, now()) : std::string());
}

void App::show_empty_state() {
    results_->show_empty_state();
    set_analytics_snapshot(EMPTY_STATE_ANALYTICS_SNAPSHOT);
    install_analytics_context(empty_analytics_context());
}

void App::open_external_link(const std::string& address) {
    const QString title = windowTitle();
    if (address.empty()) {
        dialogs().show_info(this, title, "This official page is not available for the current game yet.");
        return;
    }
    const QString error = dialogs().open_url(QString::fromStdString(address));
    if (error.isEmpty())
        return;
    // Said where the eye is as well as in the box, which the user may close unread.
    statusBar()->showMessage(
        QString("Could not open %1 in a web browser.").arg(QString::fromStdString(address)), 30000);
    dialogs().show_error(this, title, "Could not open link:\n" + error);
}

}  // namespace bv::shell
