// import: merges the draws of a CSV file or another workbook into the game's workbook.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <system_error>

#include "cli/command.h"
#include "cli/verbs.h"
#include "common/errors.h"
#include "common/json_document.h"
#include "history/game_history.h"
#include "history/history_import.h"
#include "history/import_diagnosis.h"

namespace bv::cli {

namespace {

// A wrong file can give hundreds of thousands of rejected rows: the text lists the first
// ones, --json every one.
constexpr std::size_t MAX_LISTED_ISSUES = 20;

void list_issues(const char* kind, const std::vector<ImportIssue>& issues, std::ostream& out) {
    for (std::size_t i = 0; i < issues.size() && i < MAX_LISTED_ISSUES; ++i)
        out << "  " << kind << ", line " << issues[i].line << ": " << issues[i].reason << "\n";
    if (issues.size() > MAX_LISTED_ISSUES)
        out << "  ... and " << issues.size() - MAX_LISTED_ISSUES << " more " << kind
            << " rows (--json lists them all)\n";
}

// The file to read: "-" is standard input, kept in a private temporary file for the
// readers, which take a path (a workbook is found by its zip signature).
class StagedInput {
public:
    explicit StagedInput(const std::string& argument) {
        if (argument != "-") {
            path_ = argument;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "ballvane-import-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw IoError("Could not keep standard input for the import: " +
                          std::string(std::strerror(errno)));
        ::close(fd);
        path_ = staged_ = pattern;
        std::ofstream copy(path_, std::ios::binary | std::ios::trunc);
        copy << std::cin.rdbuf();
        if (!copy.flush())
            throw IoError("Could not keep standard input for the import");
    }
    ~StagedInput() {
        if (!staged_.empty())
            std::filesystem::remove(staged_, ignored_);
    }
    StagedInput(const StagedInput&) = delete;
    StagedInput& operator=(const StagedInput&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path staged_;
    std::error_code ignored_;
};

Json issues_json(const std::vector<ImportIssue>& issues) {
    Json list = Json::array();
    for (const auto& issue : issues)
        list.push_back(Json::object({{"line", issue.line}, {"reason", issue.reason}}));
    return list;
}

int run_import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions options;
    const std::string& game = options.game();
    const bool& json = options.flag("--json");
    const auto& file = options.positional("file");
    options.parse(args);
    if (!file)
        throw UsageError{"the file to import is missing"};

    const StagedInput input(*file);
    const std::vector<SourceRow> rows = read_import_file(input.path(), game);
    const std::string diagnosis =
        diagnose_import_file(input.path(), game, rows, *file == "-" ? "Standard input" : "");
    if (!diagnosis.empty())
        err << diagnosis << "\n";
    const ImportSummary summary =
        merge_rows_into_workbook(resolve_game_data_file(current_workspace(), game), game, rows);
    if (json) {
        Json document = Json::object();
        document["game"] = game;
        document["file"] = *file;
        document["added"] = summary.added;
        document["already_present"] = summary.already_present;
        document["conflicts"] = issues_json(summary.conflicts);
        document["rejected"] = issues_json(summary.rejected);
        out << dump_json_document(document) << "\n";
    } else {
        out << game << ": " << describe_import_summary(summary) << "\n";
        list_issues("conflict", summary.conflicts, out);
        list_issues("rejected", summary.rejected, out);
    }
    if (!summary.conflicts.empty())
        err << "Conflicting draws were left as the workbook has them.\n";
    // A file none of whose draws the workbook has or took was the wrong one.
    return summary.added + summary.already_present > 0 ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

Command import_command() {
    return Command{
        "import", "merge the draws of a CSV file or another workbook into the game's workbook",
        "ballvane-cli import [--game NAME] FILE [--json]\n"
        "  FILE    \"-\" for standard input, or a CSV (product,draw_number,draw_date,primary,secondary,... "
        "or the simple form\n"
        "          draw number, date, main numbers, supplementary or Powerball) or an xlsx workbook\n"
        "  --json  one JSON object: game, file, added, already_present, conflicts, rejected\n"
        "  New draws after the workbook's last draw are appended in draw order; draws already there\n"
        "  are counted, conflicting ones reported and never overwritten. The text lists the first\n"
        "  20 conflicts and rejected rows. Exits 1 when no draw of the file is in the workbook\n"
        "  afterwards, saying first when it is no draw file or holds another game's draws.",
        run_import};
}

}  // namespace bv::cli
