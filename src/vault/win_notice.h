#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json_document.h"
#include "common/records.h"
#include "vault/vault_records.h"

namespace bv {

// A check of the vault that won a prize division, told to the user once.
struct WinNotice {
    std::string game;
    DrawNumber draw_number;
    std::string saved_line_id;
    std::string line_name;
    int division = 0;             // the best division won
    std::optional<double> prize;  // per line, or a system's total; none when not published
    std::string prize_text;       // the check's own prize text
    std::string text;             // the banner and notification line
};

// "Division 3 on Saturday Lotto draw 4741: {line name}, $1,035.05", with "prize not
// published" when the dividend is unknown; a system entry lists its divisions with their
// counts ("Division 4 x 15, Division 6 x 60 on ..."). Nullopt for a check that won nothing.
std::optional<WinNotice> win_notice(const TrackedResult& result);
std::vector<WinNotice> win_notices(const std::vector<TrackedResult>& results);

// "{game}|{draw number}|{saved line id}": one win, however often it is seen.
std::string win_key(const WinNotice& win);
// {game, draw_number, line_name, division, prize, prize_text}.
Json to_json(const WinNotice& win);

}  // namespace bv
