/*
 * Turns checks that won a division into notices for the user, with a ready sentence, a key to
 * recognise the same win again and a JSON form. win_notice decides whether a check won and builds
 * the notice; win_notices applies it to a list and keeps the winners.
 */
#include "vault/win_notice.h"

#include <map>
#include <utility>

#include "engine/prizes.h"

namespace bv {

namespace {

// "Division 4 x 15, Division 6 x 60", best division first.
std::string system_division_list(const std::map<int, long long>& won) {
    std::string text;
    // The map runs in ascending order of division, which puts the best first. Counts of zero or
    // less are left out, so {4: 15, 5: 0, 6: 60} lists only divisions 4 and 6.
    for (const auto& [division, lines] : won) {
        if (lines <= 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += "Division " + std::to_string(division) + " x " + std::to_string(lines);
    }
    return text;
}

}  // namespace

std::optional<WinNotice> win_notice(const TrackedResult& result) {
    // The order of the tests matters: each one guards the dereference in the next. A division of 0
    // or below counts as no win.
    if (!result.winnings || !result.winnings->division || *result.winnings->division <= 0)
        return std::nullopt;
    const TrackedWinnings& winnings = *result.winnings;
    WinNotice win;
    win.game = result.game;
    win.draw_number = result.draw_number;
    win.saved_line_id = result.saved_line_id;
    win.line_name = result.saved_line_name.empty() ? "Saved Line" : result.saved_line_name;
    win.division = *winnings.division;
    win.prize = winnings.prize;
    win.prize_text = winnings.prize_text;
    std::string divisions = "Division " + std::to_string(win.division);
    if (winnings.system_divisions) {
        // The list replaces the single division only if it names at least one; an empty map or one
        // of zero counts keeps "Division N". win.division is unchanged either way.
        if (std::string listed = system_division_list(*winnings.system_divisions); !listed.empty())
            divisions = listed;
    }
    win.text = divisions + " on " + win.game + " draw " + draw_number_text(win.draw_number) + ": " +
               win.line_name + ", " + (win.prize ? format_money(*win.prize) : "prize not published");
    return win;
}

// Keeps the order of the checks and does not merge repeats; those share a win_key.
std::vector<WinNotice> win_notices(const std::vector<TrackedResult>& results) {
    std::vector<WinNotice> wins;
    for (const auto& result : results) {
        if (auto win = win_notice(result))
            wins.push_back(std::move(*win));
    }
    return wins;
}

// Division and prize are not part of the key, so a win keeps it when its dividend becomes known
// later.
std::string win_key(const WinNotice& win) {
    return win.game + "|" + draw_number_text(win.draw_number) + "|" + win.saved_line_id;
}

Json to_json(const WinNotice& win) {
    Json out = Json::object();
    out["game"] = win.game;
    out["draw_number"] = to_json(win.draw_number);
    out["line_name"] = win.line_name;
    out["division"] = win.division;
    out["prize"] = win.prize ? Json(*win.prize) : Json();
    out["prize_text"] = win.prize_text;
    return out;
}

}  // namespace bv
