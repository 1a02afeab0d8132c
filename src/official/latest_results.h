#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/records.h"

namespace bv {

class HttpClient;
struct OfficialSources;

// Reads the first draw of a latest-results response; an empty object when the response
// has no draws. Fields of unexpected kinds read as missing.
LatestResult extract_latest_result_from_results_payload(const Json& payload);
// The first draw's primary numbers followed by its secondary numbers.
Numbers extract_latest_numbers_from_results_payload(const Json& payload);

struct LatestResultsOutcome {
    LatestResult result;
    // Empty on success; otherwise the failures of every company asked, joined by "; ".
    std::string error;
    // Why the first draw that arrived but failed the game's rules was refused; empty when
    // none was refused. Such a draw is never appended or tracked.
    std::string rejection;
};

namespace detail {

// A whole number, a real truncated toward zero, or a text holding a whole number.
std::optional<long long> coerce_int(const Json& value);
// A number, or a text holding a finite decimal number.
std::optional<double> coerce_float(const Json& value);
// Each element read by coerce_int; those that do not read (or do not fit) are dropped.
Numbers normalize_numbers(const Json& values);
// division_one_winners / _amount / _total of the first division-1 dividend, those that exist.
Json extract_division_one_summary(const Json& draw);
// Why a service draw cannot be the game's latest result, empty when it can: the draw's
// "ProductId" (when given) is the game's, its main numbers are the game's count, distinct
// and in range, its supplementary or Powerball numbers fit in count and range, and its
// draw number (when given) is positive. `result` is what the draw was read into.
std::string latest_draw_problem(std::string_view game_name, const Json& draw, const LatestResult& result);
// The fallback numbers scraped from the results page's markup.
Numbers extract_latest_numbers(std::string_view results_html);
// Asks the service for company 2, then 1. A response that is valid JSON but not an
// object ends the asking at once with that failure.
LatestResultsOutcome fetch_latest_results(std::string_view game_name, const OfficialSources& sources,
                                          HttpClient& http);

}  // namespace detail
}  // namespace bv
