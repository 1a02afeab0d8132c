#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/records.h"
#include "engine/game_rules.h"
#include "engine/prize_divisions.h"
#include "engine/prizes.h"
#include "engine/system_divisions.h"
#include "insights/number_checker.h"

namespace bv {

// A system entry: from the game's smallest system size (7 for Oz Lotto, 8 for the
// others) up to SYSTEM_SIZE_LIMIT distinct numbers in 1..range, ascending, with at most
// one Powerball for Powerball. Throws ValueError with the message to show.
inline constexpr int SYSTEM_SIZE_LIMIT = 20;
NumberEntry validate_system_entry(const std::string& game_name, std::string_view numbers_text,
                                  std::string_view powerball_text = {});

// A draw typed by the user: exactly `main` distinct numbers in 1..range and, when given,
// the game's supplementaries (none of them a main number) or its one Powerball.
DrawRecord validate_draw_entry(const std::string& game_name, std::string_view main_text,
                               std::string_view bonus_text = {});

// The latest number list split as the number check reads it: the first `main` entries that
// lie in 1..range, then the next `supp` entries, or the one Powerball after the main ones.
DrawRecord split_latest_numbers(const GameRules& rules, const Numbers& latest_numbers);

// A line judged against a draw, with the dividend of its division when the record has it.
struct LineDivision {
    DivisionOutcome outcome;
    std::optional<double> prize;
    // "Division 3 - $6,543.10", "Division 3 - prize not published", "No prize division"
    std::string prize_text;
};

// `record` is the official latest result of that draw (its draw number picks the rules,
// its dividends the prize), or an empty one for a draw known by its numbers alone.
// `unknown_prize` stands for a won division's prize that the record does not give.
LineDivision judge_line(std::string_view game_name, const Numbers& line, const Numbers& powerball,
                        const DrawRecord& draw, const LatestResult& record,
                        std::string_view unknown_prize = PRIZE_NOT_PUBLISHED);

// The number check summary's line: "Division: 3 - $6,543.10", "Division: 3 - prize not
// published" or "No prize division" ("No division (older game format)" for a draw of an
// older matrix).
std::string division_summary_line(const LineDivision& judged);

// A system entry checked as all the lines it stands for, with its odds.
struct SystemCheck {
    std::string game;
    NumberEntry entry;
    std::uint64_t lines = 0;
    std::optional<DrawRecord> draw;  // none: no draw to check against
    SystemDivisions won;
    std::optional<int> best_division;
    std::optional<double> prize_total;
    std::string prize_text;
    std::string odds_line;
};

SystemCheck check_system_entry(const std::string& game_name, const NumberEntry& entry,
                               const std::optional<DrawRecord>& draw, const LatestResult& record,
                               std::string_view unknown_prize = PRIZE_NOT_PUBLISHED);
// "System 10 (Saturday Lotto): 210 lines", the numbers, the draw, one line per winning
// division, the prize text and the odds line.
std::string system_check_text(const SystemCheck& check);
// game, system_size, lines, numbers, powerball, draw_main_numbers, draw_bonus_numbers,
// division (the best, or null), prize (the total, or null), prize_text, system_divisions.
Json system_check_json(const SystemCheck& check);

}  // namespace bv
