/*
 * Replays past draws to compare the generator's picks with random play. For each target draw,
 * oldest first, it builds entries from the earlier draws alone, builds as many random control
 * entries, counts the winning lines of both by division and adds the chances that draw's rules
 * give. The running sums live in one Tally, which is turned into division rows with a chance
 * interval once the loop ends; the money totals come from the per-draw outcomes. Dividends are
 * fetched separately beforehand and passed in, so the replay itself makes no requests.
 */
#include "workflows/backtest.h"

#include <algorithm>
#include <map>

#include "common/errors.h"
#include "common/random.h"
#include "engine/ai_engine.h"
#include "engine/game_rules.h"
#include "engine/odds.h"
#include "engine/prize_divisions.h"
#include "engine/prizes.h"
#include "engine/system_divisions.h"
#include "history/game_history.h"
#include "insights/chance_interval.h"
#include "official/draw_range.h"
#include "workflows/generation_run.h"

namespace bv {

namespace {

// One entry as it is played: its numbers and, in a Powerball game, its Powerball.
struct Entry {
    Numbers numbers;
    // Empty in a game without a Powerball.
    Numbers powerball;
};

// The draws before the one in hand, in the two forms the run reads.
struct PriorHistory {
    // The main numbers of all earlier draws in one flat list. Repeats are kept, so a number drawn
    // five times stands in it five times.
    Numbers numbers;
    Draws draws;
};

// What every draw of one division rule set adds to the expected counts.
struct EntryChances {
    EntryLineChances line;
    // None when the run plays no system games.
    std::optional<EntryLineChances> system;
};

// Both count vectors are indexed by division number and grow when a higher division is first won;
// slot 0 is never reported.
struct Tally {
    std::vector<std::int64_t> picks;
    std::vector<std::int64_t> control;
    // rates[d][j]: the expected number of entries holding exactly j lines of division d.
    std::vector<std::vector<double>> rates;
    // Keyed by the address of the rule set, so the chances are worked out once per set and not
    // once per draw. This relies on division_rules_for returning a reference to the same object
    // for draws under the same rules.
    std::map<const DivisionRuleSet*, EntryChances> chances;
};

bool offered(const std::vector<std::string>& values, int value) {
    return std::find(values.begin(), values.end(), std::to_string(value)) != values.end();
}

Numbers full_range(int range) {
    Numbers numbers;
    for (int n = 1; n <= range; ++n)
        numbers.push_back(n);
    return numbers;
}

// A partial shuffle: step i swaps a random element from position i onwards into place i, so the
// first `count` places end up as a uniform choice without repeats. With range 5 and count 2, the
// first step picks among 5 numbers and the second among the 4 left. The count must not exceed the
// range, or the bounds of the distribution cross.
Numbers uniform_numbers(int count, int range, RandomEngine& engine) {
    Numbers numbers = full_range(range);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, numbers.size() - 1);
        std::swap(numbers[i], numbers[pick(engine)]);
    }
    numbers.resize(static_cast<std::size_t>(count));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// A system game card carries no Powerball, but a Powerball entry cannot be played
// without one: it gets one drawn like a line's.
Numbers system_powerball(const GameRules& rules, RandomEngine& engine) {
    if (!rules.has_powerball())
        return {};
    return {std::uniform_int_distribution<int>(1, *rules.powerball_range)(engine)};
}

std::vector<Entry> pick_entries(const PriorHistory& prior, const GameRules& rules, const Learning& learning,
                                const BacktestOptions& options, RandomEngine& engine) {
    // A run without past draws works on the flat range, as the run does.
    const Numbers pool = prior.numbers.empty() ? full_range(rules.range) : prior.numbers;
    const auto [hot, cold] = get_hot_cold(pool);
    // Taken from the real earlier draws even when the pool falls back to the flat range, so at the
    // start of the history it works on an empty list.
    const Numbers overdue = get_overdue_numbers(prior.draws, rules.range);
    std::vector<Entry> entries;
    for (auto& candidate :
         optimize_predictions(pool, overdue, rules, hot, cold, options.lines, learning, engine)) {
        // The bonus has to be made before candidate.line is moved into the entry on the next
        // statement. It is generated in every game but kept only where there is a Powerball.
        auto bonus = generate_bonus_numbers(candidate.line, rules, engine).second;
        entries.push_back({std::move(candidate.line), rules.has_powerball() ? std::move(bonus) : Numbers{}});
    }
    // Lines come first and systems after them from the same engine. Changing this order would
    // change the picks that a given seed produces.
    for (int i = 0; i < options.systems; ++i) {
        Numbers numbers = generate_system_numbers(pool, overdue, options.system_size, rules.range, engine);
        entries.push_back({std::move(numbers), system_powerball(rules, engine)});
    }
    return entries;
}

// Matches the picks in number and size of entries, so both sides play for the same cost, but no
// history or learning weight goes in.
std::vector<Entry> control_entries(const GameRules& rules, const BacktestOptions& options,
                                   RandomEngine& engine) {
    std::vector<Entry> entries;
    for (int i = 0; i < options.lines; ++i) {
        Numbers numbers = uniform_numbers(rules.main, rules.range, engine);
        entries.push_back({std::move(numbers), system_powerball(rules, engine)});
    }
    for (int i = 0; i < options.systems; ++i) {
        Numbers numbers = uniform_numbers(options.system_size, rules.range, engine);
        entries.push_back({std::move(numbers), system_powerball(rules, engine)});
    }
    return entries;
}

void add_counts(std::vector<std::int64_t>& counts, const SystemDivisions& won) {
    for (const auto& [division, lines] : won.lines) {
        // Winning division 6 on an empty vector grows it to 7 slots, the new ones at zero.
        if (counts.size() <= static_cast<std::size_t>(division))
            counts.resize(static_cast<std::size_t>(division) + 1, 0);
        counts[static_cast<std::size_t>(division)] += static_cast<std::int64_t>(lines);
    }
}

// Adds up, over draws and entries, how often an entry is expected to hold exactly `lines` winning
// lines of a division. Ten entries with a 0.02 chance of exactly one line add 0.2 to
// rates[division][1]. The sizes stay apart because one system can win several lines at once, which
// a single average would hide.
void add_rates(std::vector<std::vector<double>>& rates, const EntryLineChances& chances, int entries) {
    if (rates.size() < chances.chances.size())
        rates.resize(chances.chances.size());
    for (std::size_t division = 1; division < chances.chances.size(); ++division) {
        const auto& by_lines = chances.chances[division];
        auto& into = rates[division];
        if (into.size() < by_lines.size())
            into.resize(by_lines.size(), 0.0);
        // Starts at 1 because holding no winning line adds nothing to the count.
        for (std::size_t lines = 1; lines < by_lines.size(); ++lines)
            into[lines] += static_cast<double>(entries) * by_lines[lines];
    }
}

void add_expected(Tally& tally, const BacktestOptions& options, const DrawRecord& draw) {
    const DivisionRuleSet& rules = division_rules_for(options.game, draw.draw_number);
    auto found = tally.chances.find(&rules);
    if (found == tally.chances.end()) {
        // A system size of 0 asks for the chances of a single line. The system's chances are
        // worked out only when systems are played, as the size may be 0 otherwise.
        EntryChances chances{entry_line_chances(options.game, 0, draw.draw_number), std::nullopt};
        if (options.systems > 0)
            chances.system = entry_line_chances(options.game, options.system_size, draw.draw_number);
        found = tally.chances.emplace(&rules, std::move(chances)).first;
    }
    if (options.lines > 0)
        add_rates(tally.rates, found->second.line, options.lines);
    if (found->second.system)
        add_rates(tally.rates, *found->second.system, options.systems);
}

// What the winning lines of the draw pay, where its dividends say.
double add_winnings(const SystemDivisions& won, const Dividends& dividends, std::int64_t& unpriced) {
    double total = 0;
    for (const auto& [division, lines] : won.lines) {
        // A dividend is paid per line, so 2 lines at 25.50 add 51. A division without one adds
        // nothing to the total and its lines go to the unpriced count, so the gap shows in the
        // report.
        if (auto dividend = dividend_for(dividends, division))
            total += *dividend * static_cast<double>(lines);
        else
            unpriced += static_cast<std::int64_t>(lines);
    }
    return total;
}

// If one system stands for 28 lines, a run of 2 lines and 3 systems plays 2 + 3 * 28 = 86 lines
// per draw.
std::uint64_t lines_per_draw(const GameRules& rules, const BacktestOptions& options) {
    std::uint64_t lines = static_cast<std::uint64_t>(options.lines);
    if (options.systems > 0) {
        lines += static_cast<std::uint64_t>(options.systems) *
                 static_cast<std::uint64_t>(estimate_system_line_count(options.system_size, rules.main));
    }
    return lines;
}

void judge_draw(BacktestReport& report, Tally& tally, const DrawRecord& draw, const std::vector<Entry>& picks,
                const std::vector<Entry>& control, const DividendsByDraw& dividends) {
    // Stays null when the draw has no number or its dividends were not given. The outcome's
    // winnings are then left unset, which is different from 0: that means the dividends are known
    // and the picks won nothing priced.
    const Dividends* paid = nullptr;
    if (draw.draw_number) {
        auto found = dividends.find(*draw.draw_number);
        paid = found == dividends.end() ? nullptr : &found->second;
    }
    // The cost is 0 for now; finish_totals fills it in for every outcome.
    BacktestDrawOutcome outcome{draw.draw_number, draw.date, 0, std::nullopt};
    double winnings = 0;
    for (const auto& entry : picks) {
        const auto won = count_system_divisions(report.game, draw.draw_number, entry.numbers, entry.powerball,
                                                draw.main, draw.secondary);
        add_counts(tally.picks, won);
        if (paid)
            winnings += add_winnings(won, *paid, report.unpriced_lines);
    }
    // The control is only counted by division. Its winnings are not priced, so the report's money
    // figures concern the picks alone.
    for (const auto& entry : control) {
        add_counts(tally.control, count_system_divisions(report.game, draw.draw_number, entry.numbers,
                                                         entry.powerball, draw.main, draw.secondary));
    }
    if (paid)
        outcome.winnings = winnings;
    report.outcomes.push_back(std::move(outcome));
}

// A division past the end of the vector was never won, so it counts as zero.
std::int64_t count_at(const std::vector<std::int64_t>& counts, std::size_t division) {
    return division < counts.size() ? counts[division] : 0;
}

void finish_divisions(BacktestReport& report, const Tally& tally) {
    // Outcomes are stored oldest first, so the last one gives the newest rules. With no outcomes,
    // the rules are looked up without a draw number.
    const auto& newest = division_rules_for(
        report.game, report.outcomes.empty() ? std::nullopt : report.outcomes.back().draw_number);
    for (int division = 1; division <= newest.division_count(); ++division) {
        const auto index = static_cast<std::size_t>(division);
        // A division without rates gets an empty list, so the table still has a row for it.
        const auto interval = compound_poisson_interval(index < tally.rates.size() ? tally.rates[index]
                                                                                   : std::vector<double>{});
        BacktestDivision row;
        row.division = division;
        row.description = newest.descriptions[index - 1];
        row.expected = interval.expected;
        row.low = interval.low;
        row.high = interval.high;
        row.picks = count_at(tally.picks, index);
        row.control = count_at(tally.control, index);
        row.verdict = verdict_text(verdict_of(interval, row.picks));
        report.divisions.push_back(std::move(row));
    }
    // One entry is stored per rule set met, so more than one means the rules changed within the
    // tested draws.
    if (tally.chances.size() > 1)
        report.rules_changed_at = newest.first_draw;
}

void finish_totals(BacktestReport& report, const GameRules& rules) {
    const std::uint64_t per_draw = lines_per_draw(rules, report.options);
    const double cost_per_draw = static_cast<double>(per_draw) * LINE_PRICE;
    double winnings = 0, priced_cost = 0;
    for (auto& outcome : report.outcomes) {
        outcome.cost = cost_per_draw;
        if (outcome.winnings) {
            winnings += *outcome.winnings;
            // Only draws with known dividends count towards the ratio's cost, or the others would
            // look like losses. With 100 draws at 10 each, 60 of them with dividends, and 150 won,
            // the ratio is 150 / 600 = 0.25, not 150 / 1000.
            priced_cost += cost_per_draw;
            ++report.draws_with_dividends;
        }
    }
    // Taken from the outcomes and not from the options, so a cancelled run or a short history is
    // charged for the draws it really judged.
    report.draws = report.outcomes.size();
    report.games_played =
        static_cast<std::int64_t>(report.draws) * (report.options.lines + report.options.systems);
    report.lines_played = static_cast<std::uint64_t>(report.draws) * per_draw;
    report.cost = static_cast<double>(report.lines_played) * LINE_PRICE;
    if (report.draws_with_dividends > 0) {
        report.winnings = winnings;
        report.return_ratio = priced_cost > 0 ? winnings / priced_cost : 0.0;
    }
}

}  // namespace

