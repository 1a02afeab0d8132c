#include "vault/win_notice.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/prizes.h"

namespace bv {

namespace {

// "Division 4 x 15, Division 6 x 60", best division first.
std::string system_division_list(const Json& won) {
    std::vector<std::pair<int, long long>> divisions;
    for (const auto& [key, count] : won.items()) {
        const auto lines = json_whole_number(count);
        if (lines && *lines > 0)
            divisions.emplace_back(std::atoi(key.c_str()), *lines);
    }
    std::sort(divisions.begin(), divisions.end());
    std::string text;
    for (const auto& [division, lines] : divisions) {
        if (!text.empty())
            text += ", ";
        text += "Division " + std::to_string(division) + " x " + std::to_string(lines);
    }
    return text;
}

}  // namespace

std::optional<WinNotice> win_notice(const TrackedResult& result) {
    if (!result.is_object())
        return std::nullopt;
    const auto division = json_whole_number(result.value("division", Json()));
    if (!division || *division <= 0)
        return std::nullopt;
    WinNotice win;
    win.game = json_string(result, "game");
    win.draw_number = result.value("draw_number", Json());
    win.saved_line_id = json_string(result, "saved_line_id");
    win.line_name = json_string(result, "saved_line_name", "Saved Line");
    win.division = static_cast<int>(*division);
    if (const Json& prize = json_member(result, "prize"); prize.is_number())
        win.prize = prize.get<double>();
    win.prize_text = json_string(result, "prize_text");
    std::string divisions = "Division " + std::to_string(win.division);
    if (const Json& system = json_member(result, "system_divisions"); system.is_object()) {
        if (std::string listed = system_division_list(system); !listed.empty())
            divisions = listed;
    }
    win.text = divisions + " on " + win.game + " draw " + draw_number_text(win.draw_number) + ": " +
               win.line_name + ", " + (win.prize ? format_money(*win.prize) : "prize not published");
    return win;
}

std::vector<WinNotice> win_notices(const std::vector<TrackedResult>& results) {
    std::vector<WinNotice> wins;
    for (const auto& result : results) {
        if (auto win = win_notice(result))
            wins.push_back(std::move(*win));
    }
    return wins;
}

std::string win_key(const WinNotice& win) {
    return win.game + "|" + draw_number_text(win.draw_number) + "|" + win.saved_line_id;
}

Json to_json(const WinNotice& win) {
    Json out = Json::object();
    out["game"] = win.game;
    out["draw_number"] = win.draw_number;
    out["line_name"] = win.line_name;
    out["division"] = win.division;
    out["prize"] = win.prize ? Json(*win.prize) : Json();
    out["prize_text"] = win.prize_text;
    return out;
}

}  // namespace bv
