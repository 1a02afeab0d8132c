#include "common/records.h"

#include <algorithm>

#include "common/text.h"

namespace bv {

namespace {

constexpr std::size_t MAX_DRAW_NUMBER_DIGITS = 18;

bool all_digits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<long long> DrawNumber::value() const {
    if (number)
        return number;
    if (text.size() > MAX_DRAW_NUMBER_DIGITS || !all_digits(text))
        return std::nullopt;
    return std::stoll(text);
}

DrawNumber draw_number_from_json(const Json& value) {
    DrawNumber draw_number;
    if (value.is_null())
        return draw_number;
    if (auto whole = json_whole_number(value))
        draw_number.number = *whole;
    else if (value.is_string())
        draw_number.text = value.get<std::string>();
    else if (value.is_number_float())
        draw_number.text = format_real_shortest(value.get<double>());
    else
        draw_number.text = dump_json_compact(value);
    return draw_number;
}

Json to_json(const DrawNumber& draw_number) {
    if (draw_number.number)
        return *draw_number.number;
    if (draw_number.text.empty())
        return nullptr;
    return draw_number.text;
}

std::string draw_number_text(const DrawNumber& draw_number) {
    return draw_number.number ? std::to_string(*draw_number.number) : draw_number.text;
}

namespace {

template <typename T>
Json optional_json(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

void add_error_form(Json& object, const OfficialGameData& data) {
    object["game"] = data.game;
    object["status"] = data.status;
    object["headline"] = data.headline;
    object["notes"] = data.notes;
    object["play_url"] = data.play_url;
    object["how_to_play_url"] = data.how_to_play_url;
    object["results_url"] = data.results_url;
    object["play_description"] = data.play_description;
    object["results_description"] = data.results_description;
    object["number_rules"] = data.number_rules;
    object["draw_schedule"] = data.draw_schedule;
    object["winning_summary"] = data.winning_summary;
    object["offer_label"] = data.offer_label;
    object["page_timestamp"] = data.page_timestamp;
    object["latest_numbers"] = data.latest_numbers;
}

void add_success_form(Json& object, const OfficialGameData& data) {
    object["game"] = data.game;
    object["headline"] = data.headline;
    object["play_title"] = data.play_title;
    object["play_heading"] = data.play_heading;
    object["play_description"] = data.play_description;
    object["results_title"] = data.results_title;
    object["results_description"] = data.results_description;
    object["number_rules"] = data.number_rules;
    object["draw_schedule"] = data.draw_schedule;
    object["winning_summary"] = data.winning_summary;
    object["offer_label"] = data.offer_label;
    object["offer_name"] = data.offer_name;
    object["offer_price"] = data.offer_price;
    object["offer_currency"] = data.offer_currency;
    object["latest_numbers"] = data.latest_numbers;
    object["page_timestamp"] = data.page_timestamp;
    object["play_url"] = data.play_url;
    object["how_to_play_url"] = data.how_to_play_url;
    object["results_url"] = data.results_url;
    if (data.latest_result)
        object["latest_result"] = to_json(*data.latest_result);
    object["status"] = data.status;
    object["notes"] = data.notes;
}

}  // namespace

Json to_json(const Dividends& dividends) {
    Json list = Json::array();
    for (const auto& entry : dividends) {
        list.push_back({{"division", entry.division},
                        {"winners", optional_json(entry.winners)},
                        {"dividend", optional_json(entry.dividend)}});
    }
    return list;
}

LatestResult as_latest_result(const DrawRecord& draw) {
    LatestResult result;
    result.draw_number.number = draw.draw_number;
    result.draw_date = draw.date;
    result.main_numbers = draw.main;
    result.secondary_numbers = draw.secondary;
    result.all_numbers = draw.main;
    result.all_numbers.insert(result.all_numbers.end(), draw.secondary.begin(), draw.secondary.end());
    return result;
}

Json to_json(const LatestResult& result) {
    Json object = Json::object();
    object["draw_number"] = to_json(result.draw_number);
    object["draw_date"] = result.draw_date;
    object["draw_display_name"] = result.draw_display_name;
    object["main_numbers"] = result.main_numbers;
    object["secondary_numbers"] = result.secondary_numbers;
    object["all_numbers"] = result.all_numbers;
    if (result.division_one_winners)
        object["division_one_winners"] = *result.division_one_winners;
    if (result.division_one_amount)
        object["division_one_amount"] = *result.division_one_amount;
    if (result.division_one_total)
        object["division_one_total"] = *result.division_one_total;
    if (!result.dividends.empty())
        object["dividends"] = to_json(result.dividends);
    return object;
}

Json to_json(const OfficialGameData& data) {
    Json object = Json::object();
    if (data.error_form)
        add_error_form(object, data);
    else
        add_success_form(object, data);
    if (data.workbook_synced)
        object["workbook_synced"] = *data.workbook_synced;
    if (!data.history_note.empty())
        object["history_note"] = data.history_note;
    return object;
}

Json to_json(const RunResult& result) {
    Json object = Json::object();
    object["title"] = result.title;
    object["type"] = result.type;
    object["numbers"] = result.numbers;
    object["bonus_label"] = result.bonus_label;
    object["bonus_numbers"] = result.bonus_numbers;
    object["score"] = result.score ? Json(*result.score) : Json(nullptr);
    return object;
}

}  // namespace bv
