#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/records.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "vault/vault_manager.h"
#include "workflows/run_report.h"

namespace bv {

// The sidebar's choices for one run, already turned into whole numbers.
struct GenerationChoices {
    std::string game{DEFAULT_GAME};
    int line_count = 2;
    int system_size = 8;
    int system_count = 2;
    // "Systems Only Mode": the line count is taken as 0 whatever it says.
    bool systems_only = false;
    // The latest official numbers of the game from the window's live-data cache;
    // empty when the cache holds none (and always in the command line).
    Numbers cached_latest_numbers;
};

inline constexpr const char* SYSTEM_SIZE_REQUIRED_MESSAGE =
    "Choose a system size before generating system games.";
inline constexpr const char* NOTHING_TO_GENERATE_MESSAGE =
    "Select at least one game line or system to generate.";

// What the run computed before building its cards. The Draw DNA cards and the
// analytics context of a run are built from these together with report.results().
struct RunInputs {
    GameRules rules;
    Numbers history_numbers;
    Draws draws;
    Numbers hot;
    Numbers cold;
    Numbers overdue;
    // The cached latest official numbers as load_runtime_history returned them.
    Numbers latest_numbers;
    // The history's status text, which becomes the status line.
    std::string history_status;
};

// How far a run got; each stage holds what the ones before it made.
enum class RunStage {
    // A validation message stopped it before the history was read; the status holds the message.
    Stopped,
    // Some or all of its cards exist: the sections made before a failure, or every
    // card before the Draw DNA and analytics steps.
    Computed,
    // Cards, Draw DNA, analytics and the status line are complete; the run log is not written.
    Prepared,
    // The run log holds the run.
    Logged,
};

struct GenerationRun {
    RunReport report;
    // Absent when a validation message stopped the run before the history was read.
    std::optional<RunInputs> inputs;
    RunStage stage = RunStage::Computed;
    // The text of a failure that ended the run part-way: before Prepared, the report
    // holds the sections made before it; at Prepared, only the run log failed.
    std::optional<std::string> failure;
    // The lines saved to the vault when the run was asked to save them.
    std::vector<SavedLine> saved_lines;
};

// Validation, history, hot/cold/overdue, prediction lines and system games: the
// report's sections, without a status line and without logging. A failure in a step
// ends the run there and is returned in `failure`, never thrown.
GenerationRun compute_generation_run(const Workspace& workspace, const GenerationChoices& choices);

// Everything a run shows: compute_generation_run, then the Draw DNA and analytics steps
// (add_run_insights) and the status line from the history's status. Ends at Prepared
// unless it stopped or failed before.
GenerationRun prepare_generation_run(const Workspace& workspace, const GenerationChoices& choices);

// Appends a prepared run to the workspace's run log and moves it to Logged; a write
// failure is recorded in `failure` and the run stays Prepared. Does nothing at any
// other stage, so a run is logged at most once.
void finish_generation_run(const Workspace& workspace, GenerationRun& run);

// One whole run: prepare_generation_run, then, with a vault batch name given, the run's
// lines saved to the vault as that batch, then finish_generation_run. The lines come
// first, so a run stopped between the two writes is never logged without its lines; a
// failed save leaves the run unlogged with the failure.
GenerationRun perform_generation_run(const Workspace& workspace, const GenerationChoices& choices,
                                     const std::optional<std::string>& vault_batch = std::nullopt);

}  // namespace bv
