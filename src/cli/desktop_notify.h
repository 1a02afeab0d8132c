#pragma once

#include <string>

namespace bv::cli {

// Shows a notification through the session's notification service. False, with nothing
// sent, when the process has no session bus or the service refuses; `failure` says why.
bool send_desktop_notification(const std::string& summary, const std::string& body, std::string& failure);

}  // namespace bv::cli
