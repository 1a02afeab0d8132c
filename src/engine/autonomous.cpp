#include "engine/autonomous.h"

#include <filesystem>

#include "common/clock.h"
#include "common/document_update.h"

namespace bv {

void save_run(const Workspace& workspace, const std::string& game, const Draws& lines) {
    Json entry = Json::object();
    entry["time"] = run_log_timestamp(now());
    entry["game"] = game;
    entry["lines"] = lines;
    append_to_json_array_document(workspace.run_log(), entry);
}

}  // namespace bv
