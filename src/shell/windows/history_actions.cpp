#include "shell/windows/history_actions.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include "history/history_import.h"
#include "shell/support/dialog_provider.h"
#include "shell/support/window_support.h"
#include "workflows/backfill.h"

namespace bv::shell {

namespace {

// Long lists of issues are cut; the summary line still counts them all.
constexpr std::size_t ISSUES_SHOWN = 12;

QString issues_text(const char* kind, const std::vector<ImportIssue>& issues) {
    QString text;
    for (std::size_t i = 0; i < issues.size() && i < ISSUES_SHOWN; ++i) {
        text += QString("\n%1, line %2: %3")
                    .arg(kind)
                    .arg(issues[i].line)
                    .arg(QString::fromStdString(issues[i].reason));
    }
    if (issues.size() > ISSUES_SHOWN)
        text += QString("\n... and %1 more").arg(issues.size() - ISSUES_SHOWN);
    return text;
}

// Gone before the box of the result: a later deletion would wait for the box to close,
// and the dialog's own timer would show it again once its minimum duration passed.
void close_progress(QProgressDialog* progress) {
    progress->reset();
    progress->hide();
    progress->deleteLater();
}

QProgressDialog* make_progress(QWidget* parent, const QString& label) {
    auto* progress = new QProgressDialog(label, "Cancel", 0, 100, parent);
    progress->setWindowTitle(app_title());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    return progress;
}

}  // namespace

QString import_history_action(QWidget* parent, DialogProvider& dialogs, const std::string& game_name) {
    FileDialogRequest request;
    request.title = "Import History";
    request.start_folder = QDir::homePath();
    request.filters = {"Draw files (*.csv *.xlsx)", "CSV Files (*.csv)", "Workbooks (*.xlsx)",
                       "All Files (*)"};
    auto file = dialogs.ask_open_file(parent, request);
    if (!file)
        return {};

    QProgressDialog* progress = make_progress(parent, "Importing draws...");
    auto on_progress = [progress](std::size_t done, std::size_t total) {
        progress->setMaximum(static_cast<int>(std::max<std::size_t>(total, 1)));
        progress->setValue(static_cast<int>(done));
        QCoreApplication::processEvents();
        return !progress->wasCanceled();
    };
    QString status;
    try {
        const ImportSummary summary =
            import_history_file(current_workspace(), game_name, file->toStdString(), on_progress);
        status = QString::fromStdString(game_name + ": " + describe_import_summary(summary));
        close_progress(progress);
        if (!summary.cancelled) {
            dialogs.show_info(parent, app_title(),
                              status + issues_text("Conflict", summary.conflicts) +
                                  issues_text("Rejected", summary.rejected));
        }
    } catch (const std::exception& error) {
        close_progress(progress);
        status = QString("Import failed; the workbook was not changed: %1").arg(error.what());
        dialogs.show_error(parent, app_title(), status);
    }
    return status;
}

namespace {

// What the GUI side of a backfill keeps; the worker holds it only to read `cancelled`
// and to hand it back with its posts.
struct BackfillTask {
    std::string game;
    QPointer<QWidget> parent;
    QPointer<QProgressDialog> progress;
    DialogProvider* dialogs = nullptr;
    BackfillDone on_done;
    std::atomic<bool> cancelled{false};
};

void show_backfill_progress(const BackfillTask& task, const BackfillProgress& state) {
    if (!task.progress || task.cancelled)
        return;
    task.progress->setMaximum(static_cast<int>(std::max<std::size_t>(state.batches, 1)));
    task.progress->setValue(static_cast<int>(state.batch));
    task.progress->setLabelText(
        QString("Batch %1 of %2: %3 draws added").arg(state.batch).arg(state.batches).arg(state.added));
}

// The batch in flight still ends and is saved: the dialog says so until it has.
void show_cancelling(BackfillTask& task) {
    task.cancelled = true;
    if (!task.progress)
        return;
    task.progress->setLabelText("Cancelling...");
    for (auto* button : task.progress->findChildren<QPushButton*>())
        button->setEnabled(false);
    task.progress->show();
}

void finish_backfill(BackfillTask& task, const std::optional<BackfillSummary>& summary,
                     const QString& error) {
    if (task.progress)
        close_progress(task.progress);
    QString status;
    bool added = false;
    QWidget* owner = task.parent;
    if (summary) {
        status = QString::fromStdString(describe_backfill(*summary));
        added = summary->added > 0;
        if (summary->failure)
            task.dialogs->show_error(owner, app_title(), status);
        else
            task.dialogs->show_info(owner, app_title(), status);
    } else {
        status = error;
        task.dialogs->show_error(owner, app_title(), status);
    }
    if (task.on_done)
        task.on_done(status, added);
}

}  // namespace

QProgressDialog* start_fill_missing_draws(QWidget* parent, DialogProvider& dialogs,
                                          const std::string& game_name, PostToGui post,
                                          BackfillDone on_done) {
    auto task = std::make_shared<BackfillTask>();
    task->game = game_name;
    task->parent = parent;
    task->dialogs = &dialogs;
    task->on_done = std::move(on_done);
    QProgressDialog* progress = make_progress(parent, "Asking the results service for missing draws...");
    progress->setObjectName("fillMissingDrawsProgress");
    progress->setValue(0);
    task->progress = progress;
    QObject::connect(progress, &QProgressDialog::canceled, progress, [task] { show_cancelling(*task); });

    // The network and the workbook saves run here; the dialog and the boxes stay on the
    // GUI thread, reached only through `post`.
    run_on_worker(std::move(post), [task](const PostToGui& post) {
        BackfillRequest request;
        request.game = task->game;
        std::optional<BackfillSummary> summary;
        QString error;
        try {
            summary = run_backfill(current_workspace(), request, official_sources_from_environment(),
                                   default_http_client(), [&](const BackfillProgress& state) {
                                       post([task, state] { show_backfill_progress(*task, state); });
                                       return !task->cancelled;
                                   });
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        post([task, summary = std::move(summary), error] { finish_backfill(*task, summary, error); });
    });
    return progress;
}

}  // namespace bv::shell
