/*
 * Keeps a game's saved lines and their checks against draws in the vault database. The functions
 * that write open the vault, call require_writable, work in one write transaction and commit at
 * the end. track_latest_result builds the checks, inserts them and folds their keys into
 * line_summaries; get_game_snapshot then joins each line to its newest and best check through that
 * table instead of ranking the line's checks again. For this to hold, CheckKey and the ORDER BY
 * texts must rank checks alike, and checks and summaries must be written in the same transaction.
 */
#include "vault/vault_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "common/clock.h"
#include "common/date_text.h"
#include "common/random.h"
#include "common/text.h"
#include "engine/game_rules.h"
#include "vault/record_text.h"
#include "vault/schedule_days.h"
#include "vault/sqlite_connection.h"
#include "vault/tracked_divisions.h"
#include "vault/vault_database.h"

namespace bv {

namespace {

namespace fs = std::filesystem;

// A letter after another letter is lowered and any other letter is raised, so "mONDAY" becomes
// "Monday". normalize_draw_days relies on this for its exact comparison with WEEKDAY_NAMES. Only
// ASCII letters count as letters.
std::string title_case(std::string_view text) {
    std::string out(text);
    bool after_letter = false;
    for (char& c : out) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter)
            c = after_letter ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
        after_letter = letter;
    }
    return out;
}

std::string weekday_of(const CalendarDate& date) {
    LocalDateTime day;
    day.year = date.year;
    day.month = date.month;
    day.day = date.day;
    return std::string(WEEKDAY_NAMES[static_cast<std::size_t>(day.weekday())]);
}

// The date as written (a "Z" read as a zero offset), else its part before a "T" or a
// blank, else its first ten characters.
std::string weekday_from_date(const std::string& date_text) {
    const std::string date = trim(date_text);
    if (date.empty())
        return {};
    std::string zulu = date;
    // The step of 6 is the length of "+00:00", so the search goes on after the text just put in.
    for (std::size_t pos = 0; (pos = zulu.find('Z', pos)) != std::string::npos; pos += 6)
        zulu.replace(pos, 1, "+00:00");
    // The first candidate that reads as a date wins, from the fullest to the shortest. For
    // "2024-05-01T20:00:00Z" they begin with "2024-05-01T20:00:00+00:00" and then "2024-05-01".
    // Without a "T" or a blank, find gives npos and substr keeps the whole text, so that candidate
    // merely repeats the date.
    for (const auto& candidate : {zulu, date.substr(0, date.find('T')), date.substr(0, date.find(' ')),
                                  date.substr(0, std::min<std::size_t>(10, date.size()))}) {
        if (auto day = read_date_text(candidate))
            return weekday_of(*day);
    }
    return {};
}

SavedLine run_result_to_saved_line(const RunResult& result, std::string_view game_name,
                                   const std::string& name, const std::string& created_at,
                                   const std::string& schedule, const std::vector<std::string>& days) {
    SavedLine line;
    line.id = new_record_id();
    line.game = game_name;
    line.name = name;
    line.numbers = result.numbers;
    line.bonus_label = result.bonus_label;
    line.bonus_numbers = result.bonus_numbers;
    line.result_type = result.type.empty() ? std::string("Saved Line") : result.type;
    line.score = result.score;
    line.created_at = created_at;
    line.draw_schedule = schedule;
    line.draw_days = days;
    return line;
}

// With the batch name "Friday" and the title "Hot", a run of three results gives "Friday - Hot",
// while a single result is just "Friday". Without a batch name the line is "Hot | " and the time
// stamp. An empty title falls back to the result's type, then to "Saved Line".
std::string line_name(const RunResult& result, const std::string& batch_name, std::size_t batch_size,
                      const std::string& stamp) {
    std::string title = !result.title.empty()  ? result.title
                        : !result.type.empty() ? result.type
                                               : "Saved Line";
    if (batch_name.empty())
        return title + " | " + stamp;
    return batch_size > 1 ? batch_name + " - " + title : batch_name;
}

