#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;

namespace bv::shell {

// Tells the user of a win outside the window: through the tray icon's message where the
// desktop shows one, else straight to the session's notification service (the service
// the tray message goes to on Linux), so a desktop without a tray still hears of it.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent);

    void set_tray(QSystemTrayIcon* tray);
    // False when neither the tray nor a notification service could take it.
    bool notify(const QString& title, const QString& body);

private:
    QPointer<QSystemTrayIcon> tray_;
};

}  // namespace bv::shell
