#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "history/draw_records.h"
#include "history/workbook_sync.h"

namespace bv {

// A game's draw numbers: every `step`-th number, those leaving `residue` when divided by it.
// Saturday Lotto's series is shared with another draw, so its own draws are every second
// (odd) number; the other games number every draw.
struct DrawSeries {
    std::int64_t step = 1;
    std::int64_t residue = 0;
};
const DrawSeries& draw_series(std::string_view game_name);
bool in_draw_series(std::string_view game_name, std::int64_t draw_number);

// The weekdays (0 = Monday) the game is usually drawn on.
const std::vector<int>& usual_draw_days(std::string_view game_name);

// Today's local date, "yyyy-mm-dd", from the core's clock.
std::string today_iso_date();

// The numbers of the game's series from `from` to `to` that `stored` lacks, ascending.
std::vector<std::int64_t> missing_draw_numbers(std::string_view game_name,
                                               const std::set<std::int64_t>& stored, std::int64_t from,
                                               std::int64_t to);

// The highest draw number the game can have reached by `date` ("yyyy-mm-dd"), counted on
// from the nearest stored draw at or before that date at its usual pace, with room for a
// few extra draws; nullopt when no stored draw is dated at or before it.
std::optional<std::int64_t> highest_plausible_draw(std::string_view game_name,
                                                   const std::map<std::int64_t, DrawRecord>& ledger,
                                                   std::string_view date);

// Why a draw not yet stored cannot be one of the game's: its numbers (draw_problem), a draw
// number 0 or off the series, one far beyond the series' next numbers for its date, a date
// not after the previous stored draw's or not before the next one's, or more than a day
// after `reference_date`. Empty when it can go in.
std::string draw_admission_problem(std::string_view game_name,
                                   const std::map<std::int64_t, DrawRecord>& ledger, const DrawRecord& draw,
                                   std::string_view reference_date);

// draw_admission_problem for the workbook writer, with today as the reference date.
DrawAdmission ledger_admission(std::string_view game_name);

// "draw 4537 of 2021-12-31 fell on a Friday, not on Saturday Lotto's usual draw day", or
// empty when the draw is dated on one of the usual days (or not dated).
std::string off_schedule_warning(std::string_view game_name, const DrawRecord& draw);

// A run of missing draw numbers.
struct DrawGap {
    std::int64_t first = 0, last = 0;
    std::size_t count = 0;  // draws of the series in it
};

// What is wrong with a stored history, row by row in workbook order.
struct LedgerReport {
    std::vector<DrawGap> gaps;
    std::vector<std::string> duplicates;  // a draw number in two rows with the same numbers
    std::vector<std::string> conflicts;   // a draw number in two rows with other numbers
    std::vector<std::string> out_of_order;
    std::vector<std::string> off_schedule;  // warnings only
    std::size_t missing() const;
    bool whole() const {
        return gaps.empty() && duplicates.empty() && conflicts.empty() && out_of_order.empty();
    }
};

LedgerReport verify_ledger(std::string_view game_name, const std::vector<DrawRecord>& draws);

}  // namespace bv