// The line checked against the draw, which falls on `weekday`.
TrackedResult check_line(std::string_view game_name, const SavedLine& line, const LatestResult& draw,
                         const std::string& weekday, const std::string& schedule,
                         const std::vector<std::string>& days) {
    // The sets give set_intersection the sorted input it needs and drop repeats, so a number held
    // twice is one hit. A line of 9, 3, 14 against a draw of 14, 9, 20 gives the hits 9, 14 and a
    // main_hits of 2.
    std::set<int> drawn(draw.main_numbers.begin(), draw.main_numbers.end());
    std::set<int> held(line.numbers.begin(), line.numbers.end());
    TrackedResult result;
    std::set_intersection(held.begin(), held.end(), drawn.begin(), drawn.end(),
                          std::back_inserter(result.hit_numbers));
    // Only the first bonus number of each side is compared. Both emptiness tests must stay ahead
    // of the front() calls, which are undefined on an empty vector.
    result.bonus_hit = game_rules(game_name).has_powerball() && !line.bonus_numbers.empty() &&
                       !draw.secondary_numbers.empty() &&
                       line.bonus_numbers.front() == draw.secondary_numbers.front();
    result.main_hits = static_cast<int>(result.hit_numbers.size());
    result.saved_line_id = line.id;
    result.saved_line_name = line.name;
    result.game = game_name;
    result.draw_number = draw.draw_number;
    result.draw_date = draw.draw_date;
    result.checked_at = local_iso_timestamp();
    result.saved_numbers = line.numbers;
    result.saved_bonus_numbers = line.bonus_numbers;
    // These come from the parameters and not from the line, because track_latest_result may have
    // replaced empty values with the defaults after the line was parsed.
    result.saved_draw_schedule = schedule;
    result.saved_draw_days = days;
    result.draw_weekday = weekday;
    result.latest_main_numbers = draw.main_numbers;
    result.latest_bonus_numbers = draw.secondary_numbers;
    result.match_label = detail::build_match_label(game_name, result.main_hits, result.bonus_hit);
    return result;
}

}  // namespace

namespace detail {

// Entries that are not strings or not day names are passed over, and the order of the list is
// kept: "monday ", "MONDAY", 5 and "someday" leave just "Monday". The schedule text is consulted
// only when no entry survives, so one valid day is enough to overrule it.
std::vector<std::string> normalize_draw_days(std::string_view draw_schedule, const Json& draw_days) {
    std::vector<std::string> kept;
    if (draw_days.is_array()) {
        for (const auto& entry : draw_days) {
            if (!entry.is_string())
                continue;
            std::string day = title_case(trim(entry.get<std::string>()));
            bool known = std::find(WEEKDAY_NAMES.begin(), WEEKDAY_NAMES.end(), day) != WEEKDAY_NAMES.end();
            if (known && std::find(kept.begin(), kept.end(), day) == kept.end())
                kept.push_back(day);
        }
    }
    if (!kept.empty())
        return kept;
    return extract_schedule_days(trim(draw_schedule));
}

// A day named in the display name wins over the one worked out from the date. An empty answer
// makes track_latest_result check lines whatever their draw days are.
std::string get_draw_weekday_name(const LatestResult& latest_result) {
    auto named = first_weekday_named_in(latest_result.draw_display_name);
    if (!named.empty())
        return named;
    return weekday_from_date(latest_result.draw_date);
}

// With 3 hits and rules.main at 5, a Powerball game gives "3/5 main + Powerball" or "3/5 main
// without Powerball"; another game gives "3/5 main".
std::string build_match_label(std::string_view game_name, int main_hits, bool bonus_hit) {
    const auto& rules = game_rules(game_name);
    std::string label = std::to_string(main_hits) + "/" + std::to_string(rules.main) + " main";
    if (rules.has_powerball())
        label += bonus_hit ? " + Powerball" : " without Powerball";
    return label;
}

}  // namespace detail

