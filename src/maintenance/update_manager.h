#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/http.h"
#include "common/json_document.h"
#include "common/workspace.h"

namespace bv {

inline constexpr const char* DEFAULT_CHANNEL = "stable";
inline constexpr int DEFAULT_TIMEOUT_SECONDS = 5;
inline constexpr const char* UPDATE_USER_AGENT = "BallvaneUpdateChecker/1.0";
inline constexpr const char* UPDATE_CHECK_FAILED_SUMMARY = "Update check unavailable right now.";

// One run of digits (kept as its decimal digits without leading zeros, so any length
// compares by value) or one lower-cased run of ASCII letters.
struct VersionPart {
    bool numeric = false;
    std::string value;
    bool operator==(const VersionPart&) const = default;
};

// 1, 0 or -1 as left is greater than, equal to or less than right.
int compare_versions(std::string_view left_version, std::string_view right_version);

// BALLVANE_UPDATE_URL, BALLVANE_UPDATE_FILE (read by service_environment), then the
// extra sources, trimmed, without empties and without repeats of the same address or file.
std::vector<std::string> configured_sources(const std::vector<std::string>& extra_sources = {});

// The workspace's feed, then the shipped one: the extra sources of the app's own check.
std::vector<std::string> default_feed_sources(const Workspace& workspace);

bool is_web_source(std::string_view source);

// The parsed feed object of one source; UpdateError with the reason otherwise.
Json load_release_feed(const std::string& source, HttpClient& http);

struct ReleaseChoice {
    Json release;
    Json payload;  // the platform payload; an empty object when there is none
};

// Without a platform key every release fits with an empty payload; without a channel
// every channel is considered.
ReleaseChoice select_release(const Json& feed, const std::optional<std::string>& platform_key,
                             const std::optional<std::string>& channel = std::string(DEFAULT_CHANNEL));

struct UpdateCheckResult {
    std::string product;
    std::string channel;
    std::string source;
    std::string current_version;
    std::string latest_version;
    bool update_available = false;
    std::string release_date;
    std::vector<std::string> notes;
    std::string installer_name;
    std::string portable_name;
    std::string download_url;
    std::string details_url;
};

Json to_json(const UpdateCheckResult& result);

// Tries the sources in order and answers from the first whose feed yields a release.
UpdateCheckResult check_for_updates(const std::string& current_version,
                                    const std::vector<std::string>& extra_sources,
                                    const std::optional<std::string>& platform_key,
                                    const std::string& channel, HttpClient& http);

// The texts the "Check for Updates" action shows: the one-line summary, the
// information box and the error box.
std::string update_summary_text(const UpdateCheckResult& result);
std::string update_message_text(const UpdateCheckResult& result, const std::string& app_version);
std::string update_error_text(const UpdateError& error);

namespace detail {
std::vector<VersionPart> version_parts(std::string_view version);
// The release's payload for the platform; nullopt when the release does not fit it.
std::optional<Json> platform_payload(const Json& release, const std::string& platform_key);
}  // namespace detail

}  // namespace bv
