#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/workspace.h"
#include "engine/game_rules.h"

namespace bv {

// A row as read from a file, before it is checked against a game: `line` is the row's
// number in its file (1-based, the header included), `problem` the first cell that could
// not be read (empty when every cell read) and `sheet` the index of its worksheet in
// workbook order (0 for other files).
struct SourceRow {
    std::size_t line = 0;
    DrawRecord draw;
    std::string problem;
    std::size_t sheet = 0;
};

// The first draw of a game's current number format: earlier draws were drawn from
// another matrix and would skew every figure. Draw number and date of that first draw.
struct FormatEra {
    std::int64_t first_draw = 0;
    std::string first_date;
    std::string description;  // "7 from 47 with 3 supplementaries"
};
const FormatEra& format_era(std::string_view game_name);

// Why a draw does not belong to the game's current format, or empty when it does: the
// count, range and distinctness of the main numbers, of the supplementaries (distinct,
// in range, none among the mains) or of the one Powerball, and the format's era.
std::string draw_problem(std::string_view game_name, const DrawRecord& draw);

// A draw date as "yyyy-mm-dd" from any layout read_date_text reads; nullopt otherwise.
std::optional<std::string> parse_draw_date(std::string_view text);

}  // namespace bv
