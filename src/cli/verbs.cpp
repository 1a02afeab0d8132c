#include "cli/verbs.h"

namespace bv::cli {

const std::vector<Command>& verbs() {
    // One verb a line, alphabetical: the order --help lists them in.
    // clang-format off
    static const std::vector<Command> table = {
        accounts_command(),
        backfill_command(),
        backtest_command(),
        backup_command(),
        check_command(),
        generate_command(),
        history_command(),
        import_command(),
        odds_command(),
        official_command(),
        restore_command(),
        update_check_command(),
        vault_command(),
        watch_command(),
    };
    // clang-format on
    return table;
}

}  // namespace bv::cli
