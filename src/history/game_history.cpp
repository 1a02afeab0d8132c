#include "history/game_history.h"

#include <exception>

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

void read_history(const fs::path& file, const GameRules& rules, HistoryTriple& out) {
    // A row's numbers are kept in place as it is read: those in range, up to the game's count.
    // The rules are copied, so that the stores into the row need not reload them.
    const auto count = static_cast<std::size_t>(rules.main);
    const int range = rules.range;
    out.draws = load_structured_draws(file, [count, range](Numbers& draw) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < draw.size() && kept < count; ++i) {
            if (draw[i] >= 1 && draw[i] <= range)
                draw[kept++] = draw[i];
        }
        if (kept != count)
            return false;
        draw.resize(kept);
        return true;
    });
    out.history_numbers.reserve(out.draws.size() * static_cast<std::size_t>(rules.main));
    for (const Numbers& draw : out.draws)
        out.history_numbers.insert(out.history_numbers.end(), draw.begin(), draw.end());
    if (!out.history_numbers.empty())
        return;
    for (int number : load_excel_data(file)) {
        if (number >= 1 && number <= rules.range)
            out.history_numbers.push_back(number);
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
            read_history(file, rules, out);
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

}  // namespace bv