namespace {

// The closing seq puts the lower one first among equals. CheckKey reaches the same answer by
// replacing a check only when the new one ranks strictly higher, so a change to one ranking must
// be made in the other too.
constexpr const char* NEWEST_FIRST = "checked_at DESC, draw_order DESC, seq";
constexpr const char* BEST_FIRST = "main_hits DESC, bonus_hit DESC, checked_at DESC, draw_order DESC, seq";

// The filter and order are pasted into the SQL, so they must be fixed texts, and a filter that is
// not empty has to begin with " AND". The game and limit are bound as values.
std::vector<TrackedResult> game_checks(SqliteConnection& connection, std::string_view game_name,
                                       const char* filter, const char* order, int limit) {
    auto query = connection.prepare(
        "SELECT " + detail::DrawDividends::columns(connection, "tracked_results") +
        " FROM tracked_results WHERE game = ?" + filter + " ORDER BY " + order + " LIMIT ?");
    query.bind(1, game_name).bind(2, std::int64_t{limit});
    detail::DrawDividends dividends(connection);
    std::vector<TrackedResult> checks;
    while (query.step())
        checks.push_back(tracked_result_from_text(dividends.record_of(query, 0)));
    return checks;
}

// What orders a check among the others of its line: newest by (checked_at, draw order),
// best by (main hits, Powerball hit) and then newest. The earlier of equals comes first.
struct CheckKey {
    std::int64_t seq = 0;
    std::string checked_at;
    double draw_order = 0;
    std::int64_t main_hits = 0;
    std::int64_t bonus_hit = 0;

