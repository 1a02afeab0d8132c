#include "history/game_history.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <vector>

#include "common/app_paths.h"
#include "common/text.h"
#include "engine/game_rules.h"
#include "history/excel_loader.h"
#include "history/history_sync.h"
#include "history/workbook_sync.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

Numbers full_range(int range) {
    Numbers out;
    out.reserve(static_cast<std::size_t>(range));
    for (int n = 1; n <= range; ++n)
        out.push_back(n);
    return out;
}

bool is_game_draw(const Numbers& main, const GameRules& rules) {
    return static_cast<int>(main.size()) == rules.main &&
           std::all_of(main.begin(), main.end(), [&](int n) { return n >= 1 && n <= rules.range; });
}

// Collects what `take` makes of each row that holds a draw of the game; a sheet read again
// drops what its first reading gave.
template <typename Draw, typename Take>
std::vector<Draw> game_draws(const fs::path& file, std::string_view game_name, Take&& take) {
    const GameRules& rules = game_rules(game_name);
    std::vector<Draw> draws;
    std::size_t sheet = 0, sheet_begins = 0;
    visit_workbook_rows(
        file, game_name,
        [&](const SourceRow& row) {
            if (row.sheet != sheet) {
                sheet = row.sheet;
                sheet_begins = draws.size();
            }
            if (is_game_draw(row.draw.main, rules))
                draws.push_back(take(row.draw));
        },
        [&] { draws.resize(sheet_begins); });
    return draws;
}

void read_history(const fs::path& file, std::string_view game_name, HistoryTriple& out) {
    const GameRules& rules = game_rules(game_name);
    out.draws = game_draws<Numbers>(file, game_name, [](const DrawRecord& draw) { return draw.main; });
    out.history_numbers.reserve(out.draws.size() * static_cast<std::size_t>(rules.main));
    for (const Numbers& draw : out.draws)
        out.history_numbers.insert(out.history_numbers.end(), draw.begin(), draw.end());
    if (!out.history_numbers.empty())
        return;
    // No draw at all: every number the rows hold that the game could have drawn.
    for (const SourceRow& row : read_workbook_rows(file, game_name)) {
        for (const Numbers* part : {&row.draw.main, &row.draw.secondary}) {
            std::copy_if(part->begin(), part->end(), std::back_inserter(out.history_numbers),
                         [&](int n) { return n >= 1 && n <= rules.range; });
        }
    }
}

}  // namespace

std::string no_usable_draws_notice(std::string_view game_name) {
    return "No usable draws for " + std::string(game_name) + ": its numbers come from the flat range 1 to " +
           std::to_string(game_rules(game_name).range) + ", not from past results.";
}

fs::path resolve_game_data_file(const Workspace& workspace, std::string_view game_name) {
    const std::string& file_name = game_data_file(game_name);
    return ensure_writable_workbook(workspace.workbooks() / file_name, bundled_path({"data", file_name}));
}

fs::path existing_game_data_file(const Workspace& workspace, std::string_view game_name) {
    const std::string& file_name = game_data_file(game_name);
    const fs::path working = workspace.workbooks() / file_name;
    std::error_code error;
    return fs::exists(working, error) ? working : bundled_path({"data", file_name});
}

HistoryTriple load_game_history(const Workspace& workspace, std::string_view game_name) {
    const GameRules& rules = game_rules(game_name);
    fs::path file = resolve_game_data_file(workspace, game_name);
    HistoryTriple out;
    std::error_code error;
    if (fs::exists(file, error)) {
        try {
            read_history(file, game_name, out);
            if (out.draws.empty())
                out.status = no_usable_draws_notice(game_name);
        } catch (const std::exception& failure) {
            out = HistoryTriple{};
            out.status = "Could not read " + file.filename().string() + ": " + failure.what() +
                         ". Using fallback numbers.";
        }
    } else {
        out.status = "No data file found for " + std::string(game_name) + ". Using fallback numbers.";
    }
    if (out.history_numbers.empty())
        out.history_numbers = full_range(rules.range);
    return out;
}

RuntimeHistory load_runtime_history(const Workspace& workspace, std::string_view game_name,
                                    const Numbers& cached_latest_numbers) {
    HistoryTriple history = load_game_history(workspace, game_name);
    MergedHistory merged = merge_latest_result_into_history(game_name, history.history_numbers, history.draws,
                                                            cached_latest_numbers);
    RuntimeHistory out;
    out.history_numbers = std::move(merged.history_numbers);
    out.draws = std::move(merged.draws);
    out.status = std::move(history.status);
    out.latest_numbers = cached_latest_numbers;
    out.merged = merged.merged;
    if (out.merged)
        out.status = trim(out.status + " Latest official result added to session history.");
    return out;
}

GameHistory load_game_draw_records(const Workspace& workspace, std::string_view game_name) {
    try {
        return load_game_draw_records(resolve_game_data_file(workspace, game_name), game_name);
    } catch (const std::exception& failure) {
        GameHistory history;
        history.game = std::string(game_name);
        history.status = std::string("Could not read the ") + history.game + " workbook: " + failure.what();
        return history;
    }
}

GameHistory load_game_draw_records(const fs::path& file, std::string_view game_name) {
    GameHistory history;
    history.game = std::string(game_name);
    try {
        std::error_code error;
        if (!fs::exists(file, error)) {
            history.status = "No data file found for " + history.game + ".";
            return history;
        }
        history.draws = game_draws<DrawRecord>(file, game_name, [](const DrawRecord& draw) { return draw; });
        if (history.draws.empty())
            history.status = no_usable_draws_notice(game_name);
    } catch (const std::exception& failure) {
        history.draws.clear();
        history.status = std::string("Could not read the ") + history.game + " workbook: " + failure.what();
    }
    return history;
}

}  // namespace bv
