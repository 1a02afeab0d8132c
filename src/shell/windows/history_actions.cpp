#include "shell/windows/history_actions.h"

#include <exception>

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>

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
        progress->deleteLater();
        if (!summary.cancelled) {
            dialogs.show_info(parent, app_title(),
                              status + issues_text("Conflict", summary.conflicts) +
                                  issues_text("Rejected", summary.rejected));
        }
    } catch (const std::exception& error) {
        progress->deleteLater();
        status = QString("Import failed; the workbook was not changed: %1").arg(error.what());
        dialogs.show_error(parent, app_title(), status);
    }
    return status;
}

QString fill_missing_draws_action(QWidget* parent, DialogProvider& dialogs, const std::string& game_name) {
    QProgressDialog* progress = make_progress(parent, "Asking the results service for missing draws...");
    auto on_progress = [progress](const BackfillProgress& state) {
        progress->setMaximum(static_cast<int>(std::max<std::size_t>(state.batches, 1)));
        progress->setValue(static_cast<int>(state.batch));
        progress->setLabelText(
            QString("Batch %1 of %2: %3 draws added").arg(state.batch).arg(state.batches).arg(state.added));
        QCoreApplication::processEvents();
        return !progress->wasCanceled();
    };
    QString status;
    try {
        BackfillRequest request;
        request.game = game_name;
        const BackfillSummary summary =
            run_backfill(current_workspace(), request, official_sources_from_environment(),
                         default_http_client(), on_progress);
        progress->deleteLater();
        status = QString::fromStdString(describe_backfill(summary));
        if (summary.failure)
            dialogs.show_error(parent, app_title(), status);
        else
            dialogs.show_info(parent, app_title(), status);
    } catch (const std::exception& error) {
        progress->deleteLater();
        status = QString::fromUtf8(error.what());
        dialogs.show_error(parent, app_title(), status);
    }
    return status;
}

}  // namespace bv::shell
