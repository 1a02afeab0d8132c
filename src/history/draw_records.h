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

// One draw with everything a workbook row or an imported row can say about it.
struct DrawRecord {
    std::optional<std::int64_t> draw_number;
    std::string date;   // "yyyy-mm-dd"; empty when unknown
    Numbers main;       // in the order given
    Numbers secondary;  // the supplementaries, or the Powerball

    bool operator==(const DrawRecord&) const = default;
};

// A row as read from a file, before it is checked against a game: `line` is the row's
// number in its file (1-based, the header included) and `problem` why nothing could be
// read from it (empty when it read).
struct SourceRow {
    std::size_t line = 0;
    DrawRecord draw;
    std::string problem;
};

// The loaded history of one game with its draws as records, oldest first, and the
// status of the read (empty when all went well).
struct GameHistory {
    std::string game;
    std::vector<DrawRecord> draws;
    std::string status;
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

// The numbers of a text of whole numbers separated by commas, spaces or tabs, in order
// and with any repeats; nullopt when it holds anything else. Workbook cells, imported
// fields and the history filter all read typed lists through it.
std::optional<Numbers> parse_number_list(std::string_view text);

// A draw date as "yyyy-mm-dd" from any layout read_date_text reads; nullopt otherwise.
std::optional<std::string> parse_draw_date(std::string_view text);

// The rows of every worksheet of a workbook, below each sheet's header row. The header
// names the columns: one naming a draw number ("Draw#", "Draw Number", "Draw No") and
// one naming a date are read as such, columns of prize figures, winner counts and years
// are passed over, and every other cell gives its numbers in order (a whole number, or
// a text of numbers separated by commas or blanks); the first `main` of the game's are
// the main numbers, the rest the secondary ones. Rows without any number are skipped.
// Throws (IoError, the workbook reader's errors) when the workbook cannot be read.
std::vector<SourceRow> read_workbook_rows(const std::filesystem::path& file_path, std::string_view game_name);

// The game's working workbook as records, in workbook order, keeping the rows whose main
// numbers are a draw of the game (its count, in its range), as the run reads them. Never
// throws: the status says what went wrong.
GameHistory load_game_draw_records(const Workspace& workspace, std::string_view game_name);
// The same from a given workbook file, which is only read.
GameHistory load_game_draw_records(const std::filesystem::path& file, std::string_view game_name);

}  // namespace bv
