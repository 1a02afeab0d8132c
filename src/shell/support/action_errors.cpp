#include "shell/support/action_errors.h"

#include <exception>

#include "shell/support/dialog_provider.h"

namespace bv::shell {

QWidget* dialog_owner(QWidget* action_window, QWidget* main_window) {
    return action_window ? action_window : main_window;
}

bool run_reporting_failure(DialogProvider& dialogs, QWidget* owner, const QString& title,
                           const std::function<void()>& action, const std::string& prefix) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        dialogs.show_error(owner, title, QString::fromStdString(prefix + error.what()));
        return false;
    }
}

}  // namespace bv::shell
