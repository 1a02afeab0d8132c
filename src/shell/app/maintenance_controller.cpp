#include "shell/app/maintenance_controller.h"

#include <filesystem>
#include <utility>

#include <QWidget>

#include "common/errors.h"
#include "common/workspace.h"
#include "maintenance/release_info.h"
#include "shell/state/workspace_info.h"
#include "shell/support/action_errors.h"
#include "shell/support/dialog_provider.h"
#include "shell/support/window_support.h"

namespace bv::shell {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

FileDialogRequest zip_request(const QString& title, const std::filesystem::path& start) {
    FileDialogRequest request;
    request.title = title;
    request.start_folder = q(start.string());
    request.default_suffix = "zip";
    request.filters = {"Zip Files (*.zip)"};
    return request;
}

}  // namespace

MaintenanceController::MaintenanceController(QWidget* window, DialogProvider& dialogs,
                                             WorkspaceInfo& workspace, WorkspaceBackup create_backup,
                                             PostToGui post)
    : QObject(window),
      window_(window),
      dialogs_(dialogs),
      workspace_(workspace),
      create_backup_(std::move(create_backup)),
      post_(std::move(post)) {}

// The work of each runs on a worker so the window keeps painting and answering; what the
// user sees comes in the order it would have on the spot: the wait, then its end, then
// the box.
bool MaintenanceController::run_file_job(const QString& wait_text, std::function<void()> work,
                                         std::function<void()> finish) {
    if (file_job_running_)
        return false;
    file_job_running_ = true;
    emit wait_started(wait_text);
    run_on_worker(post_, std::move(work), [this, finish = std::move(finish)] {
        file_job_running_ = false;
        emit wait_ended();
        finish();
        if (after_file_job_)
            std::exchange(after_file_job_, {})();
    });
    return true;
}

void MaintenanceController::backup_workspace() {
    if (file_job_running_)
        return;
    FileDialogRequest request = zip_request("Backup Workspace", workspace_.runtime_root);
    request.proposed_name = q(default_backup_filename(workspace_.app_version));
    const auto chosen = dialogs_.ask_save_file(window_, request);
    if (!chosen)
        return;
    auto summary = std::make_shared<BackupSummary>();
    auto failure = std::make_shared<std::optional<std::string>>();
    run_file_job(
        "Backing up the workspace...",
        [summary, failure, backup = create_backup_,
         destination = std::filesystem::path(chosen->toStdString()), root = workspace_.runtime_root,
         version = workspace_.app_version] {
            *failure =
                capture_failure([&] { *summary = backup(destination, root, version); }, BACKUP_FAILED_PREFIX);
        },
        [this, summary, failure] {
            if (report_failure(dialogs_, window_, app_title(), *failure))
                dialogs_.show_info(window_, app_title(), q(backup_created_message(*summary)));
        });
}

void MaintenanceController::restore_workspace() {
    if (file_job_running_)
        return;
    const auto chosen =
        dialogs_.ask_open_file(window_, zip_request("Restore Backup", workspace_.runtime_root));
    if (!chosen)
        return;
    const std::filesystem::path archive = chosen->toStdString();
    BackupInspection inspection;
    if (!run_reporting_failure(dialogs_, window_, app_title(),
                               [&] { inspection = inspect_workspace_backup(archive); }))
        return;
    if (!dialogs_.ask_yes_no(window_, app_title(), q(restore_question(inspection))))
        return;
    auto summary = std::make_shared<RestoreSummary>();
    auto failure = std::make_shared<std::optional<std::string>>();
    // A refused archive says why in its own words; any other failure is the safety backup's.
    run_file_job(
        "Restoring the workspace...",
        [summary, failure, archive, root = workspace_.runtime_root, version = workspace_.app_version] {
            *failure = capture_failure<BackupError>(
                [&] { *summary = restore_workspace_backup(archive, root, version); }, BACKUP_FAILED_PREFIX);
        },
        [this, summary, failure] {
            if (report_failure(dialogs_, window_, app_title(), *failure))
                emit restored(*summary);
        });
}

void MaintenanceController::check_for_updates() {
    if (update_check_running_)
        return;
    update_check_running_ = true;
    // Said in the status bar too: the sidebar's update line may sit below its fold.
    emit wait_started("Checking for updates...");
    emit update_summary_changed("Checking for updates...");
    auto result = std::make_shared<std::optional<UpdateCheckResult>>();
    auto failure = std::make_shared<std::string>();
    run_on_worker(
        post_,
        [result, failure, version = workspace_.app_version, platform = workspace_.platform_key,
         sources = default_feed_sources(current_workspace())] {
            try {
                *result =
                    bv::check_for_updates(version, sources, platform, DEFAULT_CHANNEL, default_http_client());
            } catch (const UpdateError& error) {
                *failure = update_error_text(error);
            } catch (const std::exception& error) {
                *failure = error.what();
            }
        },
        [this, result, failure] { finish_update_check(*result, *failure); });
}

void MaintenanceController::finish_update_check(const std::optional<UpdateCheckResult>& result,
                                                const std::string& failure) {
    update_check_running_ = false;
    emit wait_ended();
    if (!result) {
        emit update_summary_changed(UPDATE_CHECK_FAILED_SUMMARY);
        dialogs_.show_error(window_, app_title(), q(failure));
        return;
    }
    emit update_summary_changed(update_summary_text(*result));
    dialogs_.show_info(window_, app_title(), q(update_message_text(*result, workspace_.app_version)));
}

}  // namespace bv::shell
