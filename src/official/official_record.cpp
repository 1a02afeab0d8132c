#include "official/official_record.h"

#include <vector>

#include "common/text.h"
#include "engine/game_rules.h"

namespace bv {

OfficialGameData build_official_data_error(std::string_view game_name, std::string_view message) {
    OfficialGameData record;
    record.error_form = true;
    record.game = std::string(game_name);
    record.status = "error";
    record.headline = std::string(game_name) + " official data unavailable";
    record.notes = std::string(message);
    return record;
}

std::string official_snapshot_text(const OfficialGameData& data) {
    std::vector<std::string> lines;
    auto line_if = [&](const char* label, const std::string& value) {
        if (!value.empty())
            lines.push_back(std::string(label) + value);
    };
    line_if("Headline: ", data.headline);
    lines.push_back("Public offer: " +
                    (data.offer_label.empty() ? std::string(OFFER_NOT_EXPOSED_TEXT) : data.offer_label));
    line_if("Schedule: ", data.draw_schedule);
    line_if("Numbers: ", data.number_rules);
    line_if("Prize rule: ", data.winning_summary);
    if (!data.latest_numbers.empty())
        lines.push_back("Latest numbers: " + format_numbers(data.latest_numbers));
    line_if("Results page: ", data.results_description);
    if (!data.status.empty() && data.status != "ok")
        lines.push_back("Status: " + data.status);
    line_if("Notes: ", data.notes);
    return join(lines, "\n");
}

}  // namespace bv