    // The tuples are compared from left to right, so draw_order matters only when the times are
    // equal. The times are compared as text, which needs them all written in one format. Two equal
    // keys give false both ways.
    bool newer_than(const CheckKey& other) const {
        return std::tie(checked_at, draw_order) > std::tie(other.checked_at, other.draw_order);
    }
    // Hits decide first: 4 main hits without the Powerball beat 3 with it, and the Powerball
    // separates two checks of 3. Only when both values are equal does the newer check win.
    bool better_than(const CheckKey& other) const {
        if (std::tie(main_hits, bonus_hit) != std::tie(other.main_hits, other.bonus_hit))
            return std::tie(main_hits, bonus_hit) > std::tie(other.main_hits, other.bonus_hit);
        return newer_than(other);
    }
};

CheckKey key_of(std::int64_t seq, const TrackedResult& result) {
    // A draw number that yields no value is ordered as 0. The values follow the order in which
    // CheckKey declares its fields.
    return {seq, result.checked_at, static_cast<double>(result.draw_number.value().value_or(0)),
            result.main_hits, std::int64_t{result.bonus_hit}};
}

// A saved line of the game being tracked, with its summary.
struct StoredLine {
    std::int64_t seq;
    // The text as stored is kept beside the parsed line because filled_record edits it and not a
    // record rebuilt from SavedLine.
    std::string record;
    SavedLine line;
    std::int64_t checks_count;
    std::optional<CheckKey> latest;
    std::optional<CheckKey> best;
};

std::vector<StoredLine> lines_of_game(SqliteConnection& connection, std::string_view game_name) {
    auto query = connection.prepare(
        "SELECT l.seq, l.record, s.checks_count, s.latest_seq, s.latest_checked_at, s.latest_draw_order, "
        "s.best_seq, s.best_main_hits, s.best_bonus_hit, s.best_checked_at, s.best_draw_order "
        "FROM saved_lines l JOIN line_summaries s ON s.seq = l.seq WHERE l.game = ? ORDER BY l.seq");
    query.bind(1, game_name);
    std::vector<StoredLine> lines;
    while (query.step()) {
        StoredLine stored{query.integer(0), query.text(1), {}, query.integer(2), std::nullopt, std::nullopt};
        stored.line = saved_line_from_text(stored.record);
        // The hit counts of the newest check are not selected and stand as 0, which is enough for
        // newer_than. This key must not be ranked with better_than.
        if (!query.is_null(3))
            stored.latest = CheckKey{query.integer(3), query.text(4), query.real(5), 0, 0};
        if (!query.is_null(6)) {
            // The query lists the hits before the time and draw order, while CheckKey has them
            // after, hence columns 9 and 10 ahead of 7 and 8.
            stored.best =
                CheckKey{query.integer(6), query.text(9), query.real(10), query.integer(7), query.integer(8)};
        }
        lines.push_back(std::move(stored));
    }
    return lines;
}

// Brings the summaries of the game's lines up to date with the new checks of their ids.
void summarize_new_checks(SqliteConnection& connection, const std::vector<StoredLine>& lines,
                          const std::map<std::string, std::vector<CheckKey>>& added_by_id) {
    auto update = connection.prepare(
        "UPDATE line_summaries SET checks_count = ?, latest_seq = ?, latest_checked_at = ?, "
        "latest_draw_order = ?, best_seq = ?, best_main_hits = ?, best_bonus_hit = ?, best_checked_at = ?, "
        "best_draw_order = ? WHERE seq = ?");
    for (const auto& line : lines) {
        // Checks are matched by id, not by seq, so saved lines sharing an id share their checks:
        // if two such lines are both checked against one draw, the count of each rises by two.
        auto added = added_by_id.find(line.line.id);
        if (added == added_by_id.end())
            continue;
        std::int64_t count = line.checks_count;
        std::optional<CheckKey> latest = line.latest;
        std::optional<CheckKey> best = line.best;
        for (const auto& check : added->second) {
            ++count;
            if (!latest || check.newer_than(*latest))
                latest = check;
            if (!best || check.better_than(*best))
                best = check;
        }
        // Both keys hold a value here: an id is in the map only with at least one check, and the
        // first check fills whichever key was empty.
        update.bind(1, count).bind(2, latest->seq).bind(3, latest->checked_at).bind(4, latest->draw_order);
        update.bind(5, best->seq).bind(6, best->main_hits).bind(7, best->bonus_hit).bind(8, best->checked_at);
        update.bind(9, best->draw_order).bind(10, line.seq).run();
    }
}

// A line of the snapshot: its record with the number of its checks, the newest and the
// best (the newest is often the best too: it is read once then), each of those two in the
// four columns DrawDividends reads.
SavedLineSummary summary_of(SqliteStatement& row, detail::DrawDividends& dividends) {
    // Column 0 is the record, 1 the count and 2 whether the newest is also the best; then come
    // columns 3 to 6 for the newest and 7 to 10 for the best. The SELECT in get_game_snapshot must
    // keep this layout.
    constexpr int LATEST = 3;
    constexpr int BEST = 7;
    SavedLineSummary summary;
    summary.line = saved_line_from_text(row.text_view(0));
    summary.checks_count = static_cast<int>(row.integer(1));
    if (!row.is_null(LATEST))
        summary.latest_result = tracked_result_from_text(dividends.record_of(row, LATEST));
    // When the newest check is also the best, the query's join leaves the second set of columns
    // NULL, so the result is copied from latest_result, which must be filled first.
    if (row.integer(2))
        summary.best_result = summary.latest_result;
    else if (!row.is_null(BEST))
        summary.best_result = tracked_result_from_text(dividends.record_of(row, BEST));
    return summary;
}

// A line's stored record with the default schedule or days written into it: read whole,
// so that its other keys stay as they were, in their order.
std::string filled_record(const std::string& record, const std::string* schedule,
                          const std::vector<std::string>* days) {
    Json line = detail::record_from_text(record);
    // A null pointer leaves that key as it is stored, so a line lacking only its days keeps its
    // own schedule text.
    if (schedule)
        line["draw_schedule"] = *schedule;
    if (days)
        line["draw_days"] = *days;
    return dump_json_compact(line);
}

std::set<std::string> lines_checked_against(SqliteConnection& connection, std::string_view game_name,
                                            const std::string& draw_key) {
    auto query =
        connection.prepare("SELECT saved_line_id FROM tracked_results WHERE game = ? AND draw_key = ?");
    query.bind(1, game_name).bind(2, draw_key);
    std::set<std::string> ids;
    while (query.step())
        ids.insert(query.text(0));
    return ids;
}

}  // namespace