void check_backtest_options(const BacktestOptions& options) {
    game_rules(options.game);
    if (options.draws < 1)
        throw ValueError("A backtest needs at least one draw.");
    if (!offered(line_count_options(), options.lines))
        throw ValueError("Prediction lines must be 0 or 2 to 20.");
    if (!offered(system_count_options(), options.systems))
        throw ValueError("System games must be 0 or 2 to 20.");
    // The message takes the second option as the smallest playable size, the first being 0 for no
    // system.
    if (!offered(get_system_game_options(options.game), options.system_size)) {
        throw ValueError("System size for " + options.game + " must be 0 or " +
                         get_system_game_options(options.game).at(1) + " to 18.");
    }
    // Size 0 passes the check above because a run without systems uses it; here it is refused once
    // systems are wanted.
    if (options.systems > 0 && options.system_size == 0)
        throw ValueError(SYSTEM_SIZE_REQUIRED_MESSAGE);
    if (options.lines == 0 && options.systems == 0)
        throw ValueError(NOTHING_TO_GENERATE_MESSAGE);
}

std::vector<std::size_t> backtest_targets(const std::string& game, const std::vector<DrawRecord>& history,
                                          int count) {
    std::vector<std::size_t> targets;
    // Walks from the newest draw back. The test reads i before lowering it, so the body sees size
    // - 1 down to 0 and an empty history ends at once, although the index is unsigned. Draws that
    // are skipped do not use up the count: with 5 draws, a problem at index 3 and a count of 3,
    // the targets are 4, 2 and 1, then reversed to 1, 2, 4.
    for (std::size_t i = history.size(); i-- > 0 && static_cast<int>(targets.size()) < count;) {
        if (draw_problem(game, history[i]).empty() &&
            !division_rules_for(game, history[i].draw_number).older_format)
            targets.push_back(i);
    }
    std::reverse(targets.begin(), targets.end());
    return targets;
}

