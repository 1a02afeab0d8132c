#include "vault/vault_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "common/clock.h"
#include "common/random.h"
#include "common/regex.h"
#include "common/text.h"
#include "engine/game_rules.h"
#include "vault/schedule_days.h"
#include "vault/sqlite_connection.h"
#include "vault/tracked_divisions.h"
#include "vault/vault_database.h"

namespace bv {

namespace {

namespace fs = std::filesystem;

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

std::string weekday_of(int year, int month, int day) {
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return {};
    LocalDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    return std::string(WEEKDAY_NAMES[static_cast<std::size_t>(date.weekday())]);
}

// The four plain date layouts tried on the first 10 characters, with the field
// order of each; day and month take one or two digits, the year four.
std::string weekday_from_plain_date(std::string_view cut) {
    static const std::string day_digits = "(3[01]|[12]\\d|0[1-9]|[1-9]| [1-9])";
    static const std::string month_digits = "(1[0-2]|0[1-9]|[1-9])";
    static const std::string year_digits = "(\\d{4})";
    struct Layout {
        Regex pattern;
        int year, month, day;
    };
    static const std::vector<Layout> layouts = [] {
        std::vector<Layout> list;
        // Anchored at both ends: the whole cut text must be the date.
        auto whole = [](const std::string& pattern) { return Regex("^" + pattern + "\\z"); };
        list.push_back({whole(year_digits + "-" + month_digits + "-" + day_digits), 1, 2, 3});
        list.push_back({whole(day_digits + "/" + month_digits + "/" + year_digits), 3, 2, 1});
        list.push_back({whole(day_digits + "-" + month_digits + "-" + year_digits), 3, 2, 1});
        list.push_back({whole(year_digits + "/" + month_digits + "/" + day_digits), 1, 2, 3});
        return list;
    }();
    for (const auto& layout : layouts) {
        auto match = layout.pattern.search(cut);
        if (!match)
            continue;
        auto field = [&](int index) {
            return std::stoi(trim(match->group(static_cast<std::size_t>(index))));
        };
        auto name = weekday_of(field(layout.year), field(layout.month), field(layout.day));
        if (!name.empty())
            return name;
    }
    return {};
}

std::string weekday_from_date(const std::string& date_text) {
    std::string date = trim(date_text);
    if (date.empty())
        return {};
    std::string zulu = date;
    for (std::size_t pos = 0; (pos = zulu.find('Z', pos)) != std::string::npos; pos += 6) {
        zulu.replace(pos, 1, "+00:00");
    }
    for (const auto& candidate : {zulu, date.substr(0, date.find('T')), date.substr(0, date.find(' '))}) {
        LocalDateTime parsed;
        if (parse_iso_datetime(candidate, parsed)) {
            return std::string(WEEKDAY_NAMES[static_cast<std::size_t>(parsed.weekday())]);
        }
    }
    return weekday_from_plain_date(std::string_view(date).substr(0, std::min<std::size_t>(10, date.size())));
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

std::string line_name(const RunResult& result, const std::string& batch_name, std::size_t batch_size,
                      const std::string& stamp) {
    std::string title = !result.title.empty()  ? result.title
                        : !result.type.empty() ? result.type
                                               : "Saved Line";
    if (batch_name.empty())
        return title + " | " + stamp;
    return batch_size > 1 ? batch_name + " - " + title : batch_name;
}

struct Draw {
    DrawNumber number;
    std::string date;
    Numbers main;
    Numbers secondary;
    std::string weekday;
};

TrackedResult check_line(std::string_view game_name, const SavedLine& line, const Draw& draw,
                         const std::string& schedule, const std::vector<std::string>& days) {
    std::set<int> drawn(draw.main.begin(), draw.main.end());
    std::set<int> held(line.numbers.begin(), line.numbers.end());
    TrackedResult result;
    std::set_intersection(held.begin(), held.end(), drawn.begin(), drawn.end(),
                          std::back_inserter(result.hit_numbers));
    result.bonus_hit = game_rules(game_name).has_powerball() && !line.bonus_numbers.empty() &&
                       !draw.secondary.empty() && line.bonus_numbers.front() == draw.secondary.front();
    result.main_hits = static_cast<int>(result.hit_numbers.size());
    result.saved_line_id = line.id;
    result.saved_line_name = line.name;
    result.game = game_name;
    result.draw_number = draw.number;
    result.draw_date = draw.date;
    result.checked_at = local_iso_timestamp();
    result.saved_numbers = line.numbers;
    result.saved_bonus_numbers = line.bonus_numbers;
    result.saved_draw_schedule = schedule;
    result.saved_draw_days = days;
    result.draw_weekday = draw.weekday;
    result.latest_main_numbers = draw.main;
    result.latest_bonus_numbers = draw.secondary;
    result.match_label = detail::build_match_label(game_name, result.main_hits, result.bonus_hit);
    return result;
}

}  // namespace

namespace detail {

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

std::string get_draw_weekday_name(const LatestResult& latest_result) {
    auto named = first_weekday_named_in(latest_result.draw_display_name);
    if (!named.empty())
        return named;
    return weekday_from_date(latest_result.draw_date);
}

std::string build_match_label(std::string_view game_name, int main_hits, bool bonus_hit) {
    const auto& rules = game_rules(game_name);
    std::string label = std::to_string(main_hits) + "/" + std::to_string(rules.main) + " main";
    if (rules.has_powerball())
        label += bonus_hit ? " + Powerball" : " without Powerball";
    return label;
}

}  // namespace detail

namespace {

constexpr const char* NEWEST_FIRST = "checked_at DESC, draw_order DESC, seq";
constexpr const char* BEST_FIRST = "main_hits DESC, bonus_hit DESC, checked_at DESC, draw_order DESC, seq";

std::vector<TrackedResult> checks_of(SqliteStatement& statement) {
    std::vector<TrackedResult> checks;
    while (statement.step())
        checks.push_back(tracked_result_from_json(detail::record_from_text(statement.text_view(0))));
    return checks;
}

Json list_from(SqliteConnection& connection, const char* table) {
    Json list = Json::array();
    auto rows = connection.prepare(std::string("SELECT record FROM ") + table + " ORDER BY seq");
    while (rows.step())
        list.push_back(detail::record_from_text(rows.text_view(0)));
    return list;
}

Json document_from(SqliteConnection& connection) {
    Json document = Json::object();
    auto keys = connection.prepare("SELECT key, value FROM document_keys ORDER BY position");
    while (keys.step()) {
        std::string key = keys.text(0);
        document[key] = keys.is_null(1)
                            ? list_from(connection, key == "saved_lines" ? "saved_lines" : "tracked_results")
                            : detail::record_from_text(keys.text_view(1));
    }
    return document;
}

std::vector<TrackedResult> game_checks(SqliteConnection& connection, std::string_view game_name,
                                       const char* filter, const char* order, int limit) {
    auto query = connection.prepare(std::string("SELECT record FROM tracked_results WHERE game = ?") +
                                    filter + " ORDER BY " + order + " LIMIT ?");
    query.bind(1, game_name).bind(2, std::int64_t{limit});
    return checks_of(query);
}

// What orders a check among the others of its line: newest by (checked_at, draw order),
// best by (main hits, Powerball hit) and then newest. The earlier of equals comes first.
struct CheckKey {
    std::int64_t seq = 0;
    std::string checked_at;
    double draw_order = 0;
    std::int64_t main_hits = 0;
    std::int64_t bonus_hit = 0;

