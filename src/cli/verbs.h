#pragma once

#include <vector>

#include "cli/command.h"

namespace bv::cli {

// Each verb's command, defined in its cmd_*.cpp.
Command accounts_command();
Command backfill_command();
Command backtest_command();
Command backup_command();
Command check_command();
Command generate_command();
Command history_command();
Command import_command();
Command odds_command();
Command official_command();
Command restore_command();
Command update_check_command();
Command vault_command();
Command watch_command();

// Every verb, in the order --help lists them.
const std::vector<Command>& verbs();

}  // namespace bv::cli
