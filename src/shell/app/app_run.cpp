// The runs and number checks of the main window: the results area, the analytics and
// the CSV export of the current run.
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "common/errors.h"
#include "common/workspace.h"
#include "engine/odds.h"
#include "maintenance/csv_export.h"
#include "shell/app/app.h"
#include "shell/app/maintenance_controller.h"
#include "shell/panels/chart_tabs.h"
#include "shell/panels/results_area.h"
#include "shell/panels/sidebar.h"
#include "shell/panels/snapshot_panel.h"
#include "shell/support/action_errors.h"
#include "workflows/generation_run.h"

namespace bv::shell {
namespace {

// A run that ended part-way; the startup sequence shows its message.
class RunFailure : public Error {
public:
    using Error::Error;
};

}  // namespace

void App::run(std::function<void(const std::optional<std::string>& log_failure)> logged) {
    const RunChoices sidebar_choices = sidebar_->run_choices();
    GenerationChoices choices;
    choices.game = sidebar_choices.game;
    choices.line_count = sidebar_choices.line_count;
    choices.system_size = sidebar_choices.system_size;
    choices.system_count = sidebar_choices.system_count;
    choices.systems_only = sidebar_choices.systems_only;
    choices.cached_latest_numbers = live_.cached_latest_numbers(choices.game);

    auto outcome = std::make_shared<GenerationRun>();
    {
        const ResultsArea::Rebuild rebuild(*results_);
        run_.clear_results();
        run_.run_game = choices.game;
        *outcome = prepare_generation_run(current_workspace(), choices);
        if (outcome->stage == RunStage::Stopped) {
            show_empty_state();
            set_status(outcome->report.status);
            if (logged)
                logged(std::nullopt);
            return;
        }
        render_report(outcome->report);
        show_results_game();
        if (outcome->stage != RunStage::Prepared)
            throw RunFailure(*outcome->failure);
        run_.last_run_dna = outcome->report.dna;
        run_.last_run_dna_cards = outcome->report.dna_cards;
        install_analytics_context(outcome->report.analytics_context.value_or(empty_analytics_context()));
        set_analytics_snapshot(outcome->report.analytics_snapshot);
        set_status(outcome->report.status);
    }
    // The log entry may wait for another process's lock: the run is on screen meanwhile.
    writes_.run([outcome, workspace = current_workspace()] { finish_generation_run(workspace, *outcome); },
                [this, outcome, game = choices.game, logged = std::move(logged)] {
                    if (!outcome->failure && !live_.live_game_cache.count(game))
                        refresh_official_data(false);
                    if (logged)
                        logged(outcome->failure);
                });
}

void App::generate_picks() {
    try {
        run();
    } catch (const std::exception&) {
        // The cards made before the failure stay on screen; the button reports nothing,
        // nor does a run log that could not be written.
    }
}

void App::render_report(const RunReport& report) {
    run_.run_game = report.game;
    // Every system game of a run has the same size: its odds are worked out once.
    std::map<std::size_t, std::string> odds_lines;
    auto odds_line = [&](const RunResult& r) -> const std::string& {
        auto [found, added] = odds_lines.try_emplace(r.numbers.size());
        if (added) {
            try {
                found->second = system_odds_line(report.game, static_cast<int>(r.numbers.size()));
            } catch (const Error&) {
                // A size the game does not offer has no odds to show.
            }
        }
        return found->second;
    };
    for (const auto& section : report.sections) {
        results_->add_section(section.title, section.icon);
        for (const auto& card : section.cards) {
            if (card.kind == ReportCard::Kind::Result) {
                const auto& r = card.result;
                const std::string title = r.title.empty() ? r.type : r.title;
                static const std::string no_note;
                const std::string& note = r.type == "System Game" ? odds_line(r) : no_note;
                results_->add_result_card(title, r.numbers, r.score, r.bonus_label, r.bonus_numbers, note);
                run_.last_results.push_back(
                    RunResult{title, r.type, r.numbers, r.bonus_label, r.bonus_numbers, r.score});
            } else {
                results_->add_insight_card(card.title, card.body,
                                           card.icon.empty() ? "results.png" : card.icon);
            }
        }
    }
}

void App::install_analytics_context(AnalyticsContext context) {
    run_.analytics_context = std::move(context);
    snapshot_panel_->chart_tabs().context_changed();
}

void App::set_analytics_snapshot(const std::string& text) {
    run_.current_analytics_snapshot = text;
    render_snapshot();
}

void App::export_run_csv() {
    if (maintenance_->file_job_running())
        return;
    const QString title = windowTitle();
    if (run_.last_results.empty()) {
        dialogs().show_info(this, title, "Generate some results before exporting.");
        return;
    }
    FileDialogRequest request;
    request.title = "Export Run CSV";
    request.start_folder = QString::fromStdString(workspace_.runtime_root.string());
    request.default_suffix = "csv";
    request.filters = {"CSV Files (*.csv)"};
    const auto target = dialogs().ask_save_file(this, request);
    if (!target || target->isEmpty())
        return;
    auto failure = std::make_shared<std::optional<std::string>>();
    // The worker writes a copy: a run made meanwhile does not change what is exported. The
    // odds at the top are those of the game the lines were made for.
    maintenance_->run_file_job(
        "Exporting the run...",
        [failure, file = target->toStdString(), results = run_.last_results, cards = run_.last_run_dna_cards,
         game = run_.run_game.empty() ? selected_game() : run_.run_game] {
            *failure = capture_failure([&] { write_run_csv(file, results, cards, game); },
                                       "Could not export the run:\n");
        },
        [this, title, failure, target = *target] {
            if (report_failure(dialogs(), this, title, *failure))
                dialogs().show_info(this, title, "Exported current run to:\n" + target);
        });
}

}  // namespace bv::shell
