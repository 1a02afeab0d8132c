/*
 * Tests the backtest, which plays picks and a random control against past draws and compares the
 * wins in each division with what the odds predict. Random histories check the expected counts and
 * the control, a history of one repeated line gives wins that can be worked out by hand, and the
 * rest cover rule changes, eligible draws, cancelling, refused options and fetching dividends.
 * Runs and random histories are both seeded, so changing a seed or the order of the random calls
 * changes the numbers the checks see.
 */
#include "workflows/backtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/game_rules.h"
#include "engine/odds.h"
#include "official/draw_range.h"
#include "support/local_http_server.h"

namespace bv {
namespace {

// Draw numbers well inside every game's current division rules.
constexpr std::int64_t FIRST_DRAW = 5000;

// Draws again until enough new numbers are found, so range less the excluded numbers must leave at
// least count of them or the loop never ends. The result is in drawing order, not sorted.
Numbers distinct_numbers(int count, int range, const Numbers& excluded, std::mt19937& generator) {
    Numbers numbers;
    while (static_cast<int>(numbers.size()) < count) {
        const int n = std::uniform_int_distribution<int>(1, range)(generator);
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end() &&
            std::find(excluded.begin(), excluded.end(), n) == excluded.end())
            numbers.push_back(n);
    }
    return numbers;
}

// A history of uniformly random draws of the game's current format.
std::vector<DrawRecord> random_history(const std::string& game, int draws, unsigned seed) {
    const GameRules& rules = game_rules(game);
    std::mt19937 generator(seed);
    std::vector<DrawRecord> history;
    for (int i = 0; i < draws; ++i) {
        DrawRecord draw;
        draw.draw_number = FIRST_DRAW + i;
        draw.main = distinct_numbers(rules.main, rules.range, {}, generator);
        // A Powerball comes from its own range and may equal a main number, so nothing is
        // excluded; supplementaries come from the same range as the main numbers and must differ
        // from them.
        draw.secondary = rules.has_powerball()
                             ? distinct_numbers(1, *rules.powerball_range, {}, generator)
                             : distinct_numbers(*rules.supp, rules.range, draw.main, generator);
        history.push_back(std::move(draw));
    }
    return history;
}

BacktestOptions options_for(const std::string& game, int draws, int lines, int systems, std::uint64_t seed) {
    BacktestOptions options;
    options.game = game;
    options.draws = draws;
    options.lines = lines;
    options.systems = systems;
    // Takes the size from the second of the game's options, whose text must start with a number.
    // Without systems the size stays 0.
    options.system_size = systems > 0 ? std::stoi(get_system_game_options(game).at(1)) : 0;
    options.seed = seed;
    return options;
}

// Divisions are numbered from 1 and the rows are taken to be in that order; at() throws if the
// report has no such row.
const BacktestDivision& division(const BacktestReport& report, int number) {
    return report.divisions.at(static_cast<std::size_t>(number - 1));
}

class BacktestByGame : public testing::TestWithParam<std::string_view> {};

TEST_P(BacktestByGame, ExpectedCountsAreTheExactOddsTimesTheLinesPlayed) {
    const std::string game(GetParam());
    const auto options = options_for(game, 20, 2, 2, 1);
    const auto report = run_backtest(random_history(game, 30, 5), Learning{}, options);
    const GameRules& rules = game_rules(game);
    // A system counts as all the lines it stands for: a Saturday Lotto system of 8 numbers covers
    // 28 lines of six, so two of them and two single lines would make 58 lines a draw.
    const auto lines_per_draw =
        2 + 2 * static_cast<std::uint64_t>(estimate_system_line_count(options.system_size, rules.main));
    ASSERT_EQ(report.draws, 20u);
    EXPECT_EQ(report.lines_played, 20 * lines_per_draw);
    // Here a system counts as one game, so each draw has two lines and two systems.
    EXPECT_EQ(report.games_played, 20 * 4);
    EXPECT_NEAR(report.cost, static_cast<double>(report.lines_played) * LINE_PRICE, 1e-9);
    const GameOdds odds = compute_odds(game);
    ASSERT_EQ(report.divisions.size(), odds.divisions.size());
    for (const auto& odds_row : odds.divisions) {
        const auto& row = division(report, odds_row.division);
        EXPECT_EQ(row.description, odds_row.description);
        const double exact = odds_row.probability * static_cast<double>(report.lines_played);
        // The tolerance grows with the value, because the expected counts of the top divisions are
        // far smaller than those of the commoner ones.
        EXPECT_NEAR(row.expected, exact, exact * 1e-9) << "division " << odds_row.division;
        EXPECT_LE(row.low, row.expected);
    }
}

// Uniform lines against uniform draws: each division's control count lands in its 95% range
// (at least 19 times in 20 for any one division, more often for the commonest ones; this
// seed's five games all do, and a range that ignored how a system's lines win together
// would not hold them).
TEST_P(BacktestByGame, TheControlStaysInsideItsRangeOverManyDraws) {
    const std::string game(GetParam());
    // One more draw than is tested, so that the first tested draw still has one before it.
    const auto report =
        run_backtest(random_history(game, 401, 11), Learning{}, options_for(game, 400, 20, 6, 4));
    ASSERT_EQ(report.draws, 400u);
    for (const auto& row : report.divisions) {
        EXPECT_GE(row.control, row.low) << "division " << row.division;
        EXPECT_LE(row.control, row.high) << "division " << row.division;
    }
}

INSTANTIATE_TEST_SUITE_P(Workflows, BacktestByGame, testing::ValuesIn(GAME_NAMES), [](const auto& info) {
    std::string name(info.param);
    // GoogleTest allows only letters, digits and underscores in these names, so the spaces go.
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
});

// Every draw is the same line, one that scores the full 85 against such a history, and the
// learning weights push the picks onto it.
struct ForcedHit : testing::Test {
    ForcedHit() {
        const Numbers line{2, 9, 16, 23, 31, 44};
        for (int i = 0; i < 30; ++i)
            history.push_back({FIRST_DRAW + i, "", line, {7, 8}});
        // So heavy that another line is never drawn: every pick is the drawn line.
        for (int n : line)
            learning.weights[std::to_string(n)] = 1000000000000LL;
    }
    std::vector<DrawRecord> history;
    Learning learning;
};

TEST_F(ForcedHit, APickThatKeepsHittingIsAboveChanceAndTheControlIsNot) {
    const auto report = run_backtest(history, learning, options_for("Saturday Lotto", 20, 2, 0, 9));
    const auto& first = division(report, 1);
    // Both lines equal the drawn line in all twenty draws, hence 40. By chance, a first division
    // in 40 lines is so rare that even the upper end of the range is 0.
    EXPECT_EQ(first.picks, 40);
    EXPECT_EQ(first.verdict, "above chance");
    EXPECT_EQ(first.control, 0);
    EXPECT_EQ(first.high, 0);
}

TEST_F(ForcedHit, WinningsAddTheKnownDividendsOfTheDrawsThatHaveThem) {
    DividendsByDraw dividends;
    // Known for two of the twenty tested draws; division 2 has no dividend in either.
    for (std::int64_t number : {FIRST_DRAW + 10, FIRST_DRAW + 29})
        dividends[number] = {{1, 1, 1000000.0}, {4, 50, 50.0}};
    const auto report =
        run_backtest(history, learning, options_for("Saturday Lotto", 20, 2, 0, 9), dividends);
    ASSERT_EQ(report.draws_with_dividends, 2u);
    double expected = 0;
    for (const auto& outcome : report.outcomes) {
        if (outcome.winnings)
            expected += *outcome.winnings;
    }
    ASSERT_TRUE(report.winnings);
    EXPECT_DOUBLE_EQ(*report.winnings, expected);
    // Two lines win the first division in each of the two draws; the dividend of division 4 adds
    // nothing.
    EXPECT_DOUBLE_EQ(*report.winnings, 4 * 1000000.0);
    // The return is measured against the cost of the two draws with dividends, not of all twenty.
    EXPECT_DOUBLE_EQ(*report.return_ratio, *report.winnings / (2 * 2 * LINE_PRICE));
    const Json json = backtest_json(report);
    EXPECT_DOUBLE_EQ(json["winnings"].get<double>(), *report.winnings);
    EXPECT_TRUE(json.contains("return"));
}

// Saturday Lotto's Division 6 asked for 1 or 2 winning numbers and both supplementaries
// before draw 4093 (Weekday Windfall's Division 6 today) and for 3 winning numbers since.
TEST(Backtest, EachDrawIsExpectedByTheDivisionRulesOfItsOwnDate) {
    auto history = random_history("Saturday Lotto", 40, 8);
    // Numbers the draws 4073 to 4112. The last 30 are tested, from 4083, which puts ten before the
    // change at 4093 and twenty from it on.
    for (std::size_t i = 0; i < history.size(); ++i)
        history[i].draw_number = 4073 + static_cast<std::int64_t>(i);
    const auto report = run_backtest(history, Learning{}, options_for("Saturday Lotto", 30, 2, 0, 1));
    const double before = compute_odds("Weekday Windfall").divisions[5].probability;
    const double since = compute_odds("Saturday Lotto").divisions[5].probability;
    const double exact = 2 * (10 * before + 20 * since);
    EXPECT_NEAR(division(report, 6).expected, exact, exact * 1e-9);
    // A report that spans both rules describes the division by the current one.
    EXPECT_EQ(division(report, 6).description, "3 winning numbers");
    EXPECT_EQ(report.rules_changed_at, 4093);
    EXPECT_NE(backtest_text(report).find("The divisions changed at draw 4093"), std::string::npos);
}

TEST(Backtest, TheSameSeedRepeatsTheReportAndAnotherSeedDoesNot) {
    const auto history = random_history("Powerball", 60, 2);
    const auto run = [&](std::uint64_t seed) {
        return backtest_json(run_backtest(history, Learning{}, options_for("Powerball", 50, 6, 2, seed)))
            .dump();
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

TEST(Backtest, JudgesOnlyTheLastDrawsOfTheCurrentFormat) {
    auto history = random_history("Oz Lotto", 8, 4);
    // Oz Lotto's draws before 1474 were drawn 7 from 45 and cannot be judged by today's divisions.
    history[0].draw_number = 1400;
    history[1].draw_number = 1401;
    // A row whose supplementaries are missing cannot be judged either.
    history[6].secondary.clear();
    // Indexes into the history: 0 and 1 are of the old format and 6 has no supplementaries.
    EXPECT_EQ(backtest_targets("Oz Lotto", history, 100), (std::vector<std::size_t>{2, 3, 4, 5, 7}));
    // The limit counts usable draws, so 5 is taken in place of the skipped 6.
    EXPECT_EQ(backtest_targets("Oz Lotto", history, 2), (std::vector<std::size_t>{5, 7}));
    const auto report = run_backtest(history, Learning{}, options_for("Oz Lotto", 100, 2, 0, 1));
    EXPECT_EQ(report.draws, 5u);
    EXPECT_EQ(report.outcomes.front().draw_number, FIRST_DRAW + 2);
}

TEST(Backtest, StopsWhenTheProgressSaysSoAndReportsTheDrawsDone) {
    std::vector<std::size_t> seen;
    const auto report =
        run_backtest(random_history("Set for Life", 20, 6), Learning{},
                     options_for("Set for Life", 10, 2, 0, 1), {}, [&](std::size_t done, std::size_t total) {
                         seen.push_back(done);
                         EXPECT_EQ(total, 10u);
                         // Called after each draw; the third call returns false, and that draw
                         // still counts.
                         return done < 3;
                     });
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.draws, 3u);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(report.lines_played, 6u);
}

struct OptionCase {
    const char* name;
    int lines, systems, system_size, draws;
    const char* message;
};

void PrintTo(const OptionCase& row, std::ostream* out) {
    *out << row.name;
}

class BacktestOptionsRefused : public testing::TestWithParam<OptionCase> {};

TEST_P(BacktestOptionsRefused, WithTheMessageToShow) {
    const auto& row = GetParam();
    // The values follow the member order of BacktestOptions, where the system size comes before
    // the number of systems; OptionCase has the two the other way round.
    BacktestOptions options{"Saturday Lotto", row.draws, row.lines, row.system_size, row.systems, 0};
    try {
        check_backtest_options(options);
        FAIL() << "accepted";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), row.message);
    }
}

