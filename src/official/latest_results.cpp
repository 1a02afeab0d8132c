#include "official/latest_results.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

#include "common/http.h"
#include "common/regex.h"
#include "common/text.h"
#include "common/unicode.h"
#include "engine/game_rules.h"
#include "official/dividends.h"
#include "official/html_text.h"
#include "official/sources.h"

namespace bv {

namespace {

constexpr int LATEST_RESULTS_COMPANY_IDS[] = {2, 1};

bool all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<long long> parse_whole(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!all_digits(text))
        return std::nullopt;
    unsigned long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX))
        return std::nullopt;
    long long value = static_cast<long long>(magnitude);
    return negative ? -value : value;
}

std::optional<double> parse_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string text_member(const Json& object, const char* key) {
    const Json& value = json_member(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

const Json& first_draw(const Json& payload) {
    static const Json none = Json::object();
    const Json& draws = json_member(payload, "DrawResults");
    if (!draws.is_array() || draws.empty())
        return none;
    const Json& first = draws.front();
    return first.is_object() ? first : none;
}

bool has_draws(const Json& payload) {
    const Json& draws = json_member(payload, "DrawResults");
    return draws.is_array() && !draws.empty();
}

std::string display_message(const Json& payload) {
    std::string message = text_member(json_member(payload, "ErrorInfo"), "DisplayMessage");
    return message.empty() ? "unknown API error" : message;
}

std::string request_body(int company_id, std::string_view product_id) {
    Json body = Json::object();
    body["CompanyId"] = company_id;
    body["MaxDrawCountPerProduct"] = 1;
    body["OptionalProductFilter"] = Json::array({std::string(product_id)});
    return body.dump();
}

}  // namespace

namespace detail {

std::optional<long long> coerce_int(const Json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<unsigned long long>();
        if (number > static_cast<unsigned long long>(LLONG_MAX))
            return std::nullopt;
        return static_cast<long long>(number);
    }
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || number < -9.2e18 || number > 9.2e18)
            return std::nullopt;
        return static_cast<long long>(number);
    }
    if (value.is_string())
        return parse_whole(strip_unicode_whitespace(value.get<std::string>()));
    return std::nullopt;
}

std::optional<double> coerce_float(const Json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return parse_decimal(strip_unicode_whitespace(value.get<std::string>()));
    return std::nullopt;
}

Numbers normalize_numbers(const Json& values) {
    Numbers numbers;
    if (!values.is_array())
        return numbers;
    for (const auto& value : values) {
        auto number = coerce_int(value);
        if (number && *number >= INT_MIN && *number <= INT_MAX)
            numbers.push_back(static_cast<int>(*number));
    }
    return numbers;
}

Json extract_division_one_summary(const Json& draw) {
    Json summary = Json::object();
    const Json& dividends = json_member(draw, "Dividends");
    if (!dividends.is_array())
        return summary;
    for (const auto& entry : dividends) {
        const Json& division = json_member(entry, "Division");
        bool is_first = (division.is_number_integer() && division.get<long long>() == 1) ||
                        (division.is_string() && division.get<std::string>() == "1");
        if (!is_first)
            continue;
        const std::optional<long long> winners = coerce_int(json_member(entry, "BlocNumberOfWinners"));
        std::optional<double> prize = coerce_float(json_member(entry, "BlocDividend"));
        if (!prize)
            prize = coerce_float(json_member(entry, "CompanyDividend"));
        if (winners)
            summary["division_one_winners"] = *winners;
        if (prize) {
            summary["division_one_amount"] = *prize;
            summary["division_one_total"] =
                winners && *winners > 0 ? *prize * static_cast<double>(*winners) : *prize;
        }
        return summary;
    }
    return summary;
}

Numbers extract_latest_numbers(std::string_view results_html) {
    static const std::vector<Regex> patterns = [] {
        std::vector<Regex> list;
        for (const char* pattern : {"winning numbers?.{0,120}?((?:\\b\\d{1,2}\\b\\D+){4,12})",
                                    "brand-results-numbers.{0,160}?((?:\\b\\d{1,2}\\b\\D+){4,12})",
                                    "draw-body.{0,160}?((?:\\b\\d{1,2}\\b\\D+){4,12})"})
            list.emplace_back(pattern, Regex::CaseInsensitive | Regex::DotAll);
        return list;
    }();
    static const Regex number("\\b\\d{1,2}\\b");
    for (const auto& pattern : patterns) {
        auto match = pattern.search(results_html);
        if (!match)
            continue;
        Numbers numbers;
        for (const auto& found : number.find_all(match->group(1)))
            numbers.push_back(std::stoi(found.group(0)));
        if (numbers.size() >= 4 && numbers.size() <= 12)
            return numbers;
    }
    return {};
}

