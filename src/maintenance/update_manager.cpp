#include "maintenance/update_manager.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/service_environment.h"
#include "common/text.h"
#include "maintenance/release_info.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_FEED_BYTES = 8u << 20;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Redundant separators and "." parts dropped; letter case and ".." kept.
std::string normal_file_form(const std::string& source) {
    std::string text = source;
#if defined(_WIN32)
    std::replace(text.begin(), text.end(), '/', '\\');
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    std::vector<std::string> parts;
    for (auto& part : split(text, separator)) {
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
    }
    std::string joined = join(parts, std::string(1, separator));
    if (!text.empty() && text.front() == separator)
        return separator + joined;
    return joined.empty() ? "." : joined;
}

std::string source_key(const std::string& source) {
    return is_web_source(source) ? "web:" + to_lower_ascii(source) : "file:" + normal_file_form(source);
}

// A JSON value in the text form the feed's author meant: texts as they are, numbers
// as written, null as nothing.
std::string text_form(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return dump_json_compact(value);
}

std::string member_text(const Json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? std::string() : text_form(*found);
}

bool is_empty_value(const Json& value) {
    if (value.is_null())
        return true;
    if (value.is_object() || value.is_array() || value.is_string())
        return value.empty() || (value.is_string() && value.get<std::string>().empty());
    if (value.is_boolean())
        return !value.get<bool>();
    if (value.is_number())
        return value == 0;
    return false;
}

std::string release_version(const Json& release) {
    auto found = release.find("version");
    if (found == release.end() || !(found->is_string() || found->is_number() || is_raw_json_number(*found)))
        return {};
    return trim(text_form(*found));
}

std::string release_channel(const Json& release) {
    std::string channel = to_lower_ascii(trim(member_text(release, "channel")));
    return channel.empty() ? DEFAULT_CHANNEL : channel;
}

std::vector<std::string> release_notes(const Json& release) {
    auto found = release.find("notes");
    std::vector<std::string> notes;
    if (found == release.end() || found->is_null())
        return notes;
    const Json listed = found->is_array() ? *found : Json::array({*found});
    for (const auto& note : listed) {
        std::string text = text_form(note);
        if (!trim(text).empty())
            notes.push_back(text);
    }
    return notes;
}

std::string fetch_web_feed(const std::string& source, HttpClient& http) {
    HttpRequestOptions options;
    options.headers = {{"User-Agent", UPDATE_USER_AGENT}};
    options.connect_timeout = std::chrono::seconds(DEFAULT_TIMEOUT_SECONDS);
    options.read_timeout = std::chrono::seconds(DEFAULT_TIMEOUT_SECONDS);
    // The window waits for the check: the whole request, not only each silence, ends in time.
    options.total_timeout = std::chrono::seconds(DEFAULT_TIMEOUT_SECONDS);
    options.max_body_bytes = MAX_FEED_BYTES;
    try {
        return http.get(source, options).body;
    } catch (const std::exception& error) {
        throw UpdateError("Could not fetch release feed from " + source + ": " + error.what());
    }
}

std::string read_file_feed(const std::string& source) {
    fs::path path(std::u8string(source.begin(), source.end()));
    std::error_code error;
    if (!fs::exists(path, error))
        throw UpdateError("Release feed not found: " + source);
    try {
        return read_file_bytes(path, MAX_FEED_BYTES);
    } catch (const std::exception& failure) {
        throw UpdateError("Could not read release feed " + source + ": " + failure.what());
    }
}

Json parse_feed(const std::string& text) {
    JsonParseResult parsed = parse_untrusted_json(text);
    if (!parsed.value)
        throw UpdateError("Release feed is not valid JSON: " + parsed.error);
    Json feed = std::move(*parsed.value);
    if (!feed.is_object())
        throw UpdateError("Release feed root must be a JSON object.");
    auto releases = feed.find("releases");
    if (releases == feed.end() || !releases->is_array() || releases->empty())
        throw UpdateError("Release feed must include at least one release entry.");
    return feed;
}

