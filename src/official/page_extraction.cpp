#include "official/page_extraction.h"

#include <charconv>
#include <cmath>

#include "common/regex.h"
#include "common/text.h"
#include "common/unicode.h"
#include "official/html_text.h"
#include "official/latest_results.h"

namespace bv {

namespace {

template <std::size_t N>
std::vector<Regex> compile_all(const std::array<std::string_view, N>& patterns) {
    std::vector<Regex> compiled;
    for (auto pattern : patterns)
        compiled.emplace_back(pattern);
    return compiled;
}

// Texts of a kind the extraction does not expect count as empty.
std::string text_field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return strip_unicode_whitespace(it->get<std::string>());
}

std::string price_text(const Json& offers) {
    auto it = offers.find("price");
    if (it == offers.end())
        return {};
    if (it->is_string())
        return strip_unicode_whitespace(it->get<std::string>());
    if (it->is_number_integer() || is_raw_json_number(*it))
        return dump_json_compact(*it);
    if (it->is_number_float())
        return format_real_shortest(it->get<double>());
    return {};
}

std::string with_comma_groups(std::string digits) {
    std::string sign;
    if (!digits.empty() && digits.front() == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    return sign + grouped + fraction;
}

std::string fixed_text(double value, int decimals) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

bool contains(std::string_view text, std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
}

}  // namespace

const std::vector<Regex>& rule_patterns() {
    static const std::vector<Regex> compiled = compile_all(RULE_PATTERNS);
    return compiled;
}

const std::vector<Regex>& draw_patterns() {
    static const std::vector<Regex> compiled = compile_all(DRAW_PATTERNS);
    return compiled;
}

const std::vector<Regex>& win_patterns() {
    static const std::vector<Regex> compiled = compile_all(WIN_PATTERNS);
    return compiled;
}

namespace detail {

OfferDetails extract_offer_details(std::string_view play_html) {
    for (const auto& value : extract_json_ld_objects(play_html)) {
        // Only objects carry a name and offers; other values are passed over like a list of offers.
        if (!value.is_object())
            continue;
        auto offers_it = value.find("offers");
        // A missing or falsy "offers" counts as an empty offer.
        Json offers = offers_it == value.end() || !json_truthy(*offers_it) ? Json::object() : *offers_it;
        if (!offers.is_object())
            continue;
        return OfferDetails{text_field(value, "name"), text_field(offers, "name"), price_text(offers),
                            text_field(offers, "priceCurrency")};
    }
    return {};
}

bool looks_generic_play_headline(std::string_view value) {
    static const Regex pattern("^Play an? .+ entry(?: \\| The Lott)?$", Regex::CaseInsensitive);
    return pattern.contains(strip_unicode_whitespace(value));
}

std::string format_currency_amount(std::optional<double> value) {
    if (!value || !std::isfinite(*value))
        return {};
    double rounded = std::nearbyint(*value);
    if (std::fabs(*value - rounded) < 1e-9)
        return "$" + with_comma_groups(fixed_text(rounded == 0.0 ? 0.0 : rounded, 0));
    return "$" + with_comma_groups(fixed_text(*value, 2));
}

bool has_stale_powerball_headline(std::string_view play_html) {
    if (play_html.empty())
        return false;
    std::string lowered = to_lower_ascii(play_html);
    if (contains(lowered, "there are currently no powerball draws available for purchase") ||
        contains(lowered, "data-powerball-message=\"") || contains(lowered, "data-powerball-message='") ||
        contains(lowered, "placeholders-text jackpot\">announced soon") ||
        contains(lowered, "placeholders-text jackpot'>announced soon") ||
        contains(lowered, "data-test-id=\"draw-number\">announced soon") ||
        contains(lowered, "data-test-id='draw-number'>announced soon"))
        return true;
    static const Regex empty_jackpot("data-test-id=[\"']draw-jackpot[\"'][^>]*>\\s*</span>",
                                     Regex::CaseInsensitive | Regex::DotAll);
    return empty_jackpot.contains(play_html);
}

std::string infer_powerball_headline_from_latest_result(const LatestResult& latest_result) {
    std::optional<double> amount = latest_result.division_one_total;
    if (!amount)
        amount = latest_result.division_one_amount;
    if (!amount)
        return {};
    return "Powerball " + format_currency_amount(amount) + " Jackpot";
}

std::string infer_weekday_windfall_headline(std::string_view play_description,
                                            const std::vector<std::string>& play_paragraphs) {
    std::vector<std::string> pieces{std::string(play_description)};
    pieces.insert(pieces.end(), play_paragraphs.begin(), play_paragraphs.end());
    std::string text = to_lower_ascii(join(pieces, " "));
    if (!contains(text, "weekday windfall"))
        return {};
    if (!contains(text, "division one prize") && !contains(text, "division 1 prize"))
        return {};
    if (!contains(text, "$1 million") && !contains(text, "$1,000,000"))
        return {};
    return "Weekday Windfall $1,000,000 Division 1 prize";
}

ResolvedHeadline resolve_headline(const HeadlineSources& sources) {
    const std::string_view game_name = sources.game_name;
    const std::string_view fallback_heading = sources.fallback_heading;
    std::string offer_headline = strip_unicode_whitespace(sources.offer_details.headline);
    if (game_name == "Powerball" && has_stale_powerball_headline(sources.play_html)) {
        std::string inferred = infer_powerball_headline_from_latest_result(sources.latest_result);
        if (!inferred.empty())
            return {inferred, std::string(POWERBALL_STALE_HEADLINE_NOTE)};
        if (!fallback_heading.empty() && !looks_generic_play_headline(fallback_heading))
            return {std::string(fallback_heading), std::string(POWERBALL_STALE_HEADLINE_FALLBACK_NOTE)};
        return {"Powerball official jackpot updating", std::string(POWERBALL_STALE_HEADLINE_GENERIC_NOTE)};
    }
    std::string headline = offer_headline.empty() ? std::string(fallback_heading) : offer_headline;
    if (game_name == "Weekday Windfall" && looks_generic_play_headline(headline)) {
        std::string inferred =
            infer_weekday_windfall_headline(sources.play_description, sources.play_paragraphs);
        if (!inferred.empty())
            return {inferred, std::string(WEEKDAY_WINDFALL_HEADLINE_NOTE)};
    }
    return {headline, {}};
}

}  // namespace detail
}  // namespace bv
