#include "official/sources.h"

#include "common/service_environment.h"

namespace bv {

namespace {

struct GamePaths {
    std::string_view game;
    std::string_view slug;
    std::string_view product_id;
};

constexpr std::array<GamePaths, 5> GAME_PATHS = {{
    {"Powerball", "powerball", "Powerball"},
    {"Oz Lotto", "oz-lotto", "OzLotto"},
    {"Saturday Lotto", "saturday-gold-lotto", "TattsLotto"},
    {"Weekday Windfall", "weekday-windfall", "MondayWednesdayFridayLotto"},
    {"Set for Life", "set-for-life", "SetForLife744"},
}};

const GamePaths* find_game(std::string_view game_name) {
    for (const auto& entry : GAME_PATHS) {
        if (entry.game == game_name)
            return &entry;
    }
    return nullptr;
}

std::string without_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

}  // namespace

std::string OfficialSources::latest_results_api_url() const {
    return without_trailing_slashes(results_api_url) + std::string(LATEST_RESULTS_API_PATH);
}

OfficialSources official_sources_from_environment() {
    const ServiceEnvironment environment = service_environment();
    OfficialSources sources;
    if (environment.site_url)
        sources.site_url = without_trailing_slashes(*environment.site_url);
    if (environment.results_api_url)
        sources.results_api_url = without_trailing_slashes(*environment.results_api_url);
    if (environment.http_timeout)
        sources.timeout = *environment.http_timeout;
    return sources;
}

std::optional<GamePageConfig> game_page_config(std::string_view game_name, const OfficialSources& sources) {
    const GamePaths* entry = find_game(game_name);
    if (!entry)
        return std::nullopt;
    std::string base = without_trailing_slashes(sources.site_url) + "/" + std::string(entry->slug);
    return GamePageConfig{base + "/play", base + "/how-to-play", base + "/results"};
}

std::string_view game_results_product_id(std::string_view game_name) {
    const GamePaths* entry = find_game(game_name);
    return entry ? entry->product_id : std::string_view();
}

}  // namespace bv
