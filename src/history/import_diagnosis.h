#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "history/draw_records.h"

namespace bv {

// The rows of an import file that are draws of the game as its rules stand.
std::size_t count_game_draws(const std::vector<SourceRow>& rows, std::string_view game_name);

// Why a file gave the game no draw at all, said before its rejected rows so that a wrong
// file is named as such: "draws of another game" when another game reads draws from it,
// else "not a draw file". Empty when some row is a draw of the game (the summary then
// says what happened to it). The file is read again once per other game; the message
// names it as `shown_as` when given.
std::string diagnose_import_file(const std::filesystem::path& file_path, std::string_view game_name,
                                 const std::vector<SourceRow>& rows, std::string_view shown_as = {});

}  // namespace bv
