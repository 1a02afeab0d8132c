#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/records.h"

namespace bv {

class Regex;

// Searched in lower-cased paragraph text, no flags.
inline constexpr std::array<std::string_view, 4> RULE_PATTERNS = {
    "\\bnumbers are drawn\\b", "\\bchoose\\s+\\d+\\s+numbers?\\s+from\\b",
    "\\bwinning numbers\\b.*\\bsupplementary numbers\\b", "\\bpowerball number\\b"};
inline constexpr std::array<std::string_view, 5> DRAW_PATTERNS = {
    "\\bdraw closes?\\b", "\\bdraws close\\b", "\\beach [a-z]+ after\\b", "\\bevery [a-z]+ after\\b",
    "\\bafter 7:30pm\\b"};
inline constexpr std::array<std::string_view, 3> WIN_PATTERNS = {
    "\\bto win division 1\\b", "\\bto win div 1\\b", "\\bwin a prize with as little as\\b"};

// The compiled forms of the lists above.
const std::vector<Regex>& rule_patterns();
const std::vector<Regex>& draw_patterns();
const std::vector<Regex>& win_patterns();

inline constexpr std::string_view POWERBALL_STALE_HEADLINE_NOTE =
    "Powerball headline inferred from official latest results because The Lott play page returned stale "
    "cached jackpot markup.";
inline constexpr std::string_view POWERBALL_STALE_HEADLINE_FALLBACK_NOTE =
    "Powerball play page returned stale cached jackpot markup, so the app ignored the cached jackpot "
    "headline.";
inline constexpr std::string_view POWERBALL_STALE_HEADLINE_GENERIC_NOTE =
    "Powerball play page returned placeholder jackpot markup and the latest-results API did not expose a "
    "reliable jackpot amount, so the app hid the stale cached headline.";
inline constexpr std::string_view WEEKDAY_WINDFALL_HEADLINE_NOTE =
    "Weekday Windfall headline inferred from official play-page prize copy because The Lott page did not "
    "expose a dedicated draw headline.";

// The play page's structured-data offer; every text empty when not found.
struct OfferDetails {
    std::string headline;
    std::string offer_name;
    std::string offer_price;
    std::string offer_currency;

    bool operator==(const OfferDetails&) const = default;
};

struct ResolvedHeadline {
    std::string headline;
    std::string note;
};

namespace detail {

OfferDetails extract_offer_details(std::string_view play_html);
bool looks_generic_play_headline(std::string_view value);
// "$20,000,000" for whole amounts, "$1,234.50" otherwise; empty for no value.
std::string format_currency_amount(std::optional<double> value);
bool has_stale_powerball_headline(std::string_view play_html);
std::string infer_powerball_headline_from_latest_result(const LatestResult& latest_result);
std::string infer_weekday_windfall_headline(std::string_view play_description,
                                            const std::vector<std::string>& play_paragraphs);
// What the headline is chosen from; the views must outlive the call.
struct HeadlineSources {
    std::string_view game_name{};
    std::string_view play_html{};
    OfferDetails offer_details{};
    std::string_view fallback_heading{};
    std::string_view play_description{};
    std::vector<std::string> play_paragraphs{};
    // Empty when no result is known.
    LatestResult latest_result{};
};
ResolvedHeadline resolve_headline(const HeadlineSources& sources);

}  // namespace detail
}  // namespace bv
