#include "workflows/generation_run.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include "engine/ai_engine.h"
#include "engine/autonomous.h"
#include "engine/scoring.h"
#include "history/game_history.h"
#include "workflows/run_insights.h"

namespace bv {

namespace {

ReportCard result_card(RunResult result) {
    ReportCard card;
    card.kind = ReportCard::Kind::Result;
    card.result = std::move(result);
    return card;
}

void stop(GenerationRun& run, const char* message) {
    run.stage = RunStage::Stopped;
    run.report.stopped = true;
    run.report.status = message;
}

RunInputs read_inputs(const Workspace& workspace, const GenerationChoices& choices) {
    RunInputs inputs;
    inputs.rules = game_rules(choices.game);
    RuntimeHistory history = load_runtime_history(workspace, choices.game, choices.cached_latest_numbers);
    inputs.history_numbers = std::move(history.history_numbers);
    inputs.draws = std::move(history.draws);
    inputs.latest_numbers = std::move(history.latest_numbers);
    inputs.history_status = std::move(history.status);
    std::tie(inputs.hot, inputs.cold) = get_hot_cold(inputs.history_numbers);
    inputs.overdue = get_overdue_numbers(inputs.draws, inputs.rules.range);
    return inputs;
}

void add_prediction_lines(RunReport& report, const RunInputs& in, int line_count, const Learning& learning) {
    const auto candidates =
        optimize_predictions(in.history_numbers, in.overdue, in.rules, in.hot, in.cold, line_count, learning);
    if (candidates.empty())
        return;
    const int best_score =
        std::max_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return a.score < b.score;
        })->score;
    ReportSection section{"Predictions", "numbers.png", {}};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto& candidate = candidates[i];
        auto [bonus_label, bonus_numbers] = generate_bonus_numbers(candidate.line, in.rules);
        std::string title = "Game " + std::to_string(i + 1);
        if (candidate.score == best_score)
            title += " BEST";
        section.cards.push_back(result_card({std::move(title), "Game", candidate.line, std::move(bonus_label),
                                             std::move(bonus_numbers), candidate.score}));
    }
    report.sections.push_back(std::move(section));
}

void add_system_games(RunReport& report, const RunInputs& in, int system_size, int system_count) {
    // The section heading is shown before its first card is drawn.
    report.sections.push_back({system_count == 1 ? "System Game" : "System Games", "star.png", {}});
    auto& cards = report.sections.back().cards;
    for (int index = 1; index <= system_count; ++index) {
        Numbers numbers =
            generate_system_numbers(in.history_numbers, in.overdue, system_size, in.rules.range);
        const int score = score_line(numbers, in.hot, in.cold, in.rules.range);
        // A Powerball system entry is only ever played with a Powerball, chosen as a line's is.
        std::string bonus_label;
        Numbers bonus_numbers;
        if (in.rules.has_powerball())
            std::tie(bonus_label, bonus_numbers) = generate_bonus_numbers(numbers, in.rules);
        cards.push_back(result_card(
            {"System " + std::to_string(system_size) + " Game " + std::to_string(index), "System Game",
             std::move(numbers), std::move(bonus_label), std::move(bonus_numbers), score}));
    }
}

void compute_steps(GenerationRun& run, const Workspace& workspace, const GenerationChoices& choices) {
    const int line_count = choices.systems_only ? 0 : choices.line_count;
    if (choices.system_count > 0 && choices.system_size == 0)
        return stop(run, SYSTEM_SIZE_REQUIRED_MESSAGE);
    if (line_count == 0 && choices.system_count == 0)
        return stop(run, NOTHING_TO_GENERATE_MESSAGE);

    run.inputs = read_inputs(workspace, choices);
    if (line_count > 0)
        add_prediction_lines(run.report, *run.inputs, line_count, load_learning(workspace));
    if (choices.system_size > 0 && choices.system_count > 0) {
        add_system_games(run.report, *run.inputs, choices.system_size, choices.system_count);
    }
}

}  // namespace

GenerationRun compute_generation_run(const Workspace& workspace, const GenerationChoices& choices) {
    GenerationRun run;
    run.report.game = choices.game;
    try {
        compute_steps(run, workspace, choices);
    } catch (const std::exception& error) {
        run.failure = error.what();
    }
    return run;
}

GenerationRun prepare_generation_run(const Workspace& workspace, const GenerationChoices& choices) {
    GenerationRun run = compute_generation_run(workspace, choices);
    if (run.stage != RunStage::Computed || run.failure || !run.inputs)
        return run;
    try {
        add_run_insights(run.report, *run.inputs);
    } catch (const std::exception& error) {
        run.failure = error.what();
        return run;
    }
    run.report.status = run.inputs->history_status;
    run.stage = RunStage::Prepared;
    return run;
}

void finish_generation_run(const Workspace& workspace, GenerationRun& run) {
    if (run.stage != RunStage::Prepared || run.failure)
        return;
    try {
        Draws lines;
        for (const auto& result : run.report.results())
            lines.push_back(result.numbers);
        save_run(workspace, run.report.game, lines);
        run.stage = RunStage::Logged;
    } catch (const std::exception& error) {
        run.failure = error.what();
    }
}

GenerationRun perform_generation_run(const Workspace& workspace, const GenerationChoices& choices,
                                     const std::optional<std::string>& vault_batch) {
    GenerationRun run = prepare_generation_run(workspace, choices);
    if (vault_batch && run.stage == RunStage::Prepared && !run.failure) {
        try {
            run.saved_lines =
                add_saved_lines(run.report.game, run.report.results(), workspace.vault(), *vault_batch);
        } catch (const std::exception& error) {
            run.failure = error.what();
        }
    }
    finish_generation_run(workspace, run);
    return run;
}

}  // namespace bv
