#pragma once

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace bv::shell {

class DialogProvider;

// The window an action's dialogs belong to: the action's own window while it is open,
// else the main window.
QWidget* dialog_owner(QWidget* action_window, QWidget* main_window);

// Runs the action; when it throws, the message (after `prefix`) is shown in an error box
// over `owner` and the answer is false.
bool run_reporting_failure(DialogProvider& dialogs, QWidget* owner, const QString& title,
                           const std::function<void()>& action, const std::string& prefix = {});

}  // namespace bv::shell
