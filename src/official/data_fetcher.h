#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/http.h"
#include "common/records.h"
#include "official/sources.h"

namespace bv {

// The page fields of a record, and the note that came with its headline (empty when none).
struct ParsedPages {
    OfficialGameData record;
    std::string headline_note;
};

// Builds the page fields of the record from the three page texts (empty for pages that
// failed) and the latest result (empty when none). It leaves out the status, notes, page
// addresses and latest_result.
ParsedPages parse_official_game_data(std::string_view game_name, std::string_view play_html,
                                     std::string_view how_to_play_html, std::string_view results_html,
                                     const LatestResult& latest_result = LatestResult());

// The three pages and the latest-results service, asked in parallel on four threads owned
// by this call, assembled into one record with its status and notes. Throws ValueError
// "Unknown game: {game_name}" for a game without pages, and rethrows any failure that is
// not a transport or HTTP failure of a page request.
OfficialGameData fetch_official_game_data(std::string_view game_name, const OfficialSources& sources,
                                          HttpClient& http);

namespace detail {

// The body of one page as text; HttpError on a transport failure or a 400-599 status.
std::string fetch_page(const std::string& url, const OfficialSources& sources, HttpClient& http);

}  // namespace detail
}  // namespace bv
