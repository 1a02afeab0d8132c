// backup: the workspace's documents and workbooks into one zip archive.
#include <filesystem>
#include <ostream>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/app_paths.h"
#include "common/json_document.h"
#include "maintenance/backup_manager.h"
#include "maintenance/release_info.h"

namespace bv::cli {

namespace {

int run_backup(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const auto& output = options.value("--output");
    const bool& json = options.flag("--json");
    options.parse(args);

    const auto root = runtime_base_path();
    const std::string version = get_app_version();
    const auto destination = std::filesystem::absolute(output ? std::filesystem::path(*output)
                                                              : root / default_backup_filename(version));
    BackupSummary summary;
    try {
        summary = create_workspace_backup(destination, root, version);
    } catch (const IoError& error) {
        err << BACKUP_FAILED_PREFIX << error.what() << "\n";
        return EXIT_FAILED;
    }

    if (json) {
        Json document = {{"destination", summary.destination.string()},
                         {"file_count", summary.file_count},
                         {"archived_paths", summary.archived_paths}};
        out << dump_json_document(document) << "\n";
        return EXIT_OK;
    }
    out << backup_created_message(summary) << "\n";
    for (const auto& path : summary.archived_paths)
        out << "  " << path << "\n";
    return EXIT_OK;
}

}  // namespace

Command backup_command() {
    return Command{"backup", "write the workspace into a zip archive",
                   "ballvane-cli backup [--output PATH] [--json]\n"
                   "  --output PATH  the archive to write (default: a dated name in the workspace)\n"
                   "  --json         one JSON object: destination, file_count, archived_paths",
                   run_backup};
}

}  // namespace bv::cli
