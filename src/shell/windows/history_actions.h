#pragma once

#include <string>

#include <QString>

class QWidget;

namespace bv::shell {

class DialogProvider;

// "Import History...": asks for a CSV file or workbook, merges it into the game's
// workbook behind a cancellable progress dialog, and shows the summary with every
// conflict and rejected row. Returns the text for the status line; empty when the user
// chose no file.
QString import_history_action(QWidget* parent, DialogProvider& dialogs, const std::string& game_name);

// "Fill Missing Draws": fetches the draws missing after the workbook's last one from the
// results service, batch by batch behind a progress dialog that can stop it, and shows
// what was added. Returns the text for the status line.
QString fill_missing_draws_action(QWidget* parent, DialogProvider& dialogs, const std::string& game_name);

}  // namespace bv::shell
