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
