#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bv {

// Request settings of every page request.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> REQUEST_HEADERS = {{
    {"User-Agent",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 "
     "Safari/537.36"},
    {"Accept-Language", "en-AU,en;q=0.9"},
}};
inline constexpr int REQUEST_TIMEOUT_SECONDS = 10;
// The whole of one page or latest-results request, however steadily data trickles in.
inline constexpr int REQUEST_DEADLINE_SECONDS = 30;

inline constexpr std::string_view DEFAULT_SITE_URL = "https://www.thelott.com";
inline constexpr std::string_view DEFAULT_RESULTS_API_URL = "https://data.api.thelott.com";
inline constexpr std::string_view LATEST_RESULTS_API_PATH = "/sales/vmax/web/data/lotto/latestresults";

// Where official data comes from and how long each wait may take; the client that
// reaches them is the caller's, passed beside this.
struct OfficialSources {
    std::string site_url{DEFAULT_SITE_URL};
    std::string results_api_url{DEFAULT_RESULTS_API_URL};
    std::chrono::milliseconds timeout{std::chrono::seconds(REQUEST_TIMEOUT_SECONDS)};
    std::chrono::milliseconds deadline{std::chrono::seconds(REQUEST_DEADLINE_SECONDS)};

    std::string latest_results_api_url() const;
};

// The defaults with the environment's replacements (see common/service_environment.h).
OfficialSources official_sources_from_environment();

struct GamePageConfig {
    std::string play_url;
    std::string how_to_play_url;
    std::string results_url;
};

// GAME_PAGE_CONFIG: the games in their page-configuration order.
inline constexpr std::array<std::string_view, 5> PAGE_CONFIG_GAMES = {
    "Powerball", "Oz Lotto", "Saturday Lotto", "Weekday Windfall", "Set for Life"};
// The three full page addresses of a game on the sources' site; nullopt for other names.
std::optional<GamePageConfig> game_page_config(std::string_view game_name, const OfficialSources& sources);

// GAME_RESULTS_PRODUCT_IDS lookup; empty for a game without a mapping.
std::string_view game_results_product_id(std::string_view game_name);

}  // namespace bv
