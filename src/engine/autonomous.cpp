#include "engine/autonomous.h"

#include <filesystem>

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/document_update.h"

namespace bv {

void save_run(const std::string& game, const Draws& lines) {
    Json entry = Json::object();
    entry["time"] = run_log_timestamp(now());
    entry["game"] = game;
    entry["lines"] = lines;
    append_to_json_array_document(runtime_path({"auto_history.json"}), entry);
}

}  // namespace bv
