#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/records.h"
#include "common/workspace.h"

namespace bv {

// A game's history as the engine uses it; `status` is empty when all went well.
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
// without one usable draw gives no_usable_draws_notice as its status.
HistoryTriple load_game_history(const Workspace& workspace, std::string_view game_name);

// load_game_history plus the session merge of the cached latest official numbers
// (empty when the cache holds none for the game).
RuntimeHistory load_runtime_history(const Workspace& workspace, std::string_view game_name,
                                    const Numbers& cached_latest_numbers);

}  // namespace bv
