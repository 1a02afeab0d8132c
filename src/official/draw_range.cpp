#include "official/draw_range.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/errors.h"
#include "common/http.h"
#include "history/draw_records.h"
#include "official/latest_results.h"
#include "official/sources.h"

namespace bv {

namespace {

std::string span_text(std::int64_t min_draw, std::int64_t max_draw) {
    return std::to_string(min_draw) + " to " + std::to_string(max_draw);
}

DrawRecord record_of(const LatestResult& result) {
    DrawRecord record;
    record.main = result.main_numbers;
    record.secondary = result.secondary_numbers;
    return record;
}

// Why one answered draw cannot be kept, or empty; `number` is filled when it reads.
std::string draw_rejection(std::string_view game_name, const Json& draw, const LatestResult& result,
                           std::int64_t min_draw, std::int64_t max_draw,
                           std::optional<std::int64_t>& number) {
    if (!draw.is_object())
        return "a draw that is not a JSON object";
    auto draw_number = detail::coerce_int(draw.value("DrawNumber", Json()));
    if (!draw_number)
        return "a draw without a draw number";
    number = *draw_number;
    if (*draw_number < min_draw || *draw_number > max_draw)
        return "outside the draws asked for (" + span_text(min_draw, max_draw) + ")";
    for (const char* key : {"PrimaryNumbers", "SecondaryNumbers"}) {
        const Json& list = draw.value(key, Json());
        if (!list.is_array())
            return std::string("no \"") + key + "\" list";
        if (detail::normalize_numbers(list).size() != list.size())
            return std::string("\"") + key + "\" holds a value that is not a whole number";
    }
    if (!parse_draw_date(result.draw_date))
        return "no readable draw date";
    DrawRecord record = record_of(result);
    record.draw_number = *draw_number;
    return draw_problem(game_name, record);
}

}  // namespace

std::string draw_range_request_body(std::string_view product_id, std::int64_t min_draw,
                                    std::int64_t max_draw) {
    Json body = Json::object();
    body["MinDrawNo"] = min_draw;
    body["MaxDrawNo"] = max_draw;
    body["Product"] = product_id;
    body["CompanyFilter"] = Json::array({DRAW_RANGE_COMPANY});
    return body.dump();
}

DrawRangeAnswer read_draw_range_answer(std::string_view game_name, std::string_view body,
                                       std::int64_t min_draw, std::int64_t max_draw) {
    const std::string what = "The results service's answer for draws " + span_text(min_draw, max_draw);
    JsonParseResult parsed = parse_untrusted_json(body);
    if (!parsed.value)
        throw DrawRangeError(what + " is not JSON.");
    Json payload = std::move(*parsed.value);
    if (!payload.is_object() || !payload.contains("Draws") || !payload["Draws"].is_array())
        throw DrawRangeError(what + " has no \"Draws\" list.");

    DrawRangeAnswer answer;
    std::map<std::int64_t, LatestResult> seen;
    std::set<std::int64_t> contradicted;
    for (const Json& draw : payload["Draws"]) {
        LatestResult result = draw.is_object() ? extract_latest_result_from_results_payload(
                                                     Json::object({{"DrawResults", Json::array({draw})}}))
                                               : LatestResult{};
        std::optional<std::int64_t> number;
        std::string reason = draw_rejection(game_name, draw, result, min_draw, max_draw, number);
        if (!reason.empty()) {
            answer.rejected.push_back({number, reason});
            continue;
        }
        result.draw_number = {*number, {}};
        if (auto earlier = seen.find(*number); earlier != seen.end()) {
            // The same draw listed again is kept once; listed with other numbers, neither can be trusted.
            if (earlier->second != result) {
                answer.rejected.push_back({number, "answered twice with other numbers"});
                contradicted.insert(*number);
            }
            continue;
        }
        seen.emplace(*number, result);
        answer.draws.push_back(std::move(result));
    }
    std::erase_if(answer.draws,
                  [&](const LatestResult& draw) { return contradicted.count(*draw.draw_number.number) > 0; });
    std::sort(answer.draws.begin(), answer.draws.end(), [](const LatestResult& a, const LatestResult& b) {
        return a.draw_number.number < b.draw_number.number;
    });
    return answer;
}

DrawRangeAnswer fetch_draw_range(std::string_view game_name, std::int64_t min_draw, std::int64_t max_draw,
                                 const OfficialSources& sources, HttpClient& http) {
    if (max_draw < min_draw)
        throw ValueError("No draws to ask for: draw " + std::to_string(min_draw) + " comes after draw " +
                         std::to_string(max_draw) + ".");
    if (max_draw - min_draw + 1 > MAX_DRAW_RANGE_SPAN) {
        throw ValueError("The results service answers at most " + std::to_string(MAX_DRAW_RANGE_SPAN) +
                         " draws at a time; draws " + span_text(min_draw, max_draw) + " are " +
                         std::to_string(max_draw - min_draw + 1) + ".");
    }
    std::string_view product_id = game_results_product_id(game_name);
    if (product_id.empty())
        throw DrawRangeError("No results-service product is configured for " + std::string(game_name) + ".");
    HttpRequestOptions options;
    options.connect_timeout = sources.timeout;
    options.read_timeout = sources.timeout;
    options.total_timeout = sources.deadline;
    std::string url = sources.results_api_url;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += DRAW_RANGE_API_PATH;
    HttpResponse response;
    try {
        response = http.post_json(url, draw_range_request_body(product_id, min_draw, max_draw), options);
    } catch (const HttpError& error) {
        throw DrawRangeError("The results service did not answer for draws " + span_text(min_draw, max_draw) +
                             ": " + error.what());
    }
    return read_draw_range_answer(game_name, response.body, min_draw, max_draw);
}

}  // namespace bv
