#pragma once

#include <string>
#include <string_view>

#include "common/http.h"
#include "common/records.h"
#include "common/workspace.h"
#include "official/sources.h"

namespace bv {

// The official record of one game, or its error form when the fetch fails as a whole.
OfficialGameData fetch_official_data_or_error(std::string_view game_name, const OfficialSources& sources,
                                              HttpClient& http);

// Appends the record's latest result to the game's workbook and sets `workbook_synced`;
// a failed append becomes `workbook_synced` false and a "workbook sync failed: {error}"
// note, leaving the status alone.
void persist_official_data(const Workspace& workspace, std::string_view game_name, OfficialGameData& record);

// What the background fetch worker does off the GUI thread: fetch, then append to the
// workbook; a failed fetch gives the error form, which is not appended. Never throws.
OfficialGameData fetch_and_persist_official_data(const Workspace& workspace, std::string_view game_name,
                                                 const OfficialSources& sources, HttpClient& http);

}  // namespace bv
