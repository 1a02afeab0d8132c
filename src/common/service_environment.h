#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace bv {

// What the environment says about the outside services, read here and nowhere else,
// so tests and scripts can point every service at a local server. Each service keeps
// its own defaults and applies only what is set.
struct ServiceEnvironment {
    // The texts as written; an unset or empty variable is nullopt.
    std::optional<std::string> site_url;         // BALLVANE_SITE_URL, "scheme://host[:port]"
    std::optional<std::string> results_api_url;  // BALLVANE_RESULTS_API_URL, the same form
    std::optional<std::string> update_url;       // BALLVANE_UPDATE_URL, a release feed address
    std::optional<std::string> update_file;      // BALLVANE_UPDATE_FILE, a release feed file
    // BALLVANE_HTTP_TIMEOUT_MS when it is a positive whole number of milliseconds.
    std::optional<std::chrono::milliseconds> http_timeout;
};

ServiceEnvironment service_environment();

}  // namespace bv