// A count of 0 is allowed for lines or for systems alone; the NothingToPlay row shows that both at
// 0 are refused.
INSTANTIATE_TEST_SUITE_P(
    Workflows, BacktestOptionsRefused,
    testing::Values(
        OptionCase{"OneLine", 1, 0, 0, 10, "Prediction lines must be 0 or 2 to 20."},
        OptionCase{"TooManySystems", 2, 21, 8, 10, "System games must be 0 or 2 to 20."},
        OptionCase{"SystemTooSmall", 2, 2, 7, 10, "System size for Saturday Lotto must be 0 or 8 to 18."},
        OptionCase{"SystemsWithoutASize", 2, 2, 0, 10,
                   "Choose a system size before generating system games."},
        OptionCase{"NothingToPlay", 0, 0, 0, 10, "Select at least one game line or system to generate."},
        OptionCase{"NoDraws", 2, 0, 0, 0, "A backtest needs at least one draw."}),
    [](const auto& info) { return std::string(info.param.name); });

// The dividend depends on the draw number so that a mix-up between neighbouring draws shows: 1503
// % 7 is 5, which gives 15.5, while 1504 gives 16.5.
Json service_draw(std::int64_t number) {
    return Json::object(
        {{"DrawNumber", number},
         {"DrawDate", "2026-11-05T00:00:00"},
         {"PrimaryNumbers", {1, 2, 3, 4, 5, 6, 7}},
         {"SecondaryNumbers", {8}},
         {"Dividends", Json::array({Json::object({{"Division", 9},
                                                  {"BlocNumberOfWinners", 1000},
                                                  {"BlocDividend", 10.5 + double(number % 7)}})})}});
}

