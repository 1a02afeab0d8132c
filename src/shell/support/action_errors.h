#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include <QString>

class QWidget;

namespace bv::shell {

class DialogProvider;

// The window an action's dialogs belong to: the action's own window while it is open,
// else the main window.
QWidget* dialog_owner(QWidget* action_window, QWidget* main_window);

// Runs the action and gives the text its error box shows, or nothing when it succeeds:
// the message after `prefix`, except that an exception of one of the types `Own` speaks
// for itself. Shows nothing, so a worker thread may run it and report later.
template <typename... Own>
std::optional<std::string> capture_failure(const std::function<void()>& action,
                                           const std::string& prefix = {}) {
    try {
        action();
        return std::nullopt;
    } catch (const std::exception& error) {
        if ((... || (dynamic_cast<const Own*>(&error) != nullptr)))
            return std::string(error.what());
        return prefix + error.what();
    }
}

// Shows a captured failure in an error box over `owner`; true when there was none.
bool report_failure(DialogProvider& dialogs, QWidget* owner, const QString& title,
                    const std::optional<std::string>& failure);

// Runs the action; when it throws, the message (after `prefix`) is shown in an error box
// over `owner` and the answer is false.
bool run_reporting_failure(DialogProvider& dialogs, QWidget* owner, const QString& title,
                           const std::function<void()>& action, const std::string& prefix = {});

}  // namespace bv::shell
