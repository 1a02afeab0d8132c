#include "engine/autonomous.h"

#include <filesystem>

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/json_document.h"

namespace bv {

void save_run(const std::string& game, const Draws& lines) {
    const auto path = runtime_path({"auto_history.json"});
    Json log = Json::array();
    if (auto document = read_json_document(path)) {
        if (document->is_array()) {
            log = std::move(*document);
        } else {
            // Valid JSON of another shape is still the user's data: keep it before starting afresh.
            keep_corrupt_copy(path);
        }
    }
    Json entry = Json::object();
    entry["time"] = run_log_timestamp(now());
    entry["game"] = game;
    entry["lines"] = lines;
    log.push_back(std::move(entry));
    write_json_document(path, log);
}

}  // namespace bv
