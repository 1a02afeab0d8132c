#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/http.h"
#include "common/records.h"
#include "common/workspace.h"
#include "engine/learning.h"
#include "history/draw_records.h"
#include "official/sources.h"

namespace bv {

inline constexpr int DEFAULT_BACKTEST_DRAWS = 100;

struct BacktestOptions {
    std::string game;
    int draws = DEFAULT_BACKTEST_DRAWS;
    int lines = 2;
    int system_size = 0;
    int systems = 0;
    // The same seed gives the same picks and the same control.
    std::uint64_t seed = 0;
};

// One prize division over all tested draws. `picks` and `control` count winning lines:
// a system's lines are counted one by one, as they are paid.
struct BacktestDivision {
    int division = 0;
    std::string description;
    double expected = 0;
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::int64_t picks = 0;
    std::int64_t control = 0;
    std::string verdict;
};

// One tested draw, in order: what the picks cost and won there.
struct BacktestDrawOutcome {
    std::optional<std::int64_t> draw_number;
    std::string date;
    double cost = 0;
    // None when the draw's dividends are not known.
    std::optional<double> winnings;
};

struct BacktestReport {
    std::string game;
    BacktestOptions options;
    // Draws tested; fewer than asked when the history holds fewer of the current format.
    std::size_t draws = 0;
    std::int64_t games_played = 0;
    std::uint64_t lines_played = 0;
    double cost = 0;
    // Each division's description is the newest tested draw's; each draw is judged and
    // expected by its own rules. Set when the older tested draws had other rules: the
    // first draw of the newest.
    std::vector<BacktestDivision> divisions;
    std::optional<std::int64_t> rules_changed_at;
    std::vector<BacktestDrawOutcome> outcomes;
    // Over the draws whose dividends are known; none when no draw's are.
    std::optional<double> winnings;
    std::optional<double> return_ratio;
    std::size_t draws_with_dividends = 0;
    // Winning lines whose division had no dividend (a division nobody won that draw).
    std::int64_t unpriced_lines = 0;
    bool cancelled = false;
};

// Draws tested so far and in all; returning false stops after the draw in hand.
using BacktestProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A draw's dividends (as its latest result keeps them) by draw number.
using DividendsByDraw = std::map<std::int64_t, Dividends>;

// The options checked against the game: line and system counts from 0 to 20, a system
// size of 0 or from the game's smallest to 18, a positive draw count and something to
// play. ValueError with the message to show otherwise.
void check_backtest_options(const BacktestOptions& options);

// The draws a backtest of `count` draws judges: the indexes into `history` of its last
// `count` draws of the current number format, oldest first.
std::vector<std::size_t> backtest_targets(const std::string& game, const std::vector<DrawRecord>& history,
                                          int count);

// For each target draw, the run the generator makes from the draws before it alone (its
// hot, cold and overdue numbers and the learning weights given), every line and system
// judged by division against the draw beside a control of as many uniformly random lines
// and systems. Everything stays in memory.
BacktestReport run_backtest(const std::vector<DrawRecord>& history, const Learning& learning,
                            const BacktestOptions& options, const DividendsByDraw& dividends = {},
                            const BacktestProgress& progress = {});

// The tested draws' dividends from the results service, asked in spans of at most
// MAX_DRAW_RANGE_SPAN draws; draws it does not answer are left out. Throws the
// request's errors (DrawRangeError).
DividendsByDraw fetch_backtest_dividends(const std::string& game,
                                         const std::vector<std::int64_t>& draw_numbers,
                                         const OfficialSources& sources, HttpClient& http);

// The workspace's history of the game, read without seeding or changing any file, and
// its learning weights as they stand; ValueError when the workbook cannot be read.
struct BacktestInputs {
    std::vector<DrawRecord> history;
    Learning learning;
};
BacktestInputs read_backtest_inputs(const Workspace& workspace, const std::string& game);

// The draw numbers of the draws a backtest of the options judges.
std::vector<std::int64_t> backtest_draw_numbers(const std::vector<DrawRecord>& history,
                                                const BacktestOptions& options);

// The report as text: one row per division, then the totals.
std::string backtest_text(const BacktestReport& report);
// The text without the division table: what was tested, games, cost and winnings.
std::string backtest_totals_text(const BacktestReport& report);
// {game, draws, lines_played, cost, divisions: [{division, description, expected, low, high,
// picks, control, verdict}], winnings, return}; the last two only when known.
Json backtest_json(const BacktestReport& report);

}  // namespace bv