void append_notes(std::vector<std::string>& lines, const char* heading,
                  const std::vector<std::string>& notes) {
    if (notes.empty())
        return;
    lines.emplace_back();
    lines.emplace_back(heading);
    for (const auto& note : notes)
        lines.push_back("- " + note);
}

}  // namespace

namespace detail {

std::vector<VersionPart> version_parts(std::string_view version) {
    std::vector<VersionPart> parts;
    std::size_t i = 0;
    while (i < version.size()) {
        std::size_t start = i;
        if (is_digit(version[i])) {
            while (i < version.size() && is_digit(version[i]))
                ++i;
            std::string digits(version.substr(start, i - start));
            digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
            parts.push_back({true, digits});
        } else if (is_letter(version[i])) {
            while (i < version.size() && is_letter(version[i]))
                ++i;
            parts.push_back({false, to_lower_ascii(version.substr(start, i - start))});
        } else {
            ++i;
        }
    }
    if (parts.empty())
        parts.push_back({false, ""});
    return parts;
}

std::optional<Json> platform_payload(const Json& release, const std::string& platform_key) {
    auto platforms = release.find("platforms");
    if (platforms == release.end() || is_empty_value(*platforms))
        return Json::object();
    // A "platforms" that is not an object names no platform this program can match.
    if (!platforms->is_object())
        return std::nullopt;
    auto value = platforms->find(platform_key);
    if (value == platforms->end() || value->is_null())
        value = platforms->find("all");
    if (value == platforms->end() || value->is_null())
        return std::nullopt;
    if (!value->is_object())
        throw UpdateError("Release platform payload for " + platform_key + " must be an object.");
    return *value;
}

}  // namespace detail

int compare_versions(std::string_view left_version, std::string_view right_version) {
    auto left = detail::version_parts(left_version);
    auto right = detail::version_parts(right_version);
    const VersionPart zero{true, "0"};
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const VersionPart& a = i < left.size() ? left[i] : zero;
        const VersionPart& b = i < right.size() ? right[i] : zero;
        if (a == b)
            continue;
        if (a.numeric != b.numeric)
            return a.numeric ? 1 : -1;
        bool greater = a.numeric && a.value.size() != b.value.size() ? a.value.size() > b.value.size()
                                                                     : a.value > b.value;
        return greater ? 1 : -1;
    }
    return 0;
}

