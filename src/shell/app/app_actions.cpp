// The actions of the secondary windows: access, vault, number check and help, and how the
// window follows a restore and the update line.
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>

#include "common/clock.h"
#include "common/errors.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "history/game_history.h"
#include "maintenance/release_info.h"
#include "shell/app/app.h"
#include "shell/app/maintenance_controller.h"
#include "shell/app/tray_icon.h"
#include "shell/panels/access_card.h"
#include "shell/panels/results_area.h"
#include "shell/panels/sidebar.h"
#include "shell/state/official_mailbox.h"
#include "shell/support/action_errors.h"
#include "shell/support/window_support.h"
#include "shell/support/worker.h"
#include "shell/windows/access_window.h"
#include "shell/windows/account_window.h"
#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "shell/windows/help_window.h"
#include "shell/windows/number_check_window.h"
#include "shell/windows/vault_window.h"
#include "vault/schedule_days.h"
#include "workflows/number_check.h"
#include "workflows/vault_tracking.h"

namespace bv::shell {
namespace {

constexpr const char* RESTORE_SIGNED_OUT_NOTE =
    "This backup does not keep you signed in, so Ballvane will return to the access screen.";

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// "{game} {dd} {Mon} {HH:MM}", with English month names whatever the locale.
std::string proposed_vault_name(const std::string& game) {
    const LocalDateTime local = to_local(bv::now());
    char text[32];
    std::snprintf(text, sizeof text, " %02d %s %02d:%02d", local.day, month_abbreviation(local.month),
                  local.hour, local.minute);
    return game + text;
}

}  // namespace

// ---- access

void App::refresh_access_ui() {
    const AccessSnapshot snapshot = access_.refresh();
    sidebar_->access_card().set_access(access_.current_access_summary, access_.signed_in());
    if (account_window_)
        account_window_->set_snapshot(snapshot);
}

void App::begin_session() {
    access_.current_account = get_current_account(access_.access_file);
    refresh_access_ui();
    if (access_.signed_in()) {
        start_authenticated_experience();
    } else {
        show_access_gate();
    }
}

void App::show_access_gate() {
    refresh_access_ui();
    if (access_window_) {
        access_window_->bring_to_front();
        return;
    }
    const bool has_accounts = !list_accounts(access_.access_file).empty();
    access_window_ = new AccessWindow(this, ui_images, dialogs(), writes_, access_.access_file, has_accounts);
    connect(access_window_, &AccessWindow::authenticated, this,
            [this](const AccountView& account) { on_account_authenticated(account); });
    connect(access_window_, &AccessWindow::close_app_requested, this, &App::close_application);
}

void App::on_account_authenticated(const std::optional<AccountView>& account) {
    access_.current_account = account;
    refresh_access_ui();
    access_window_ = nullptr;
    start_authenticated_experience();
}

void App::close_secondary_windows() {
    // close() deletes each window later (WA_DeleteOnClose): the caller may be running
    // inside one of them, such as the account window's "Sign Out".
    const std::array<QWidget*, 6> windows = {help_window_,    check_window_,   vault_window_,
                                             account_window_, history_window_, backtest_window_};
    for (QWidget* window : windows) {
        if (window)
            window->close();
    }
    help_window_ = nullptr;
    check_window_ = nullptr;
    vault_window_ = nullptr;
    account_window_ = nullptr;
    history_window_ = nullptr;
    backtest_window_ = nullptr;
}

void App::close_application() {
    if (maintenance_->file_job_running()) {
        maintenance_->after_file_job([this] { close_application(); });
        return;
    }
    close_secondary_windows();
    emit application_close_requested();
    close();
    QCoreApplication::exit(0);
}

void App::open_account_access() {
    if (!access_.signed_in()) {
        show_access_gate();
        return;
    }
    const AccessSnapshot snapshot = get_access_snapshot(access_.access_file);
    refresh_access_ui();
    if (account_window_) {
        account_window_->set_snapshot(snapshot);
        account_window_->bring_to_front();
        return;
    }
    account_window_ = new AccountWindow(this, ui_images);
    connect(account_window_, &AccountWindow::add_member_requested, this, &App::prompt_add_member_account);
    connect(account_window_, &AccountWindow::remove_account_requested, this, &App::remove_account);
    connect(account_window_, &AccountWindow::sign_out_requested, this, &App::sign_out_current_account);
    connect(account_window_, &AccountWindow::refresh_requested, this, &App::refresh_access_ui);
    account_window_->set_snapshot(snapshot);
}

void App::prompt_add_member_account() {
    QWidget* owner = dialog_owner(account_window_, this);
    const QString title = app_title();
    if (!access_.signed_in_as_owner()) {
        dialogs().show_info(owner, title, "Only an owner account can add members.");
        return;
    }
    const auto name = dialogs().ask_text(owner, title, "Member display name:", {});
    if (!name)
        return;
    const auto email = dialogs().ask_text(owner, title, "Member email:", {});
    if (!email)
        return;
    const auto password = dialogs().ask_password(owner, title, "Temporary password for this member:");
    if (!password)
        return;
    const bool owner_access =
        dialogs().ask_yes_no_default_no(owner, title, "Should this new account also have owner access?");
    // Hashing the password and waiting for another process's lock on the store both take
    // their time on a worker.
    auto failure = std::make_shared<std::optional<std::string>>();
    writes_.run(
        [failure, name = name->toStdString(), email = email->toStdString(),
         password = password->toStdString(), file = access_.access_file,
         role = owner_access ? "owner" : "member"] {
            *failure =
                capture_failure([&] { create_account(name, email, password, file, role, "Desktop Pro"); });
        },
        [this, failure] {
            QWidget* owner = dialog_owner(account_window_, this);
            if (!report_failure(dialogs(), owner, app_title(), *failure))
                return;
            refresh_access_ui();
            dialogs().show_info(owner, app_title(), "The new account was added successfully.");
        });
}

void App::remove_account(const std::string& account_id) {
    if (account_id.empty())
        return;
    confirm_removal_on_worker(
        "Remove this desktop account from Ballvane?", [this] { return dialog_owner(account_window_, this); },
        [account_id, file = access_.access_file] { return delete_account(account_id, file); },
        [this] { refresh_access_ui(); });
}

void App::confirm_removal_on_worker(const QString& question, const std::function<QWidget*()>& owner,
                                    std::function<bool()> remove, std::function<void()> after) {
    if (!dialogs().ask_yes_no_default_no(owner(), app_title(), question))
        return;
    auto removed = std::make_shared<bool>(false);
    auto failure = std::make_shared<std::optional<std::string>>();
    writes_.run([removed, failure,
                 remove = std::move(remove)] { *failure = capture_failure([&] { *removed = remove(); }); },
                [this, removed, failure, owner, after = std::move(after)] {
                    if (report_failure(dialogs(), owner(), app_title(), *failure) && *removed)
                        after();
                });
}

void App::sign_out_current_account() {
    if (!access_.signed_in()) {
        show_access_gate();
        return;
    }
    if (!dialogs().ask_yes_no(dialog_owner(account_window_, this), app_title(),
                              "Sign out of Ballvane on this desktop now?"))
        return;
    // The account window stays while the sign-out waits its turn; a second click there
    // would sign out twice.
    if (account_window_)
        account_window_->setEnabled(false);
    auto failure = std::make_shared<std::optional<std::string>>();
    writes_.run(
        [failure, file = access_.access_file] { *failure = capture_failure([&] { sign_out(file); }); },
        [this, failure] {
            if (account_window_)
                account_window_->setEnabled(true);
            if (!report_failure(dialogs(), dialog_owner(account_window_, this), app_title(), *failure))
                return;
            access_.current_account.reset();
            close_secondary_windows();
            hide();
            refresh_access_ui();
            show_access_gate();
        });
}

// ---- vault

void App::open_vault() {
    const std::string game = selected_game();
    const VaultSnapshot snapshot = vault_.read_snapshot(game);
    const std::string summary = vault_card_text(snapshot);
    if (vault_window_) {
        vault_window_->set_vault_data(game, snapshot, summary);
        vault_window_->bring_to_front();
        return;
    }
    vault_window_ = new VaultWindow(this, ui_images, game);
    connect(vault_window_, &VaultWindow::save_run_requested, this,
            [this] { save_current_run_to_vault(vault_window_); });
    connect(vault_window_, &VaultWindow::delete_line_requested, this, &App::delete_vault_line);
    connect(vault_window_, &VaultWindow::refresh_requested, this, &App::open_vault);
    vault_window_->set_vault_data(game, snapshot, summary);
}

void App::save_current_run_to_vault(QWidget* from_window) {
    // The prompt and its answer sit over the window the save came from: over the main
    // window they would raise it above the vault.
    QWidget* owner = dialog_owner(from_window, this);
    if (run_.last_results.empty()) {
        dialogs().show_info(owner, app_title(), "Generate or check some numbers before saving to the vault.");
        return;
    }
    // The lines belong to the game they were made for, whatever the menu shows now.
    const std::string game = run_.run_game.empty() ? selected_game() : run_.run_game;
    const auto name = dialogs().ask_text(
        owner, app_title(), "Optional vault name for this saved set:", q(proposed_vault_name(game)));
    if (!name)
        return;
    std::string schedule =
        live_.snapshot.current_snapshot_game == game ? live_.snapshot.current_draw_schedule : std::string();
    if (schedule.empty())
        schedule = live_.cached_draw_schedule(game);
    // The save may wait for another process's lock on the vault, so it runs on a worker
    // with its own copy of the lines.
    auto saved = std::make_shared<std::size_t>(0);
    auto failure = std::make_shared<std::optional<std::string>>();
    writes_.run(
        [saved, failure, game, results = run_.last_results, file = vault_.vault_file,
         batch = name->trimmed().toStdString(), schedule] {
            *failure = capture_failure([&] {
                *saved =
                    add_saved_lines(game, results, file, batch, schedule, extract_schedule_days(schedule))
                        .size();
            });
        },
        [this, game, saved, failure, owner = QPointer<QWidget>(owner)] {
            QWidget* parent = owner ? owner.data() : this;
            if (!report_failure(dialogs(), parent, app_title(), *failure))
                return;
            // The card and an open vault window follow the game menu; another game's save
            // shows there when that game is chosen.
            if (game == selected_game())
                refresh_vault_ui(game);
            dialogs().show_info(
                parent, app_title(),
                QString(*saved == 1 ? "Saved %1 line to My Line Vault." : "Saved %1 lines to My Line Vault.")
                    .arg(*saved));
        });
}

void App::delete_vault_line(const std::string& saved_line_id) {
    confirm_removal_on_worker(
        "Remove this saved line and its tracked history?",
        [this] { return dialog_owner(vault_window_, this); },
        [saved_line_id, file = vault_.vault_file] { return delete_saved_line(saved_line_id, file); },
        [this] { refresh_vault_ui(); });
}

// ---- number check

void App::open_number_check() {
    if (check_window_)
        check_window_->close();
    check_window_ = nullptr;
    const std::string game = selected_game();
    check_window_ = new NumberCheckWindow(this, ui_images, game, game_rules(game));
    connect(check_window_, &NumberCheckWindow::check_requested, this,
            [this, game](const std::string& main_text, const std::string& powerball) {
                run_number_check(game, main_text, powerball);
            });
}

void App::run_number_check(const std::string& game_name, const std::string& main_text,
                           const std::string& powerball_text) {
    NumberEntry entry;
    if (!run_reporting_failure(dialogs(), dialog_owner(check_window_, this), app_title(),
                               [&] { entry = validate_number_entry(game_name, main_text, powerball_text); }))
        return;
    // The check's log entry may wait for another process's lock; its window stays, not
    // to be sent twice, until the check is shown.
    if (check_window_)
        check_window_->hold_while_checking();
    // The cached record's latest result names the division's rules and its prize.
    CheckDraw against;
    if (const OfficialGameData* record = live_.cached_record(game_name)) {
        if (record->latest_result)
            against.latest_result = *record->latest_result;
    }
    auto check = std::make_shared<NumberCheck>();
    writes_.run([check, workspace = current_workspace(), game_name, entry,
                 latest = live_.cached_latest_numbers(game_name),
                 against] { *check = perform_number_check(workspace, game_name, entry, latest, against); },
                [this, check, game_name] { show_number_check(game_name, *check); });
}

void App::show_number_check(const std::string& game_name, const NumberCheck& check) {
    if (check_window_)
        check_window_->close();
    check_window_ = nullptr;
    results_->clear();
    run_.clear_results();
    run_.run_game = game_name;
    render_report(check.report);
    show_results_game();
    install_analytics_context(check.report.analytics_context.value_or(empty_analytics_context()));
    set_analytics_snapshot(check.report.analytics_snapshot);
    set_status(check.report.status);
    // A check that could not finish (an unwritable run log, say) must not pass for one that did.
    if (check.failure)
        dialogs().show_error(this, app_title(), q(*check.failure));
    if (!live_.live_game_cache.count(game_name))
        refresh_official_data(false);
}

// ---- help

std::vector<HelpSection> App::build_help_text() {
    HelpInputs in;
    in.game_name = selected_game();
    in.rules = game_rules(in.game_name);
    in.data_file_name = game_data_file(in.game_name);
    in.draw_schedule = live_.cached_draw_schedule(in.game_name);
    in.winning_summary = live_.cached_winning_summary(in.game_name);
    const RuntimeHistory history =
        load_runtime_history(current_workspace(), in.game_name, live_.cached_latest_numbers(in.game_name));
    in.latest_numbers = history.latest_numbers;
    in.latest_merged = history.merged;
    std::tie(in.hot, in.cold) = get_hot_cold(history.history_numbers, 5);
    in.overdue = get_overdue_numbers(history.draws, in.rules.range);
    in.site_time = live_.snapshot.current_site_time;
    in.official_snapshot = live_.current_official_snapshot;
    in.analytics_snapshot = run_.current_analytics_snapshot;
    in.vault = vault_.read_snapshot(in.game_name);
    in.access = get_access_snapshot(access_.access_file);
    in.app_version = workspace_.app_version;
    in.platform_label = workspace_.platform_label;
    in.business_name = get_business_name();
    in.update_summary = workspace_.current_update_summary;
    in.runtime_root = workspace_.runtime_root;
    return bv::shell::build_help_text(in);
}

void App::open_help() {
    const auto sections = build_help_text();
    if (help_window_) {
        help_window_->set_help_sections(sections);
        help_window_->bring_to_front();
        return;
    }
    help_window_ = new HelpWindow(this, ui_images, sections);
}

// ---- backup and restore

// Quitting in the middle of a restore would leave its swap to the next start; in the
// middle of a backup or export, a half-written file. The window goes once the job ends.
void App::closeEvent(QCloseEvent* event) {
    if (maintenance_->file_job_running()) {
        maintenance_->after_file_job([this] { close(); });
        event->ignore();
        return;
    }
    // The draws are still watched from the tray; Quit there ends the app.
    if (keep_checking_in_tray() && tray_icon_ && !quitting_) {
        hide();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void App::finish_restore(const RestoreSummary& summary) {
    access_.current_account = get_current_account(access_.access_file);
    load_tray_setting();
    refresh_access_ui();
    refresh_vault_ui(selected_game());
    if (run_.last_results.empty())
        show_empty_state();
    render_snapshot();
    const std::string message = restore_complete_message(summary);
    if (access_.signed_in()) {
        dialogs().show_info(this, app_title(), q(message));
        return;
    }
    dialogs().show_info(this, app_title(), q(message + "\n\n" + RESTORE_SIGNED_OUT_NOTE));
    close_secondary_windows();
    hide();
    show_access_gate();
}

// ---- updates

void App::set_update_summary(const std::string& text) {
    workspace_.current_update_summary = text;
    sidebar_->set_update_summary(text);
}

}  // namespace bv::shell
