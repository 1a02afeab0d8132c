#include "workflows/fetch_official.h"

#include <exception>

#include "official/data_fetcher.h"
#include "official/official_record.h"

namespace bv {

namespace {

bool is_note_edge(char c) {
    return c == ';' || c == ' ';
}

// Old notes, "; " and the new text, with semicolons and blanks trimmed from both ends,
// so an empty old note leaves the new text alone.
std::string append_note(const std::string& notes, const std::string& text) {
    std::string joined = notes + "; " + text;
    std::size_t begin = 0;
    std::size_t end = joined.size();
    while (begin < end && is_note_edge(joined[begin]))
        ++begin;
    while (end > begin && is_note_edge(joined[end - 1]))
        --end;
    return joined.substr(begin, end - begin);
}

struct FetchAttempt {
    OfficialGameData record;
    bool fetched = false;
};

FetchAttempt try_fetch(std::string_view game_name, const OfficialSources& sources, HttpClient& http) {
    try {
        return {fetch_official_game_data(game_name, sources, http), true};
    } catch (const std::exception& error) {
        return {build_official_data_error(game_name, error.what()), false};
    } catch (...) {
        return {build_official_data_error(game_name, "unknown failure"), false};
    }
}

}  // namespace

OfficialGameData fetch_official_data_or_error(std::string_view game_name, const OfficialSources& sources,
                                              HttpClient& http) {
    return try_fetch(game_name, sources, http).record;
}

void persist_official_data(const Workspace& workspace, std::string_view game_name, OfficialGameData& record,
                           const OfficialSources& sources, HttpClient& http,
                           const CatchUpProgress& progress) {
    try {
        const CatchUpOutcome outcome =
            record.latest_result ? catch_up_to_latest_result(workspace, game_name, *record.latest_result,
                                                             sources, http, progress)
                                 : CatchUpOutcome{};
        record.workbook_synced = outcome.latest_added;
        if (!outcome.note.empty()) {
            record.history_note = outcome.note;
            record.notes = append_note(record.notes, outcome.note);
        }
    } catch (const std::exception& error) {
        record.workbook_synced = false;
        record.notes = append_note(record.notes, std::string("workbook sync failed: ") + error.what());
    }
}

OfficialGameData fetch_and_persist_official_data(const Workspace& workspace, std::string_view game_name,
                                                 const OfficialSources& sources, HttpClient& http,
                                                 const CatchUpProgress& progress) {
    // The error form goes back as it is: there is nothing to append.
    FetchAttempt attempt = try_fetch(game_name, sources, http);
    if (attempt.fetched)
        persist_official_data(workspace, game_name, attempt.record, sources, http, progress);
    return attempt.record;
}

}  // namespace bv