BacktestReport run_backtest(const std::vector<DrawRecord>& history, const Learning& learning,
                            const BacktestOptions& options, const DividendsByDraw& dividends,
                            const BacktestProgress& progress) {
    check_backtest_options(options);
    const GameRules& rules = game_rules(options.game);
    BacktestReport report;
    report.game = options.game;
    report.options = options;
    // Two streams from one seed: the control never depends on how much the picks drew.
    RandomEngine pick_engine = seeded_engine(options.seed);
    // Derived from the seed by a fixed change, so one seed reproduces both streams while they
    // start from different states.
    RandomEngine control_engine = seeded_engine(options.seed ^ 0x9e3779b97f4a7c15ULL);
    Tally tally;
    PriorHistory prior;
    const auto targets = backtest_targets(options.game, history, options.draws);
    std::size_t next = 0;
    for (std::size_t done = 0; done < targets.size(); ++done) {
        // Adds the draws up to but not including the target, so the picks never see the result
        // they are judged against. The index only moves forward: targets 3 and 5 add draws 0 to 2,
        // then 3 and 4. Draws that are no targets themselves still count as history.
        for (; next < targets[done]; ++next) {
            prior.numbers.insert(prior.numbers.end(), history[next].main.begin(), history[next].main.end());
            prior.draws.push_back(history[next].main);
        }
        const DrawRecord& draw = history[targets[done]];
        const auto picks = pick_entries(prior, rules, learning, options, pick_engine);
        const auto control = control_entries(rules, options, control_engine);
        judge_draw(report, tally, draw, picks, control, dividends);
        add_expected(tally, options, draw);
        // Asked after the draw has been judged, so that draw stays in the report. A false after
        // the last draw does not mark the run cancelled, as everything was tested.
        if (progress && !progress(done + 1, targets.size()) && done + 1 < targets.size()) {
            report.cancelled = true;
            break;
        }
    }
    // Also runs after a cancel, so the report covers the draws judged until then.
    finish_divisions(report, tally);
    finish_totals(report, rules);
    return report;
}

