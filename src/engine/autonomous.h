#pragma once

#include <string>

#include "common/records.h"
#include "common/workspace.h"

namespace bv {

// Appends {"time", "game", "lines"} to the run log of the workspace.
// A log that is missing, unreadable or not a JSON array starts a new array; an
// existing unreadable log is kept aside before it is replaced. Throws IoError when
// the log cannot be written.
void save_run(const Workspace& workspace, const std::string& game, const Draws& lines);

}  // namespace bv
