/*
 * Delivers a desktop message by the first route available: the tray icon if it is visible and the
 * platform supports messages, otherwise a D-Bus call to the session's notification service.
 */
#include "shell/app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace bv::shell {

namespace {

constexpr const char* NOTIFICATIONS_SERVICE = "org.freedesktop.Notifications";
constexpr const char* NOTIFICATIONS_PATH = "/org/freedesktop/Notifications";
constexpr int NOTIFICATION_TIMEOUT_MS = 15000;

// False means there is no session bus, the service is not registered, or the message could not be
// queued.
bool send_to_notification_service(const QString& title, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(NOTIFICATIONS_SERVICE))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(NOTIFICATIONS_SERVICE, NOTIFICATIONS_PATH,
                                                       NOTIFICATIONS_SERVICE, "Notify");
    // The order and types follow the Notify signature. The second argument is an unsigned id of a
    // notification to replace, and 0 asks for a new one.
    call << QString("Ballvane") << 0u << QString("ballvane") << title << body << QStringList()
         << QVariantMap() << NOTIFICATION_TIMEOUT_MS;
    // Sent without waiting: a slow service must not hold the window.
    return bus.send(call);
}

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

void DesktopNotifier::set_tray(QSystemTrayIcon* tray) {
    tray_ = tray;
}

bool DesktopNotifier::notify(const QString& title, const QString& body) {
    // The tray pointer becomes null by itself when the icon is destroyed, so this test also covers
    // an icon that has gone.
    if (tray_ && tray_->isVisible() && QSystemTrayIcon::supportsMessages()) {
        tray_->showMessage(title, body, QSystemTrayIcon::Information, NOTIFICATION_TIMEOUT_MS);
        return true;
    }
    return send_to_notification_service(title, body);
}

}  // namespace bv::shell
