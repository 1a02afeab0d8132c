#pragma once

#include <QSystemTrayIcon>

class QAction;
class QMenu;

namespace bv::shell {

// The icon in the desktop's system tray: Open, Check now, the keep-checking setting and
// Quit. It only asks; the main window acts.
class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    TrayIcon(QObject* parent, const QIcon& icon, bool keep_checking);
    ~TrayIcon() override;

    QMenu* menu() const { return menu_; }
    void set_keep_checking(bool keep);

signals:
    void open_requested();
    void check_requested();
    void quit_requested();
    void keep_checking_changed(bool keep);

private:
    QMenu* menu_ = nullptr;
    QAction* keep_action_ = nullptr;
};

}  // namespace bv::shell
