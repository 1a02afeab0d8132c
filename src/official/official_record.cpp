#include "official/official_record.h"

#include <vector>

#include "common/text.h"
#include "engine/game_rules.h"

namespace bv {

namespace {

Numbers whole_numbers(const OfficialGameData& data, const char* key) {
    Numbers numbers;
    if (!data.is_object() || !data.contains(key) || !data[key].is_array())
        return numbers;
    for (const auto& value : data[key]) {
        if (value.is_number_integer())
            numbers.push_back(value.get<int>());
    }
    return numbers;
}

}  // namespace

OfficialGameData build_official_data_error(std::string_view game_name, std::string_view message) {
    OfficialGameData record = Json::object();
    record["game"] = std::string(game_name);
    record["status"] = "error";
    record["headline"] = std::string(game_name) + " official data unavailable";
    record["notes"] = std::string(message);
    for (const char* key :
         {"play_url", "how_to_play_url", "results_url", "play_description", "results_description",
          "number_rules", "draw_schedule", "winning_summary", "offer_label", "page_timestamp"})
        record[key] = "";
    record["latest_numbers"] = Json::array();
    return record;
}

std::string official_snapshot_text(const OfficialGameData& data) {
    std::vector<std::string> lines;
    auto line_if = [&](const char* label, const char* key) {
        std::string value = json_string(data, key);
        if (!value.empty())
            lines.push_back(std::string(label) + value);
    };
    line_if("Headline: ", "headline");
    std::string offer = json_string(data, "offer_label");
    lines.push_back("Public offer: " + (offer.empty() ? std::string(OFFER_NOT_EXPOSED_TEXT) : offer));
    line_if("Schedule: ", "draw_schedule");
    line_if("Numbers: ", "number_rules");
    line_if("Prize rule: ", "winning_summary");
    Numbers latest = whole_numbers(data, "latest_numbers");
    if (!latest.empty())
        lines.push_back("Latest numbers: " + format_numbers(latest));
    line_if("Results page: ", "results_description");
    std::string status = json_string(data, "status");
    if (!status.empty() && status != "ok")
        lines.push_back("Status: " + status);
    line_if("Notes: ", "notes");
    return join(lines, "\n");
}

}  // namespace bv