bool is_web_source(std::string_view source) {
    std::string text = to_lower_ascii(trim(source));
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

std::vector<std::string> configured_sources(const std::vector<std::string>& extra_sources) {
    const ServiceEnvironment environment = service_environment();
    std::vector<std::string> candidates = {environment.update_url.value_or(""),
                                           environment.update_file.value_or("")};
    candidates.insert(candidates.end(), extra_sources.begin(), extra_sources.end());
    std::vector<std::string> sources;
    std::set<std::string> seen;
    for (const auto& candidate : candidates) {
        std::string source = trim(candidate);
        if (source.empty() || !seen.insert(source_key(source)).second)
            continue;
        sources.push_back(source);
    }
    return sources;
}

std::vector<std::string> default_feed_sources(const Workspace& workspace) {
    auto text = [](const fs::path& path) {
        auto utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    };
    const fs::path own = workspace.release_feed();
    return {text(own), text(bundled_path({text(own.filename())}))};
}

Json load_release_feed(const std::string& source, HttpClient& http) {
    std::string trimmed = trim(source);
    return parse_feed(is_web_source(trimmed) ? fetch_web_feed(trimmed, http) : read_file_feed(trimmed));
}

ReleaseChoice select_release(const Json& feed, const std::optional<std::string>& platform_key,
                             const std::optional<std::string>& channel) {
    const Json none = Json::array();
    auto listed = feed.find("releases");
    const Json& releases = listed != feed.end() && listed->is_array() ? *listed : none;
    std::vector<ReleaseChoice> kept;
    for (const auto& release : releases) {
        if (!release.is_object() || (channel && release_channel(release) != *channel))
            continue;
        std::optional<Json> payload =
            platform_key ? detail::platform_payload(release, *platform_key) : Json::object();
        if (!payload || release_version(release).empty())
            continue;
        kept.push_back({release, *payload});
    }
    if (kept.empty())
        throw UpdateError("No matching releases were found in the feed for this platform.");
    std::string preferred = trim(member_text(feed, "latest_version"));
    if (!preferred.empty()) {
        for (const auto& choice : kept) {
            if (release_version(choice.release) == preferred)
                return choice;
        }
    }
    const ReleaseChoice* best = &kept.front();
    for (const auto& choice : kept) {
        // ">= 0": among equal versions the one listed last wins.
        if (compare_versions(release_version(choice.release), release_version(best->release)) >= 0)
            best = &choice;
    }
    return *best;
}

Json to_json(const UpdateCheckResult& result) {
    return {{"product", result.product},
            {"channel", result.channel},
            {"source", result.source},
            {"current_version", result.current_version},
            {"latest_version", result.latest_version},
            {"update_available", result.update_available},
            {"release_date", result.release_date},
            {"notes", result.notes},
            {"installer_name", result.installer_name},
            {"portable_name", result.portable_name},
            {"download_url", result.download_url},
            {"details_url", result.details_url}};
}

UpdateCheckResult check_for_updates(const std::string& current_version,
                                    const std::vector<std::string>& extra_sources,
                                    const std::optional<std::string>& platform_key,
                                    const std::string& channel, HttpClient& http) {
    auto sources = configured_sources(extra_sources);
    if (sources.empty())
        throw UpdateError("No update feed source is configured.");
    std::string platform = platform_key ? *platform_key : get_platform_key();
    std::vector<std::string> failures;
    for (const auto& source : sources) {
        try {
            Json feed = load_release_feed(source, http);
            ReleaseChoice choice = select_release(feed, platform, channel);
            UpdateCheckResult result;
            std::string product = member_text(feed, "product");
            result.product = product.empty() ? "Ballvane" : product;
            result.channel = channel;
            result.source = source;
            result.current_version = current_version;
            result.latest_version = release_version(choice.release);
            result.update_available = compare_versions(result.latest_version, current_version) > 0;
            result.release_date = trim(member_text(choice.release, "released_at"));
            result.notes = release_notes(choice.release);
            result.installer_name = member_text(choice.payload, "installer_name");
            result.portable_name = member_text(choice.payload, "portable_name");
            result.download_url = member_text(choice.payload, "download_url");
            result.details_url = member_text(choice.payload, "details_url");
            return result;
        } catch (const UpdateError& error) {
            failures.emplace_back(error.what());
        } catch (const Json::exception& error) {
            // A feed shaped in a way no check above foresaw fails this source only.
            failures.push_back("Release feed " + source + " could not be read: " + error.what());
        }
    }
    throw UpdateError("Could not load an update feed. " + join(failures, " | "));
}

std::string update_summary_text(const UpdateCheckResult& result) {
    return result.update_available ? "Update available: v" + result.latest_version
                                   : "Up to date on v" + result.latest_version;
}

std::string update_message_text(const UpdateCheckResult& result, const std::string& app_version) {
    std::string artifact = !result.installer_name.empty()  ? result.installer_name
                           : !result.portable_name.empty() ? result.portable_name
                                                           : result.download_url;
    std::string source = result.source.empty() ? "Unknown source" : result.source;
    std::vector<std::string> lines;
    if (result.update_available) {
        lines.push_back("A newer Ballvane release is available: v" + result.latest_version);
        lines.push_back("Current version: v" + app_version);
        if (!artifact.empty())
            lines.push_back("Release artifact: " + artifact);
        append_notes(lines, "Release notes:", result.notes);
        lines.emplace_back();
        lines.push_back("Feed source: " + source);
    } else {
        lines.push_back("Ballvane is already on the latest release: v" + result.latest_version);
        lines.push_back("Feed source: " + source);
        append_notes(lines, "Current release notes:", result.notes);
    }
    return join(lines, "\n");
}

std::string update_error_text(const UpdateError& error) {
    return std::string("Could not check for updates:\n") + error.what();
}

}  // namespace bv