    bool newer_than(const CheckKey& other) const {
        return std::tie(checked_at, draw_order) > std::tie(other.checked_at, other.draw_order);
    }
    bool better_than(const CheckKey& other) const {
        if (std::tie(main_hits, bonus_hit) != std::tie(other.main_hits, other.bonus_hit))
            return std::tie(main_hits, bonus_hit) > std::tie(other.main_hits, other.bonus_hit);
        return newer_than(other);
    }
};

CheckKey key_of(std::int64_t seq, const TrackedResult& result) {
    return {seq, result.checked_at, static_cast<double>(result.draw_number.value().value_or(0)),
            result.main_hits, std::int64_t{result.bonus_hit}};
}

// A saved line of the game being tracked, with its summary.
struct StoredLine {
    std::int64_t seq;
    Json record;
    std::int64_t checks_count;
    std::optional<CheckKey> latest;
    std::optional<CheckKey> best;
};

std::optional<CheckKey> key_at(SqliteStatement& row, int column) {
    if (row.is_null(column))
        return std::nullopt;
    return CheckKey{row.integer(column), row.text(column + 1), row.real(column + 2), row.integer(column + 3),
                    row.integer(column + 4)};
}

std::vector<StoredLine> lines_of_game(SqliteConnection& connection, std::string_view game_name) {
    auto query = connection.prepare(
        "SELECT l.seq, l.record, s.checks_count, "
        "lt.seq, lt.checked_at, lt.draw_order, lt.main_hits, lt.bonus_hit, "
        "b.seq, b.checked_at, b.draw_order, b.main_hits, b.bonus_hit "
        "FROM saved_lines l JOIN line_summaries s ON s.seq = l.seq "
        "LEFT JOIN tracked_results lt ON lt.seq = s.latest_seq LEFT JOIN tracked_results b ON b.seq = "
        "s.best_seq "
        "WHERE l.game = ? ORDER BY l.seq");
    query.bind(1, game_name);
    std::vector<StoredLine> lines;
    while (query.step()) {
        lines.push_back({query.integer(0), detail::record_from_text(query.text_view(1)), query.integer(2),
                         key_at(query, 3), key_at(query, 8)});
    }
    return lines;
}

// Brings the summaries of the game's lines up to date with the new checks of their ids.
void summarize_new_checks(SqliteConnection& connection, const std::vector<StoredLine>& lines,
                          const std::map<std::string, std::vector<CheckKey>>& added_by_id) {
    auto update = connection.prepare(
        "UPDATE line_summaries SET checks_count = ?, latest_seq = ?, best_seq = ? WHERE seq = ?");
    for (const auto& line : lines) {
        auto added = added_by_id.find(json_string(line.record, "id"));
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
        update.bind(1, count).bind(2, latest->seq).bind(3, best->seq).bind(4, line.seq).run();
    }
}

// A line of the snapshot: its record with the number of its checks, the newest and the
// best (the newest is often the best too: it is read once then).
SavedLineSummary summary_of(SqliteStatement& row) {
    SavedLineSummary summary;
    summary.line = saved_line_from_json(detail::record_from_text(row.text_view(0)));
    summary.checks_count = static_cast<int>(row.integer(1));
    if (!row.is_null(3))
        summary.latest_result = tracked_result_from_json(detail::record_from_text(row.text_view(3)));
    if (row.integer(2))
        summary.best_result = summary.latest_result;
    else if (!row.is_null(4))
        summary.best_result = tracked_result_from_json(detail::record_from_text(row.text_view(4)));
    return summary;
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

Json load_vault(const fs::path& file_path) {
    auto vault = VaultDatabase::open_existing(file_path);
    if (!vault) {
        Json payload = Json::object();
        payload["saved_lines"] = Json::array();
        payload["tracked_results"] = Json::array();
        return payload;
    }
    SqliteTransaction reading(vault->connection(), SqliteTransaction::Kind::Read);
    return document_from(vault->connection());
}

std::vector<SavedLine> add_saved_lines(std::string_view game_name, const std::vector<RunResult>& results,
                                       const fs::path& file_path, std::string_view batch_name,
                                       std::string_view draw_schedule,
                                       const std::vector<std::string>& draw_days) {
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
    auto vault = VaultDatabase::open_or_create(file_path);
    vault.require_writable();
    SqliteTransaction saving(vault.connection(), SqliteTransaction::Kind::Write);
    detail::RecordInserter inserter(vault.connection());
    for (const auto& line : added)
        inserter.saved_line(to_json(line));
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
    auto lines = connection.prepare("SELECT count(*) FROM saved_lines WHERE id = ?");
    lines.bind(1, saved_line_id);
    if (!lines.step() || lines.integer(0) == 0)
        return false;
    lines.run();
    // The line's checks and summary go with it; checks of the id that no line held, too.
    connection.prepare("DELETE FROM tracked_results WHERE saved_line_id = ? AND line_seq IS NULL")
        .bind(1, saved_line_id)
        .run();
    connection.prepare("DELETE FROM saved_lines WHERE id = ?").bind(1, saved_line_id).run();
    deleting.commit();
    return true;
}

std::vector<TrackedResult> track_latest_result(std::string_view game_name, const LatestResult& latest_result,
                                               const fs::path& file_path,
                                               std::string_view default_draw_schedule,
                                               const std::vector<std::string>& default_draw_days) {
    Draw draw;
    draw.number = latest_result.draw_number;
    draw.main = latest_result.main_numbers;
    if (draw.number.empty() || draw.main.empty())
        return {};
    draw.date = latest_result.draw_date;
    draw.secondary = latest_result.secondary_numbers;
    draw.weekday = detail::get_draw_weekday_name(latest_result);
    const std::string draw_key = draw_number_text(draw.number);

    const std::string fallback_schedule = trim(default_draw_schedule);
    const auto fallback_days = detail::normalize_draw_days(fallback_schedule, Json(default_draw_days));
    auto vault = VaultDatabase::open_existing(file_path);
    if (!vault)
        return {};
    vault->require_writable();
    auto& connection = vault->connection();
    SqliteTransaction tracking(connection, SqliteTransaction::Kind::Write);
    const auto checked = lines_checked_against(connection, game_name, draw_key);
    auto fill = connection.prepare("UPDATE saved_lines SET record = ? WHERE seq = ?");
    bool lines_filled = false;
    std::vector<TrackedResult> added;
    std::vector<std::int64_t> added_for;
    auto lines = lines_of_game(connection, game_name);
    for (auto& stored : lines) {
        Json& line = stored.record;
        const SavedLine saved = saved_line_from_json(line);
        std::string schedule = trim(saved.draw_schedule);
        auto days = detail::normalize_draw_days(schedule, json_member(line, "draw_days"));
        bool filled = false;
        if (schedule.empty() && !fallback_schedule.empty()) {
            line["draw_schedule"] = schedule = fallback_schedule;
            filled = true;
        }
        if (days.empty() && !fallback_days.empty()) {
            days = fallback_days;
            line["draw_days"] = days;
            filled = true;
        }
        if (filled) {
            fill.bind(1, dump_json_compact(line)).bind(2, stored.seq).run();
            lines_filled = true;
        }
        bool plays_that_day = days.empty() || draw.weekday.empty() ||
                              std::find(days.begin(), days.end(), draw.weekday) != days.end();
        if (!plays_that_day || checked.count(saved.id))
            continue;
        added.push_back(check_line(game_name, saved, draw, schedule, days));
        added_for.push_back(stored.seq);
    }
    detail::RecordInserter inserter(connection);
    std::map<std::string, std::vector<CheckKey>> added_by_id;
    for (std::size_t i = 0; i < added.size(); ++i) {
        add_division_fields(added[i], latest_result);
        const auto seq = inserter.tracked_result(to_json(added[i]), added_for[i]);
        added_by_id[added[i].saved_line_id].push_back(key_of(seq, added[i]));
    }
    summarize_new_checks(connection, lines, added_by_id);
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
    auto lines = connection.prepare(
        "SELECT l.record, s.checks_count, s.latest_seq = s.best_seq, lt.record, b.record "
        "FROM saved_lines l JOIN line_summaries s ON s.seq = l.seq "
        "LEFT JOIN tracked_results lt ON lt.seq = s.latest_seq "
        "LEFT JOIN tracked_results b ON b.seq = s.best_seq AND s.best_seq IS NOT s.latest_seq "
        "WHERE l.game = ? ORDER BY l.created_at DESC, l.seq");
    lines.bind(1, game_name);
    while (lines.step())
        snapshot.saved_lines.push_back(summary_of(lines));

    const int limit = std::max(recent_limit, 0);
    snapshot.tracked_results = game_checks(connection, game_name, "", NEWEST_FIRST, limit);
    // The filter is the highlights index's own condition, word for word, so that it is used.
    static_assert(vault_manager::HIT_WATCH_MAIN_HITS == 3);
    snapshot.recent_hits =
        game_checks(connection, game_name, " AND (main_hits >= 3 OR bonus_hit)", NEWEST_FIRST, limit);
    auto best = game_checks(connection, game_name, "", BEST_FIRST, 1);
    if (!best.empty())
        snapshot.best_hit = std::move(best.front());
    snapshot.total_saved_lines = static_cast<int>(snapshot.saved_lines.size());
    snapshot.total_tracked_results = detail::checks_of_game(connection, game_name);
    return snapshot;
}

}  // namespace bv