TEST(BacktestDividends, AreAskedFiftyDrawsAtATimeAndKeptByDrawNumber) {
    test::LocalHttpServer server;
    const std::string path{DRAW_RANGE_API_PATH};
    const auto body = [](std::int64_t from, std::int64_t to) {
        Json draws = Json::array();
        for (auto n = from; n <= to; ++n)
            draws.push_back(service_draw(n));
        return test::json_answer(Json::object({{"Draws", draws}}).dump());
    };
    server.answer_in_turn("POST", path, {body(1500, 1549), body(1550, 1559)});
    OfficialSources sources;
    sources.results_api_url = server.url();
    std::vector<std::int64_t> wanted;
    for (std::int64_t n = 1500; n < 1560; ++n)
        wanted.push_back(n);
    // Sixty draws need two requests, of fifty and ten, matching the two answers queued.
    const auto dividends = fetch_backtest_dividends("Powerball", wanted, sources, default_http_client());
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const auto& request : server.requests(path)) {
        const Json body = Json::parse(request.body);
        spans.emplace_back(body["MinDrawNo"].get<std::int64_t>(), body["MaxDrawNo"].get<std::int64_t>());
    }
    EXPECT_EQ(spans, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1500, 1549}, {1550, 1559}}));
    ASSERT_EQ(dividends.size(), 60u);
    EXPECT_EQ(dividends.at(1503).at(0).dividend, 10.5 + double(1503 % 7));
}

}  // namespace
}  // namespace bv
