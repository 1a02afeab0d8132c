#include "common/service_environment.h"

#include <charconv>
#include <cstdlib>

namespace bv {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::chrono::milliseconds> positive_milliseconds(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    long long ms = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), ms);
    if (error != std::errc() || end != text->data() + text->size() || ms <= 0)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

}  // namespace

ServiceEnvironment service_environment() {
    ServiceEnvironment environment;
    environment.site_url = variable("BALLVANE_SITE_URL");
    environment.results_api_url = variable("BALLVANE_RESULTS_API_URL");
    environment.update_url = variable("BALLVANE_UPDATE_URL");
    environment.update_file = variable("BALLVANE_UPDATE_FILE");
    environment.http_timeout = positive_milliseconds(variable("BALLVANE_HTTP_TIMEOUT_MS"));
    return environment;
}

}  // namespace bv
