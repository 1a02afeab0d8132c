#include "support/official_records.h"

namespace bv::test {

namespace {

std::optional<double> real_of(const Json& value) {
    return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
}

Dividends dividends_of(const Json& list) {
    Dividends dividends;
    if (!list.is_array())
        return dividends;
    for (const auto& entry : list) {
        dividends.push_back({static_cast<int>(json_whole_number(json_member(entry, "division")).value_or(0)),
                             json_whole_number(json_member(entry, "winners")),
                             real_of(json_member(entry, "dividend"))});
    }
    return dividends;
}

}  // namespace

LatestResult latest_result_of(const Json& object) {
    LatestResult result;
    result.draw_number = draw_number_from_json(json_member(object, "draw_number"));
    result.draw_date = json_string(object, "draw_date");
    result.draw_display_name = json_string(object, "draw_display_name");
    result.main_numbers = json_int_list(object, "main_numbers");
    result.secondary_numbers = json_int_list(object, "secondary_numbers");
    result.all_numbers = json_int_list(object, "all_numbers");
    result.division_one_winners = json_whole_number(json_member(object, "division_one_winners"));
    result.division_one_amount = real_of(json_member(object, "division_one_amount"));
    result.division_one_total = real_of(json_member(object, "division_one_total"));
    result.dividends = dividends_of(json_member(object, "dividends"));
    return result;
}

OfficialGameData official_record_of(const Json& object) {
    OfficialGameData data;
    data.error_form = json_string(object, "status") == "error" && !object.contains("play_title");
    data.game = json_string(object, "game");
    data.headline = json_string(object, "headline");
    data.play_title = json_string(object, "play_title");
    data.play_heading = json_string(object, "play_heading");
    data.play_description = json_string(object, "play_description");
    data.results_title = json_string(object, "results_title");
    data.results_description = json_string(object, "results_description");
    data.number_rules = json_string(object, "number_rules");
    data.draw_schedule = json_string(object, "draw_schedule");
    data.winning_summary = json_string(object, "winning_summary");
    data.offer_label = json_string(object, "offer_label");
    data.offer_name = json_string(object, "offer_name");
    data.offer_price = json_string(object, "offer_price");
    data.offer_currency = json_string(object, "offer_currency");
    data.latest_numbers = json_int_list(object, "latest_numbers");
    data.page_timestamp = json_string(object, "page_timestamp");
    data.play_url = json_string(object, "play_url");
    data.how_to_play_url = json_string(object, "how_to_play_url");
    data.results_url = json_string(object, "results_url");
    if (const Json& latest = json_member(object, "latest_result"); latest.is_object())
        data.latest_result = latest_result_of(latest);
    data.status = json_string(object, "status");
    data.notes = json_string(object, "notes");
    if (const Json& synced = json_member(object, "workbook_synced"); synced.is_boolean())
        data.workbook_synced = synced.get<bool>();
    data.history_note = json_string(object, "history_note");
    return data;
}

}  // namespace bv::test
