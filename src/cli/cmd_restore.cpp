// restore: replace the workspace's files from a backup archive, behind a safety backup.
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

void print_inspection(const BackupInspection& inspection, bool json, std::ostream& out) {
    if (json) {
        Json document = {{"backup_path", inspection.backup_path.string()},
                         {"version", inspection.version},
                         {"created_at", inspection.created_at},
                         {"file_count", inspection.file_count},
                         {"archived_paths", inspection.archived_paths}};
        out << dump_json_document(document) << "\n";
        return;
    }
    out << restore_question(inspection) << "\n";
    for (const auto& path : inspection.archived_paths)
        out << "  " << path << "\n";
}

void print_summary(const RestoreSummary& summary, bool json, std::ostream& out) {
    if (json) {
        Json document = {{"destination_root", summary.destination_root.string()},
                         {"backup_version", summary.backup_version},
                         {"file_count", summary.file_count},
                         {"restored_paths", summary.restored_paths},
                         {"safety_backup_path", summary.safety_backup_path.string()}};
        out << dump_json_document(document) << "\n";
        return;
    }
    out << restore_complete_message(summary) << "\n";
    for (const auto& path : summary.restored_paths)
        out << "  " << path << "\n";
}

int run_restore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const bool& confirmed = options.flag("--yes");
    const bool& json = options.flag("--json");
    const auto& archive = options.positional("archive");
    options.parse(args);
    if (!archive)
        throw UsageError{"the backup archive to restore is missing"};

    try {
        if (!confirmed) {
            print_inspection(inspect_workspace_backup(*archive), json, out);
            err << "Nothing was restored; run again with --yes to restore this backup.\n";
            return EXIT_FAILED;
        }
        print_summary(restore_workspace_backup(*archive, runtime_base_path(), get_app_version()), json, out);
        return EXIT_OK;
    } catch (const BackupError& error) {
        err << error.what() << "\n";
    } catch (const IoError& error) {
        err << BACKUP_FAILED_PREFIX << error.what() << "\n";
    }
    return EXIT_FAILED;
}

}  // namespace

Command restore_command() {
    return Command{"restore", "restore the workspace from a backup archive",
                   "ballvane-cli restore PATH [--yes] [--json]\n"
                   "  without --yes  show what the archive would restore and change nothing (exit 1)\n"
                   "  --yes          write a safety backup, then restore the archive's files\n"
                   "  --json         the inspection or the restore summary as one JSON object",
                   run_restore};
}

}  // namespace bv::cli
