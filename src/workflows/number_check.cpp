#include "workflows/number_check.h"

#include <exception>
#include <tuple>
#include <vector>

#include "common/text.h"
#include "engine/autonomous.h"
#include "engine/game_rules.h"
#include "engine/scoring.h"
#include "history/game_history.h"
#include "insights/analytics.h"

namespace bv {

namespace {

struct CheckInputs {
    GameRules rules;
    RuntimeHistory history;
    Numbers hot;
    Numbers cold;
    Numbers overdue;
};

CheckInputs read_inputs(const Workspace& workspace, const std::string& game_name,
                        const Numbers& cached_latest_numbers) {
    CheckInputs in;
    in.rules = game_rules(game_name);
    in.history = load_runtime_history(workspace, game_name, cached_latest_numbers);
    std::tie(in.hot, in.cold) = get_hot_cold(in.history.history_numbers);
    in.overdue = get_overdue_numbers(in.history.draws, in.rules.range);
    return in;
}

ReportSection check_section(const RunResult& entry, const std::string& summary) {
    ReportSection section{"My Number Check", "match.png", {}};
    ReportCard result;
    result.kind = ReportCard::Kind::Result;
    result.result = entry;
    section.cards.push_back(std::move(result));
    ReportCard insight;
    insight.kind = ReportCard::Kind::Insight;
    insight.title = "Check Results";
    insight.body = summary;
    insight.icon = "results.png";
    section.cards.push_back(std::move(insight));
    return section;
}

std::vector<std::string> snapshot_extra_lines(const std::string& game_name, const Draws& draws, int score,
                                              const NumberEntry& entry, const NumberCheckAnalysis& analysis,
                                              const GameRules& rules) {
    std::vector<std::string> lines = {"Checked entry score: " + std::to_string(score) + "/100"};
    if (draws.empty())
        lines.push_back(no_usable_draws_notice(game_name));
    if (!analysis.latest_main_numbers.empty()) {
        lines.push_back("Latest official hits: " + std::to_string(analysis.latest_main_hit_count) + "/" +
                        std::to_string(rules.main) + " main");
    }
    if (rules.has_powerball() && !entry.powerball.empty() && analysis.latest_bonus_number) {
        lines.push_back(std::string("Powerball check: ") +
                        (analysis.latest_bonus_hit ? "matched" : "did not match"));
    }
    return lines;
}

std::string check_status(const CheckInputs& in, const NumberCheckAnalysis& analysis) {
    const char* latest_status =
        analysis.latest_main_numbers.empty() ? "using history only" : "and latest official result";
    return trim("Checked your numbers against " + std::to_string(in.history.draws.size()) +
                " historical draws " + latest_status + ". " + in.history.status);
}

Numbers latest_list(const DrawRecord& draw) {
    Numbers numbers = draw.main;
    numbers.insert(numbers.end(), draw.secondary.begin(), draw.secondary.end());
    return numbers;
}

// The division line follows the summary's own lines, only when there is a draw to judge.
void judge_division(NumberCheck& check, const std::string& game_name, const NumberEntry& entry,
                    const Numbers& latest_numbers, const CheckDraw& draw, const GameRules& rules) {
    if (check.analysis.latest_main_numbers.empty())
        return;
    const DrawRecord judged_draw = split_latest_numbers(rules, latest_numbers);
    const LatestResult record = draw.given_draw ? LatestResult{} : draw.latest_result;
    check.division = judge_line(game_name, entry.main_numbers, entry.powerball, judged_draw, record,
                                draw.given_draw ? PRIZE_OF_TYPED_DRAW : PRIZE_NOT_PUBLISHED);
    check.summary += "\n" + division_summary_line(*check.division);
}

void run_steps(NumberCheck& check, const Workspace& workspace, const std::string& game_name,
               const NumberEntry& entry, const Numbers& cached_latest_numbers, const CheckDraw& draw) {
    const CheckInputs in = read_inputs(workspace, game_name, cached_latest_numbers);
    const int score = score_line(entry.main_numbers, in.hot, in.cold, in.rules.range);
    const Numbers latest_numbers =
        draw.given_draw ? latest_list(*draw.given_draw) : in.history.latest_numbers;
    check.analysis = analyze_number_entry(entry.main_numbers, entry.powerball, in.history.draws,
                                          latest_numbers, in.rules, in.hot, in.cold);
    check.summary = build_number_check_summary(entry.main_numbers, entry.powerball, check.analysis, in.rules);
    judge_division(check, game_name, entry, latest_numbers, draw, in.rules);

    RunResult result{"My Entry",         "Custom Check",
                     entry.main_numbers, entry.powerball.empty() ? "" : "Powerball",
                     entry.powerball,    score};
    check.report.sections.push_back(check_section(result, check.summary));
    const std::vector<RunResult> results = check.report.results();
    check.report.analytics_context =
        build_analytics_context(in.history.draws, in.history.history_numbers, results, in.rules.range);
    check.report.analytics_snapshot = build_analytics_snapshot(
        game_name, in.history.history_numbers, in.history.draws, in.hot, in.cold, in.overdue, results,
        snapshot_extra_lines(game_name, in.history.draws, score, entry, check.analysis, in.rules));
    check.report.status = check_status(in, check.analysis);
    save_run(workspace, game_name, {entry.main_numbers});
}

}  // namespace

NumberCheck perform_number_check(const Workspace& workspace, const std::string& game_name,
                                 const NumberEntry& entry, const Numbers& cached_latest_numbers,
                                 const CheckDraw& draw) {
    NumberCheck check;
    check.report.game = game_name;
    try {
        run_steps(check, workspace, game_name, entry, cached_latest_numbers, draw);
    } catch (const std::exception& error) {
        check.failure = error.what();
    }
    return check;
}

}  // namespace bv
