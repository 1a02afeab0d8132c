#pragma once

#include <string>
#include <string_view>

#include "common/http.h"
#include "common/records.h"
#include "common/workspace.h"
#include "official/sources.h"
#include "workflows/history_catch_up.h"

namespace bv {

// The official record of one game, or its error form when the fetch fails as a whole.
OfficialGameData fetch_official_data_or_error(std::string_view game_name, const OfficialSources& sources,
                                              HttpClient& http);

// Writes the record's latest result into the game's workbook, first fetching any draws
// between the workbook's last draw and it (catch_up_to_latest_result), and sets
// `workbook_synced` (true when the latest result got a row). Draws still missing before it,
// a conflict or a refusal go into the notes and into `history_note`; a failed write becomes
// `workbook_synced` false and a "workbook sync failed: {error}" note, leaving the status alone.
void persist_official_data(const Workspace& workspace, std::string_view game_name, OfficialGameData& record,
                           const OfficialSources& sources, HttpClient& http,
                           const CatchUpProgress& progress = {});

// What the background fetch worker does off the GUI thread: fetch, then append to the
// workbook; a failed fetch gives the error form, which is not appended. Never throws.
OfficialGameData fetch_and_persist_official_data(const Workspace& workspace, std::string_view game_name,
                                                 const OfficialSources& sources, HttpClient& http,
                                                 const CatchUpProgress& progress = {});

}  // namespace bv
