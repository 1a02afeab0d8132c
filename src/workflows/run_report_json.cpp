#include "workflows/run_report_json.h"

#include <sstream>

#include "engine/game_rules.h"

namespace bv {

namespace {

Json card_to_json(const ReportCard& card) {
    Json object = Json::object();
    if (card.kind == ReportCard::Kind::Result) {
        object["kind"] = "result";
        const Json result = to_json(card.result);
        for (const auto& [key, value] : result.items())
            object[key] = value;
    } else {
        object["kind"] = "insight";
        object["title"] = card.title;
        object["body"] = card.body;
        object["icon"] = card.icon;
    }
    return object;
}

void write_result_card(std::ostringstream& out, const RunResult& result) {
    out << result.title;
    if (result.score)
        out << "  [Score " << *result.score << "%]";
    out << "\n  " << format_numbers(result.numbers) << "\n";
    if (!result.bonus_numbers.empty()) {
        out << "  " << result.bonus_label << ": " << format_numbers(result.bonus_numbers) << "\n";
    }
}

void write_insight_card(std::ostringstream& out, const ReportCard& card) {
    out << card.title << "\n";
    std::istringstream body(card.body);
    for (std::string line; std::getline(body, line);)
        out << "  " << line << "\n";
}

}  // namespace

Json run_report_to_json(const RunReport& report) {
    Json sections = Json::array();
    for (const auto& section : report.sections) {
        Json cards = Json::array();
        for (const auto& card : section.cards)
            cards.push_back(card_to_json(card));
        Json object = Json::object();
        object["title"] = section.title;
        object["icon"] = section.icon;
        object["cards"] = std::move(cards);
        sections.push_back(std::move(object));
    }
    Json results = Json::array();
    for (const auto& result : report.results())
        results.push_back(to_json(result));

    Json document = Json::object();
    document["game"] = report.game;
    document["status"] = report.status;
    document["sections"] = std::move(sections);
    document["results"] = std::move(results);
    Json dna_cards = Json::array();
    for (const auto& [title, body] : report.dna_cards) {
        Json card = Json::object();
        card["title"] = title;
        card["body"] = body;
        dna_cards.push_back(std::move(card));
    }
    document["dna_cards"] = std::move(dna_cards);
    document["analytics_snapshot"] = report.analytics_snapshot;
    return document;
}

std::string format_run_report_text(const RunReport& report) {
    std::ostringstream out;
    bool first = true;
    for (const auto& section : report.sections) {
        out << (first ? "" : "\n") << "== " << section.title << " ==\n";
        first = false;
        for (const auto& card : section.cards) {
            if (card.kind == ReportCard::Kind::Result) {
                write_result_card(out, card.result);
            } else {
                write_insight_card(out, card);
            }
        }
    }
    if (!report.status.empty())
        out << (first ? "" : "\n") << report.status << "\n";
    return out.str();
}

}  // namespace bv
