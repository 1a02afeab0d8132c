#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include "maintenance/csv_export.h"
#include "shell/app/app.h"
#include "shell/widgets/chart_canvas.h"
#include "workflows/generation_run.h"
#include "workflows/run_insights.h"

namespace bv::shell {
namespace {

int menu_value(const QComboBox* menu) {
    bool ok = false;
    const int value = menu->currentText().toInt(&ok);
    return ok ? value : 0;
}

// A run that ended part-way; the startup sequence shows its message.
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

void App::run() {
    clear_frame(results_frame);
    last_results.clear();
    last_run_dna.reset();
    last_run_dna_cards.clear();

    GenerationChoices choices;
    choices.game = selected_game();
    choices.line_count = menu_value(lines_menu);
    choices.system_size = menu_value(systems_menu);
    choices.system_count = menu_value(system_game_count_menu);
    choices.systems_only = system_only_var();
    if (auto cached = live_game_cache.find(choices.game); cached != live_game_cache.end()) {
        const auto& numbers = cached->second.value("latest_numbers", Json::array());
        if (numbers.is_array()) {
            for (const auto& number : numbers) {
                if (number.is_number_integer())
                    choices.cached_latest_numbers.push_back(number.get<int>());
            }
        }
    }

    GenerationRun outcome = compute_generation_run(choices);
    if (outcome.report.stopped) {
        show_empty_state();
        set_status(outcome.report.status);
        return;
    }
    if (!outcome.failure && outcome.inputs) {
        try {
            add_run_insights(outcome.report, *outcome.inputs);
        } catch (const std::exception& error) {
            outcome.failure = error.what();
        }
    }
    render_report(outcome.report);
    if (outcome.failure)
        throw RunFailure(*outcome.failure);
    last_run_dna = outcome.report.dna;
    last_run_dna_cards = outcome.report.dna_cards;
    install_analytics_context(outcome.report.analytics_context.value_or(empty_analytics_context()));
    set_analytics_snapshot(outcome.report.analytics_snapshot);

    finish_generation_run(outcome);
    set_status(outcome.report.status);
    if (outcome.failure)
        throw RunFailure(*outcome.failure);
    if (!live_game_cache.count(choices.game))
        refresh_official_data(false);
}

void App::generate_picks() {
    try {
        run();
    } catch (const std::exception&) {
        // The cards made before the failure stay on screen; the button reports nothing.
    }
}

void App::render_report(const RunReport& report) {
    for (const auto& section : report.sections) {
        add_section(section.title, section.icon);
        for (const auto& card : section.cards) {
            if (card.kind == ReportCard::Kind::Result) {
                const auto& r = card.result;
                add_result_card(r.title.empty() ? r.type : r.title, r.type, r.numbers, r.score, r.bonus_label,
                                r.bonus_numbers);
            } else {
                add_insight_card(card.title, card.body, card.icon.empty() ? "results.png" : card.icon);
            }
        }
    }
}

std::string App::get_active_chart_tab_name() const {
    if (!chart_tabs || chart_tabs->currentIndex() < 0)
        return "Overview";
    return chart_tabs->tabText(chart_tabs->currentIndex()).toStdString();
}

void App::render_chart_tab(const std::optional<std::string>& tab_name) {
    const std::string name = tab_name.value_or(get_active_chart_tab_name());
    if (name.empty() || _rendered_chart_tabs.count(name))
        return;
    const auto frame = chart_tab_frames.find(name);
    if (frame == chart_tab_frames.end())
        return;
    const AnalyticsTabFigure tab = analytics_tab_figure(name, &analytics_context);
    draw_figure(frame->second, tab.figure);
    _rendered_chart_tabs.insert(name);
}

void App::schedule_chart_poll() {
    // The timer belongs to the window, so the poll ends for good with it.
    QTimer::singleShot(CHART_TAB_POLL_MS, this, [this] { poll_chart_tab_selection(); });
}

void App::poll_chart_tab_selection() {
    const std::string name = get_active_chart_tab_name();
    if (name != _last_chart_tab_name) {
        _last_chart_tab_name = name;
        render_chart_tab(name);
    }
    schedule_chart_poll();
}

void App::set_analytics_context(const Draws& draws, const Numbers& historical_numbers,
                                const std::vector<RunResult>& results, int max_number) {
    install_analytics_context(build_analytics_context(draws, historical_numbers, results, max_number));
}

void App::install_analytics_context(AnalyticsContext context) {
    analytics_context = std::move(context);
    _rendered_chart_tabs.clear();
    for (auto& [name, frame] : chart_tab_frames)
        clear_frame(frame);
    render_chart_tab();
}

void App::set_analytics_snapshot(const std::string& text) {
    current_analytics_snapshot = text;
    if (analytics_summary_label)
        render_snapshot();
}

void App::export_run_csv() {
    const QString title = windowTitle();
    if (last_results.empty()) {
        dialogs().show_info(this, title, "Generate some results before exporting.");
        return;
    }
    FileDialogRequest request;
    request.title = "Export Run CSV";
    request.start_folder = QString::fromStdString(runtime_root.string());
    request.default_suffix = "csv";
    request.filters = {"CSV Files (*.csv)"};
    const auto target = dialogs().ask_save_file(this, request);
    if (!target || target->isEmpty())
        return;
    try {
        write_run_csv(target->toStdString(), last_results, last_run_dna_cards);
    } catch (const std::exception& error) {
        dialogs().show_error(this, title, QString("Could not export the run:\n%1").arg(error.what()));
        return;
    }
    dialogs().show_info(this, title, "Exported current run to:\n" + *target);
}

}  // namespace bv::shell
