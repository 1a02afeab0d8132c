/*
 * Explains an import that yielded no draw for the chosen game. It reads the file again under the
 * rules of each other game, counts the rows that would be valid draws there, and names the game
 * with the highest count, or says that the file holds no draws.
 */
#include "history/import_diagnosis.h"

#include <exception>

#include "engine/game_rules.h"
#include "history/history_import.h"

namespace bv {

std::size_t count_game_draws(const std::vector<SourceRow>& rows, std::string_view game_name) {
    std::size_t count = 0;
    for (const auto& row : rows)
        count += row.problem.empty() && draw_problem(game_name, row.draw).empty() ? 1 : 0;
    return count;
}

std::string diagnose_import_file(const std::filesystem::path& file_path, std::string_view game_name,
                                 const std::vector<SourceRow>& rows, std::string_view shown_as) {
    if (count_game_draws(rows, game_name) > 0)
        return {};
    std::string_view best_game;
    std::size_t best_count = 0;
    for (const auto other : GAME_NAMES) {
        if (other == game_name)
            continue;
        // A file the other game cannot read either is simply no draw file.
        try {
            // The file is parsed anew for each game because the split into main and secondary
            // numbers can depend on the game's main count.
            const std::size_t count = count_game_draws(read_import_file(file_path, other), other);
            // On a tie the game listed earlier in GAME_NAMES is kept.
            if (count > best_count) {
                best_game = other;
                best_count = count;
            }
        } catch (const std::exception&) {
        }
    }
    const std::string file = shown_as.empty() ? file_path.string() : std::string(shown_as);
    if (best_count > 0)
        return file + " holds draws of another game (" + std::to_string(best_count) + " draws of " +
               std::string(best_game) + "), not of " + std::string(game_name) + ".";
    return file + " is not a draw file: no row of it is a draw of " + std::string(game_name) + ".";
}

}  // namespace bv
