#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/http.h"
#include "common/records.h"

namespace bv {

struct OfficialSources;

inline constexpr std::string_view DRAW_RANGE_API_PATH = "/sales/vmax/web/data/lotto/results/search/drawrange";
// The service refuses a span of more draws than this.
inline constexpr std::int64_t MAX_DRAW_RANGE_SPAN = 50;
inline constexpr std::string_view DRAW_RANGE_COMPANY = "Tattersalls";

struct RejectedDraw {
    std::optional<std::int64_t> draw_number;
    std::string reason;
};

struct DrawRangeAnswer {
    // LatestResult records (draw_number, draw_date, main_numbers, secondary_numbers, ...),
    // ascending by draw number, each a draw of the game's current format.
    std::vector<LatestResult> draws;
    std::vector<RejectedDraw> rejected;
};

// {"MinDrawNo": n, "MaxDrawNo": m, "Product": "<ProductId>", "CompanyFilter": ["Tattersalls"]}.
std::string draw_range_request_body(std::string_view product_id, std::int64_t min_draw,
                                    std::int64_t max_draw);

// Reads an answer {"Draws": [...]}: every draw object is read like the latest-results
// draw and kept only when its draw number lies in the span asked, appears once, it has a
// readable date and its numbers are a draw of the game (draw_problem); the others are
// rejected with their reason. Throws DrawRangeError for a body that is not such an
// object.
DrawRangeAnswer read_draw_range_answer(std::string_view game_name, std::string_view body,
                                       std::int64_t min_draw, std::int64_t max_draw);

// Asks the results service for the draws min_draw..max_draw of the game. Throws
// ValueError for an empty span or one of more than MAX_DRAW_RANGE_SPAN draws (before any
// request), DrawRangeError for a game without a product id, a failed request or an
// answer of another shape.
DrawRangeAnswer fetch_draw_range(std::string_view game_name, std::int64_t min_draw, std::int64_t max_draw,
                                 const OfficialSources& sources, HttpClient& http);

}  // namespace bv
