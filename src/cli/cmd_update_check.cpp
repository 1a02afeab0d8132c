// update-check: ask the release feeds whether a newer release exists.
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "common/workspace.h"
#include "maintenance/release_info.h"
#include "maintenance/update_manager.h"

namespace bv::cli {

namespace {

int run_update_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const bool& json = options.flag("--json");
    options.parse(args);

    const std::string version = get_app_version();
    try {
        auto result = check_for_updates(version, default_feed_sources(current_workspace()),
                                        get_platform_key(), DEFAULT_CHANNEL, default_http_client());
        if (json)
            out << dump_json_document(to_json(result)) << "\n";
        else
            out << update_message_text(result, version) << "\n";
        return EXIT_OK;
    } catch (const UpdateError& error) {
        err << update_error_text(error) << "\n";
        return EXIT_FAILED;
    }
}

}  // namespace

Command update_check_command() {
    return Command{
        "update-check", "check the release feeds for a newer release",
        "ballvane-cli update-check [--json]\n"
        "  sources: BALLVANE_UPDATE_URL, BALLVANE_UPDATE_FILE, the workspace's release_feed.json,\n"
        "           the shipped release_feed.json\n"
        "  --json   the check's result as one JSON object",
        run_update_check};
}

}  // namespace bv::cli
