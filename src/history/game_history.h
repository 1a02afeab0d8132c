#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/workspace.h"
#include "history/draw_records.h"

namespace bv {

// Both forms of a game's history are views of the one workbook reader's rows
// (history/excel_loader.h): the rows whose main numbers are a draw of the game, that is
// `main` numbers each in 1..range, in workbook order.

// A game's history as the engine uses it (the main numbers of each draw, and all of them
// in one list); `status` is empty when all went well.
struct HistoryTriple {
    Numbers history_numbers;
    Draws draws;
    std::string status;
};

// The history of one call with the cached official result merged in for the session.
struct RuntimeHistory {
    Numbers history_numbers;
    Draws draws;
    std::string status;
    // The cached latest official numbers as given (main, then supplementary or Powerball).
    Numbers latest_numbers;
    bool merged = false;
};

// The plain statement, shown in the status line and the analytics snapshot, that a game
// without usable draws is worked on its flat range 1..range instead of a history.
std::string no_usable_draws_notice(std::string_view game_name);

// The game's working workbook (data/<file> under the runtime root), seeded from the
// shipped copy when missing; the shipped copy itself when no working copy could be made.
// Seeding failures (folder creation, copy) propagate.
std::filesystem::path resolve_game_data_file(const Workspace& workspace, std::string_view game_name);

// The game's working workbook when there is one, else the shipped copy; nothing is
// seeded, for readers that must leave the workspace as they found it.
std::filesystem::path existing_game_data_file(const Workspace& workspace, std::string_view game_name);

// Rereads the game's workbook. Never throws for an unreadable or missing workbook: the
// status then says so and the fallback history (1..range) is returned. A workbook read
// without one usable draw gives no_usable_draws_notice as its status, and every number
// of its rows that lies in 1..range as its history numbers.
HistoryTriple load_game_history(const Workspace& workspace, std::string_view game_name);

// The loaded history of one game with its draws as records, oldest first, and the
// status of the read (empty when all went well).
struct GameHistory {
    std::string game;
    std::vector<DrawRecord> draws;
    std::string status;
};

// The game's working workbook as records: the same draws load_game_history gives, with
// their draw numbers, dates and secondary numbers. Never throws: the status says what
// went wrong.
GameHistory load_game_draw_records(const Workspace& workspace, std::string_view game_name);
// The same from a given workbook file, which is only read.
GameHistory load_game_draw_records(const std::filesystem::path& file, std::string_view game_name);

// load_game_history plus the session merge of the cached latest official numbers
// (empty when the cache holds none for the game).
RuntimeHistory load_runtime_history(const Workspace& workspace, std::string_view game_name,
                                    const Numbers& cached_latest_numbers);

}  // namespace bv