std::string latest_draw_problem(std::string_view game_name, const Json& draw, const LatestResult& result) {
    const std::string product_id(game_results_product_id(game_name));
    if (const Json& product = json_member(draw, "ProductId"); !product.is_null()) {
        if (!product.is_string() || product.get<std::string>() != product_id)
            return "product " + dump_json_compact(product) + " is not " + product_id;
    }
    const GameRules& rules = game_rules(game_name);
    const Numbers& main_numbers = result.main_numbers;
    const Numbers& secondary = result.secondary_numbers;
    const std::string game(game_name);
    if (static_cast<int>(main_numbers.size()) != rules.main) {
        return std::to_string(main_numbers.size()) + " main numbers where " + game + " draws " +
               std::to_string(rules.main);
    }
    for (int number : main_numbers) {
        if (number < 1 || number > rules.range)
            return "main number " + std::to_string(number) + " is outside 1 to " +
                   std::to_string(rules.range);
    }
    const std::string bonus_kind = rules.has_powerball() ? "Powerball" : "supplementary";
    const int bonus_count = rules.has_powerball() ? 1 : rules.supp.value_or(0);
    const int bonus_range = rules.has_powerball() ? *rules.powerball_range : rules.range;
    if (static_cast<int>(secondary.size()) > bonus_count) {
        return std::to_string(secondary.size()) + " " + bonus_kind + " numbers where " + game + " draws " +
               std::to_string(bonus_count);
    }
    for (int number : secondary) {
        if (number < 1 || number > bonus_range)
            return bonus_kind + " number " + std::to_string(number) + " is outside 1 to " +
                   std::to_string(bonus_range);
    }
    // A Powerball comes from its own barrel; supplementaries from the main one.
    Numbers drawn_together = main_numbers;
    if (!rules.has_powerball())
        drawn_together.insert(drawn_together.end(), secondary.begin(), secondary.end());
    std::sort(drawn_together.begin(), drawn_together.end());
    if (auto repeated = std::adjacent_find(drawn_together.begin(), drawn_together.end());
        repeated != drawn_together.end())
        return "number " + std::to_string(*repeated) + " is drawn twice";
    if (!result.draw_number.empty()) {
        auto value = result.draw_number.value();
        if (!value || *value < 1)
            return "draw number " + dump_json_compact(to_json(result.draw_number)) + " is not positive";
    }
    return {};
}

LatestResultsOutcome fetch_latest_results(std::string_view game_name, const OfficialSources& sources,
                                          HttpClient& http) {
    std::string_view product_id = game_results_product_id(game_name);
    if (product_id.empty())
        return {{}, "No latest-results API mapping is configured for " + std::string(game_name) + ".", {}};
    HttpRequestOptions options;
    options.connect_timeout = sources.timeout;
    options.read_timeout = sources.timeout;
    options.total_timeout = sources.deadline;
    std::vector<std::string> failures;
    std::string rejection;
    for (int company_id : LATEST_RESULTS_COMPANY_IDS) {
        const std::string company = failures.empty() ? "" : "on the second try: ";
        HttpResponse response;
        try {
            response = http.post_json(sources.latest_results_api_url(), request_body(company_id, product_id),
                                      options);
        } catch (const HttpError& error) {
            failures.push_back(company + error.what());
            continue;
        }
        JsonParseResult parsed = parse_untrusted_json(response.body);
        if (!parsed.value) {
            failures.push_back(company + "invalid JSON (" + parsed.error + ")");
            continue;
        }
        const Json& payload = *parsed.value;
        // Valid JSON of another shape is not a company's refusal: asking the next one is no use.
        if (!payload.is_object())
            return {{}, "latest-results response is not a JSON object", {}};
        if (!json_truthy(json_member(payload, "Success"))) {
            failures.push_back(company + display_message(payload));
            continue;
        }
        LatestResult result = extract_latest_result_from_results_payload(payload);
        if (result.all_numbers.empty()) {
            failures.push_back(company + "no draw results returned");
            continue;
        }
        std::string problem = latest_draw_problem(game_name, first_draw(payload), result);
        if (problem.empty())
            return {std::move(result), {}, {}};
        failures.push_back(company + "latest result rejected: " + problem);
        if (rejection.empty())
            rejection = problem;
    }
    // Users know one results service, not the operator's company numbers behind it.
    if (failures.size() == 2 && failures[1] == "on the second try: " + failures[0])
        failures = {failures[0] + " (twice)"};
    return {{}, join(failures, "; "), rejection};
}

}  // namespace detail

LatestResult extract_latest_result_from_results_payload(const Json& payload) {
    if (!has_draws(payload))
        return {};
    const Json& draw = first_draw(payload);
    LatestResult result;
    if (auto number = detail::coerce_int(json_member(draw, "DrawNumber")))
        result.draw_number.number = *number;
    result.draw_date = text_member(draw, "DrawDate");
    result.draw_display_name = text_member(draw, "DrawDisplayName");
    result.main_numbers = detail::normalize_numbers(json_member(draw, "PrimaryNumbers"));
    result.secondary_numbers = detail::normalize_numbers(json_member(draw, "SecondaryNumbers"));
    result.all_numbers = result.main_numbers;
    result.all_numbers.insert(result.all_numbers.end(), result.secondary_numbers.begin(),
                              result.secondary_numbers.end());
    const Json summary = detail::extract_division_one_summary(draw);
    result.division_one_winners = json_whole_number(json_member(summary, "division_one_winners"));
    if (const Json& amount = json_member(summary, "division_one_amount"); amount.is_number())
        result.division_one_amount = amount.get<double>();
    if (const Json& total = json_member(summary, "division_one_total"); total.is_number())
        result.division_one_total = total.get<double>();
    result.dividends = extract_dividends(draw);
    return result;
}

Numbers extract_latest_numbers_from_results_payload(const Json& payload) {
    return extract_latest_result_from_results_payload(payload).all_numbers;
}

}  // namespace bv
