#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QObject>
#include <QString>

#include "maintenance/backup_manager.h"
#include "maintenance/update_manager.h"
#include "shell/app/app_services.h"
#include "shell/support/worker.h"

class QWidget;

namespace bv::shell {

class DialogProvider;
struct WorkspaceInfo;

// Backup, restore, the update check and the run export: the jobs that read or write whole
// files on a worker while the window stays usable. At most one file job runs at a time;
// what the user asks for meanwhile that would cut one short (closing, quitting) waits for
// its end. The window follows the outcomes through the signals.
class MaintenanceController : public QObject {
    Q_OBJECT
public:
    // `window` owns the boxes; `workspace` names the folder and version and keeps the
    // update line; `post` hands the workers' outcomes to the GUI thread.
    MaintenanceController(QWidget* window, DialogProvider& dialogs, WorkspaceInfo& workspace,
                          WorkspaceBackup create_backup, PostToGui post);

    void backup_workspace();
    void restore_workspace();
    // The feed may be a slow host: it is read on a worker, and the answer comes back in the
    // order the user would have seen it on the spot (the update line first, then the box).
    void check_for_updates();
    bool update_check_running() const { return update_check_running_; }

    // A backup, restore or export: `work` runs on a worker while the wait shows; the wait
    // ends before `finish` shows any box. False, with nothing run, while another file job
    // is on.
    bool run_file_job(const QString& wait_text, std::function<void()> work, std::function<void()> finish);
    bool file_job_running() const { return file_job_running_; }
    // While a file job runs: `call` runs once it has ended (the last call asked wins).
    void after_file_job(std::function<void()> call) { after_file_job_ = std::move(call); }

signals:
    void wait_started(const QString& text);
    void wait_ended();
    // The workspace's documents were replaced from a backup.
    void restored(const bv::RestoreSummary& summary);
    void update_summary_changed(const std::string& text);

private:
    void finish_update_check(const std::optional<UpdateCheckResult>& result, const std::string& failure);

    QWidget* window_;
    DialogProvider& dialogs_;
    WorkspaceInfo& workspace_;
    WorkspaceBackup create_backup_;
    PostToGui post_;
    bool update_check_running_ = false;
    bool file_job_running_ = false;
    std::function<void()> after_file_job_;
};

}  // namespace bv::shell
