#include "shell/support/action_errors.h"

#include "shell/support/dialog_provider.h"

namespace bv::shell {

QWidget* dialog_owner(QWidget* action_window, QWidget* main_window) {
    return action_window ? action_window : main_window;
}

bool report_failure(DialogProvider& dialogs, QWidget* owner, const QString& title,
                    const std::optional<std::string>& failure) {
    if (!failure)
        return true;
    dialogs.show_error(owner, title, QString::fromStdString(*failure));
    return false;
}

bool run_reporting_failure(DialogProvider& dialogs, QWidget* owner, const QString& title,
                           const std::function<void()>& action, const std::string& prefix) {
    return report_failure(dialogs, owner, title, capture_failure(action, prefix));
}

}  // namespace bv::shell
