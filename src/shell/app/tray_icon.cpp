#include "shell/app/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

namespace bv::shell {

TrayIcon::TrayIcon(QObject* parent, const QIcon& icon, bool keep_checking)
    : QSystemTrayIcon(icon, parent), menu_(new QMenu) {
    setObjectName("trayIcon");
    setToolTip("Ballvane: watching the draws");
    auto add = [this](const char* name, const QString& text) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(name);
        return action;
    };
    connect(add("trayOpenAction", "Open"), &QAction::triggered, this, &TrayIcon::open_requested);
    connect(add("trayCheckAction", "Check now"), &QAction::triggered, this, &TrayIcon::check_requested);
    menu_->addSeparator();
    keep_action_ = add("trayKeepCheckingAction", "Keep checking in the tray when the window is closed");
    keep_action_->setCheckable(true);
    keep_action_->setChecked(keep_checking);
    connect(keep_action_, &QAction::toggled, this, &TrayIcon::keep_checking_changed);
    menu_->addSeparator();
    connect(add("trayQuitAction", "Quit"), &QAction::triggered, this, &TrayIcon::quit_requested);
    setContextMenu(menu_);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger || reason == DoubleClick)
            emit open_requested();
    });
}

// A tray menu has no parent widget, so it goes with its icon.
TrayIcon::~TrayIcon() {
    delete menu_;
}

void TrayIcon::set_keep_checking(bool keep) {
    const QSignalBlocker quiet(keep_action_);
    keep_action_->setChecked(keep);
}

}  // namespace bv::shell
