#include "workflows/run_insights.h"

#include "history/game_history.h"

#include "insights/analytics.h"
#include "insights/draw_dna.h"

namespace bv {

namespace {

ReportCard insight_card(const DnaCard& card) {
    ReportCard insight;
    insight.kind = ReportCard::Kind::Insight;
    insight.title = card.first;
    insight.body = card.second;
    insight.icon = "chart.png";
    return insight;
}

}  // namespace

void add_run_insights(RunReport& report, const RunInputs& inputs) {
    const std::vector<RunResult> results = report.results();
    if (!results.empty()) {
        report.dna = build_run_dna(results, inputs.rules, inputs.hot, inputs.cold, inputs.overdue,
                                   inputs.latest_numbers);
        report.dna_cards = build_run_dna_cards(*report.dna);
        ReportSection section{"AI Draw DNA", "chart.png", {}};
        for (const auto& card : report.dna_cards)
            section.cards.push_back(insight_card(card));
        report.sections.push_back(std::move(section));
    }
    report.analytics_context =
        build_analytics_context(inputs.draws, inputs.history_numbers, results, inputs.rules.range);
    std::vector<std::string> extra_lines;
    if (inputs.draws.empty())
        extra_lines.push_back(no_usable_draws_notice(report.game));
    report.analytics_snapshot =
        build_analytics_snapshot(report.game, inputs.history_numbers, inputs.draws, inputs.hot, inputs.cold,
                                 inputs.overdue, results, extra_lines);
}

}  // namespace bv