std::vector<SavedLine> add_saved_lines(std::string_view game_name, const std::vector<RunResult>& results,
                                       const fs::path& file_path, std::string_view batch_name,
                                       std::string_view draw_schedule,
                                       const std::vector<std::string>& draw_days) {
    // The time is taken once, so all lines of the run carry the same created_at. The snapshot
    // sorts by created_at and then by seq, which keeps the lines of a run together.
    const std::string created_at = local_iso_timestamp();
    std::string stamp = created_at;
    std::replace(stamp.begin(), stamp.end(), 'T', ' ');
    const std::string schedule = trim(draw_schedule);
    const auto days = detail::normalize_draw_days(schedule, Json(draw_days));
    const std::string batch(batch_name);

    std::vector<SavedLine> added;
    for (const auto& result : results) {
        auto name = line_name(result, batch, results.size(), stamp);
        added.push_back(run_result_to_saved_line(result, game_name, name, created_at, schedule, days));
    }
    // The records are complete before the vault is opened, so the write transaction spans only the
    // inserts. One commit for all of them means a run is saved whole or not at all.
    auto vault = VaultDatabase::open_or_create(file_path);
    vault.require_writable();
    SqliteTransaction saving(vault.connection(), SqliteTransaction::Kind::Write);
    detail::RecordInserter inserter(vault.connection());
    for (const auto& line : added)
        inserter.saved_line(line);
    saving.commit();
    return added;
}

bool delete_saved_line(std::string_view saved_line_id, const fs::path& file_path) {
    auto vault = VaultDatabase::open_existing(file_path);
    if (!vault)
        return false;
    vault->require_writable();
    auto& connection = vault->connection();
    SqliteTransaction deleting(connection, SqliteTransaction::Kind::Write);
    // The last line of the id takes every check of the id with it, and each its summary.
    connection.prepare("DELETE FROM saved_lines WHERE id = ?").bind(1, saved_line_id).run();
    // changes() tells how many rows the latest DELETE, INSERT or UPDATE on this connection
    // touched, so it must be asked before another statement writes. Zero means that no line has
    // the id, and the transaction is left uncommitted.
    if (connection.query_integer("SELECT changes()") == 0)
        return false;
    deleting.commit();
    return true;
}

std::vector<TrackedResult> track_latest_result(std::string_view game_name, const LatestResult& latest_result,
                                               const fs::path& file_path,
                                               std::string_view default_draw_schedule,
                                               const std::vector<std::string>& default_draw_days) {
    // Without a draw number there is no key to keep a line from being checked twice, and without
    // main numbers every line would get a check with no hits.
    if (latest_result.draw_number.empty() || latest_result.main_numbers.empty())
        return {};
    const std::string weekday = detail::get_draw_weekday_name(latest_result);
    const std::string draw_key = draw_number_text(latest_result.draw_number);

    const std::string fallback_schedule = trim(default_draw_schedule);
    const auto fallback_days = detail::normalize_draw_days(fallback_schedule, Json(default_draw_days));
    auto vault = VaultDatabase::open_existing(file_path);
    if (!vault)
        return {};
    vault->require_writable();
    auto& connection = vault->connection();
    SqliteTransaction tracking(connection, SqliteTransaction::Kind::Write);
    // This is read inside the write transaction, so no other writer can add a check between the
    // reading and the inserts. The set is not extended in the loop below: it tells only what was
    // checked before this call.
    const auto checked = lines_checked_against(connection, game_name, draw_key);
    auto fill = connection.prepare("UPDATE saved_lines SET record = ? WHERE seq = ?");
    bool lines_filled = false;
    std::vector<TrackedResult> added;
    auto lines = lines_of_game(connection, game_name);
    for (auto& stored : lines) {
        const SavedLine& saved = stored.line;
        std::string schedule = trim(saved.draw_schedule);
        // The days are worked out before the default schedule is applied, so a line whose own
        // schedule text names its days does not count as lacking them, even if its stored list is
        // empty.
        auto days = detail::normalize_draw_days(schedule, Json(saved.draw_days));
        const bool fill_schedule = schedule.empty() && !fallback_schedule.empty();
        const bool fill_days = days.empty() && !fallback_days.empty();
        if (fill_schedule)
            schedule = fallback_schedule;
        if (fill_days)
            days = fallback_days;
        // The defaults are saved before the weekday is tested, so a line that does not play on
        // this draw's day has its record completed as well.
        if (fill_schedule || fill_days) {
            fill.bind(1, filled_record(stored.record, fill_schedule ? &schedule : nullptr,
                                       fill_days ? &days : nullptr))
                .bind(2, stored.seq)
                .run();
            lines_filled = true;
        }
        // A line without known days, or a draw without a known weekday, counts as a match. A line
        // for Monday and Thursday is skipped for a Tuesday draw but checked when the weekday is
        // empty.
        bool plays_that_day =
            days.empty() || weekday.empty() || std::find(days.begin(), days.end(), weekday) != days.end();
        if (!plays_that_day || checked.count(saved.id))
            continue;
        added.push_back(check_line(game_name, saved, latest_result, weekday, schedule, days));
    }
    detail::RecordInserter inserter(connection);
    std::map<std::string, std::vector<CheckKey>> added_by_id;
    for (auto& result : added)
        add_division_fields(result, latest_result);
    // The insert must follow the loop that adds the division fields, since it is handed the
    // results as they are then. The seqs are paired with the results by index, so the vector must
    // not be reordered in between.
    const auto seqs = inserter.tracked_results(added);
    for (std::size_t i = 0; i < added.size(); ++i)
        added_by_id[added[i].saved_line_id].push_back(key_of(seqs[i], added[i]));
    summarize_new_checks(connection, lines, added_by_id);
    // Filled records count as a change even when no check was added. With neither, the transaction
    // ends without a commit.
    if (!added.empty() || lines_filled)
        tracking.commit();
    return added;
}