// Uses the same target choice as run_backtest, so the numbers match the draws it will judge.
// Targets without a number are left out, as no dividends can be looked up for them.
std::vector<std::int64_t> backtest_draw_numbers(const std::vector<DrawRecord>& history,
                                                const BacktestOptions& options) {
    std::vector<std::int64_t> numbers;
    for (std::size_t index : backtest_targets(options.game, history, options.draws)) {
        if (history[index].draw_number)
            numbers.push_back(*history[index].draw_number);
    }
    return numbers;
}

DividendsByDraw fetch_backtest_dividends(const std::string& game,
                                         const std::vector<std::int64_t>& draw_numbers,
                                         const OfficialSources& sources, HttpClient& http) {
    std::vector<std::int64_t> wanted = draw_numbers;
    // Sorted and without repeats, because the spans below are built from rising differences.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    DividendsByDraw out;
    for (std::size_t first = 0; first < wanted.size();) {
        // One span: draws in a row, at most the service's limit.
        std::size_t last = first;
        // Gaps are allowed inside a span: with a limit of 10, draws 5, 8 and 20 make the spans 5
        // to 8 and 20 to 20. The answer may therefore bring draws nobody listed, which judge_draw
        // simply never looks up.
        while (last + 1 < wanted.size() && wanted[last + 1] - wanted[first] < MAX_DRAW_RANGE_SPAN)
            ++last;
        // An error here passes straight to the caller, and the dividends of earlier spans are lost
        // with it.
        const auto answer = fetch_draw_range(game, wanted[first], wanted[last], sources, http);
        for (const auto& draw : answer.draws) {
            // A draw with an empty dividend list is left out, so judge_draw treats its winnings as
            // unknown and not as zero.
            if (!draw.dividends.empty() && draw.draw_number.number)
                out[*draw.draw_number.number] = draw.dividends;
        }
        first = last + 1;
    }
    return out;
}

BacktestInputs read_backtest_inputs(const Workspace& workspace, const std::string& game) {
    BacktestInputs inputs;
    GameHistory history = load_game_draw_records(existing_game_data_file(workspace, game), game);
    // The loader's own status text is preferred as the message, since it may say why nothing was
    // read; the general wording is used when there is none.
    if (history.draws.empty())
        throw ValueError(history.status.empty() ? "No draws to test for " + game + "." : history.status);
    inputs.history = std::move(history.draws);
    inputs.learning = load_learning(workspace);
    return inputs;
}

}  // namespace bv
