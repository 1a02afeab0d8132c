#pragma once

#include <functional>
#include <string>

#include <QString>

#include "shell/support/worker.h"

class QProgressDialog;
class QWidget;

namespace bv::shell {

class DialogProvider;

// "Import History...": asks for a CSV file or workbook, merges it into the game's
// workbook behind a cancellable progress dialog, and shows the summary with every
// conflict and rejected row. Returns the text for the status line; empty when the user
// chose no file.
QString import_history_action(QWidget* parent, DialogProvider& dialogs, const std::string& game_name);

// Called on the GUI thread when a backfill has ended: the status line's text and
// whether any draw was added.
using BackfillDone = std::function<void(const QString& status, bool added)>;

// "Fill Missing Draws": fetches the draws missing after the workbook's last one from the
// results service on a worker thread, batch by batch behind a progress dialog (object
// name "fillMissingDrawsProgress") whose Cancel stops it before the next batch. Progress
// and the outcome come back through `post` only; the outcome is shown in a box, then
// handed to `on_done`. Returns at once with the dialog.
QProgressDialog* start_fill_missing_draws(QWidget* parent, DialogProvider& dialogs,
                                          const std::string& game_name, PostToGui post, BackfillDone on_done);

}  // namespace bv::shell