VaultSnapshot get_game_snapshot(std::string_view game_name, const fs::path& file_path, int recent_limit) {
    VaultSnapshot snapshot;
    auto vault = VaultDatabase::open_existing(file_path);
    if (!vault)
        return snapshot;
    auto& connection = vault->connection();
    SqliteTransaction reading(connection, SqliteTransaction::Kind::Read);
    // The second join skips a best check that is also the newest, so its dividends are not read
    // twice. The inner join lists a line only if it has a summary row; the left joins keep lines
    // that have no checks yet.
    auto lines = connection.prepare(
        "SELECT l.record, s.checks_count, s.latest_seq = s.best_seq, " +
        detail::DrawDividends::columns(connection, "lt") + ", " +
        detail::DrawDividends::columns(connection, "b") +
        " FROM saved_lines l JOIN line_summaries s ON s.seq = l.seq "
        "LEFT JOIN tracked_results lt ON lt.seq = s.latest_seq "
        "LEFT JOIN tracked_results b ON b.seq = s.best_seq AND s.best_seq IS NOT s.latest_seq "
        "WHERE l.game = ? ORDER BY l.created_at DESC, l.seq");
    lines.bind(1, game_name);
    detail::DrawDividends dividends(connection);
    while (lines.step())
        snapshot.saved_lines.push_back(summary_of(lines, dividends));

    // SQLite takes a negative LIMIT as no limit at all, so a negative request is turned into 0,
    // which gives empty lists.
    const int limit = std::max(recent_limit, 0);
    snapshot.tracked_results = game_checks(connection, game_name, "", NEWEST_FIRST, limit);
    // The filter is the highlights index's own condition, word for word, so that it is used.
    static_assert(vault_manager::HIT_WATCH_MAIN_HITS == 3);
    // The 3 is written out in the SQL, and the assertion stops the build if the constant moves
    // away from it. A Powerball hit passes with any number of main hits.
    snapshot.recent_hits =
        game_checks(connection, game_name, " AND (main_hits >= 3 OR bonus_hit)", NEWEST_FIRST, limit);
    // This ranks all checks of the game, not just the recent ones, and ignores recent_limit. If
    // the game has any check, best_hit is set, even to one without hits.
    auto best = game_checks(connection, game_name, "", BEST_FIRST, 1);
    if (!best.empty())
        snapshot.best_hit = std::move(best.front());
    snapshot.total_saved_lines = static_cast<int>(snapshot.saved_lines.size());
    // The lines are all loaded, so their number is the total, but the lists of checks are cut at
    // the limit and need a separate count.
    snapshot.total_tracked_results = detail::checks_of_game(connection, game_name);
    return snapshot;
}

}  // namespace bv
