#include "cli/desktop_notify.h"

#include <cstdlib>

#include <libnotify/notify.h>

namespace bv::cli {

bool send_desktop_notification(const std::string& summary, const std::string& body, std::string& failure) {
    // Without a session bus the library would try to start one through X; a timer
    // running outside a desktop session must only print.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
        failure = "no session bus";
        return false;
    }
    if (!notify_is_initted() && !notify_init("Ballvane")) {
        failure = "the notification service could not be reached";
        return false;
    }
    NotifyNotification* notification = notify_notification_new(summary.c_str(), body.c_str(), "ballvane");
    GError* error = nullptr;
    const bool shown = notify_notification_show(notification, &error);
    if (!shown)
        failure = error ? error->message : "the notification service refused";
    if (error)
        g_error_free(error);
    g_object_unref(G_OBJECT(notification));
    return shown;
}

}  // namespace bv::cli
