#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/records.h"

namespace bv {

// One Draw DNA card as (title, body); the body's lines are separated by line feeds.
using InsightCard = std::pair<std::string, std::string>;

// The export of a run: a header and one row per result, then, when there are cards,
// an empty row, the card header and one row per card. Spreadsheet CSV: UTF-8 without
// a byte-order mark, CRLF row ends, fields quoted only where they must be. Given the
// run's game, the file ends with the odds of one line of it after an empty row: a
// header row, one row per division and an "Any prize" row.
std::string build_run_csv(const std::vector<RunResult>& results, const std::vector<InsightCard>& cards,
                          std::string_view game_name = {});

// Creates or replaces the file with build_run_csv; throws IoError when it cannot.
void write_run_csv(const std::filesystem::path& target, const std::vector<RunResult>& results,
                   const std::vector<InsightCard>& cards, std::string_view game_name = {});

}  // namespace bv
