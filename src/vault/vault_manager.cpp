#include "vault/vault_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/document_update.h"
#include "common/random.h"
#include "common/regex.h"
#include "common/text.h"
#include "engine/game_rules.h"
#include "vault/schedule_days.h"
#include "vault/tracked_divisions.h"

namespace bv {

namespace {

namespace fs = std::filesystem;

Json default_payload() {
    Json payload = Json::object();
    payload["saved_lines"] = Json::array();
    payload["tracked_results"] = Json::array();
    return payload;
}

// A document whose top level or lists have the wrong kind (a hand edit gone wrong).
bool has_wrong_kind_lists(const Json& payload) {
    if (!payload.is_object())
        return true;
    for (const char* key : {"saved_lines", "tracked_results"}) {
        auto it = payload.find(key);
        if (it != payload.end() && !it->is_array())
            return true;
    }
    return false;
}

// A list of the wrong kind cannot be worked on; it is replaced by an empty list,
// which only reaches the disk when the operation writes anyway.
Json coerce_payload(Json payload) {
    if (!payload.is_object())
        payload = Json::object();
    for (const char* key : {"saved_lines", "tracked_results"}) {
        auto it = payload.find(key);
        if (it == payload.end() || !it->is_array())
            payload[key] = Json::array();
    }
    return payload;
}

Json load_payload(const fs::path& path) {
    auto document = read_json_document(path);
    return document ? coerce_payload(std::move(*document)) : default_payload();
}

// One change of the vault under its lock, from the read to the replace; `change`
// returns whether to save. Lists of the wrong kind are replaced by the empty lists the
// change worked on, so the user's values are kept aside first, as for an unreadable file.
void update_vault(const fs::path& path, const std::function<bool(Json&)>& change) {
    update_json_document(path, [&](std::optional<Json>& document) {
        const bool wrong_kind = document && has_wrong_kind_lists(*document);
        Json payload = document ? coerce_payload(std::move(*document)) : default_payload();
        if (!change(payload))
            return false;
        if (wrong_kind)
            keep_corrupt_copy(path);
        document = std::move(payload);
        return true;
    });
}

bool is_for_game(const Json& entry, std::string_view game_name) {
    return entry.is_object() && json_string(entry, "game") == game_name;
}

// A check Hit Watch shows.
bool is_highlight(const TrackedResult& result) {
    return result.main_hits >= vault_manager::HIT_WATCH_MAIN_HITS || result.bonus_hit;
}

// Newest first: checked_at as text, then draw number, both descending; equal keys keep
// their document order. A draw number that is no number counts as 0.
std::vector<TrackedResult> sorted_newest_first(std::vector<TrackedResult> results) {
    std::stable_sort(results.begin(), results.end(), [](const TrackedResult& a, const TrackedResult& b) {
        if (a.checked_at != b.checked_at)
            return a.checked_at > b.checked_at;
        return a.draw_number.value().value_or(0) > b.draw_number.value().value_or(0);
    });
    return results;
}

// Most main hits, a Powerball hit breaking ties; among equals the first (newest) wins.
std::optional<TrackedResult> best_of(const std::vector<const TrackedResult*>& sorted) {
    const TrackedResult* best = nullptr;
    for (const auto* result : sorted) {
        if (!best ||
            std::pair(result->main_hits, result->bonus_hit) > std::pair(best->main_hits, best->bonus_hit))
            best = result;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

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

using CheckKey = std::pair<std::string, std::string>;

std::set<CheckKey> existing_check_keys(const Json& tracked_results, std::string_view game_name) {
    std::set<CheckKey> keys;
    for (const auto& result : tracked_results) {
        if (!is_for_game(result, game_name))
            continue;
        keys.emplace(json_string(result, "saved_line_id"),
                     draw_number_text(draw_number_from_json(json_member(result, "draw_number"))));
    }
    return keys;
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

SavedLineSummary summarize_line(SavedLine line, const std::vector<const TrackedResult*>& group) {
    SavedLineSummary summary;
    summary.line = std::move(line);
    summary.checks_count = static_cast<int>(group.size());
    if (!group.empty())
        summary.latest_result = *group.front();
    summary.best_result = best_of(group);
    return summary;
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

Json load_vault(const fs::path& file_path) {
    return load_payload(file_path);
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
    update_vault(file_path, [&](Json& payload) {
        for (const auto& line : added)
            payload["saved_lines"].push_back(to_json(line));
        return true;
    });
    return added;
}

bool delete_saved_line(std::string_view saved_line_id, const fs::path& file_path) {
    bool found = false;
    update_vault(file_path, [&](Json& payload) {
        auto& lines = payload["saved_lines"];
        auto& tracked = payload["tracked_results"];
        auto has_id = [&](const char* key) {
            return [&, key](const Json& entry) {
                return entry.is_object() && json_string(entry, key) == saved_line_id;
            };
        };
        auto kept_lines = std::remove_if(lines.begin(), lines.end(), has_id("id"));
        found = kept_lines != lines.end();
        if (!found)
            return false;
        lines.erase(kept_lines, lines.end());
        tracked.erase(std::remove_if(tracked.begin(), tracked.end(), has_id("saved_line_id")), tracked.end());
        return true;
    });
    return found;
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
    std::vector<TrackedResult> added;
    update_vault(file_path, [&](Json& payload) {
        const auto checked = existing_check_keys(payload["tracked_results"], game_name);
        bool lines_filled = false;
        for (auto& line : payload["saved_lines"]) {
            if (!is_for_game(line, game_name))
                continue;
            const SavedLine saved = saved_line_from_json(line);
            std::string schedule = trim(saved.draw_schedule);
            auto days = detail::normalize_draw_days(schedule, json_member(line, "draw_days"));
            if (schedule.empty() && !fallback_schedule.empty()) {
                line["draw_schedule"] = schedule = fallback_schedule;
                lines_filled = true;
            }
            if (days.empty() && !fallback_days.empty()) {
                days = fallback_days;
                line["draw_days"] = days;
                lines_filled = true;
            }
            bool plays_that_day = days.empty() || draw.weekday.empty() ||
                                  std::find(days.begin(), days.end(), draw.weekday) != days.end();
            if (!plays_that_day || checked.count({saved.id, draw_key}))
                continue;
            added.push_back(check_line(game_name, saved, draw, schedule, days));
        }
        for (auto& result : added) {
            add_division_fields(result, latest_result);
            payload["tracked_results"].push_back(to_json(result));
        }
        return !added.empty() || lines_filled;
    });
    return added;
}

VaultSnapshot get_game_snapshot(std::string_view game_name, const fs::path& file_path, int recent_limit) {
    const Json payload = load_payload(file_path);
    std::vector<TrackedResult> tracked;
    for (const auto& result : payload["tracked_results"]) {
        if (is_for_game(result, game_name))
            tracked.push_back(tracked_result_from_json(result));
    }
    tracked = sorted_newest_first(std::move(tracked));
    std::vector<const TrackedResult*> all;
    std::map<std::string, std::vector<const TrackedResult*>> by_line;
    for (const auto& result : tracked) {
        all.push_back(&result);
        by_line[result.saved_line_id].push_back(&result);
    }

    VaultSnapshot snapshot;
    for (const auto& entry : payload["saved_lines"]) {
        if (!is_for_game(entry, game_name))
            continue;
        SavedLine line = saved_line_from_json(entry);
        auto group = by_line.find(line.id);
        snapshot.saved_lines.push_back(summarize_line(
            std::move(line), group == by_line.end() ? std::vector<const TrackedResult*>{} : group->second));
    }
    std::stable_sort(snapshot.saved_lines.begin(), snapshot.saved_lines.end(),
                     [](const SavedLineSummary& a, const SavedLineSummary& b) {
                         return a.line.created_at > b.line.created_at;
                     });

    const auto limit = static_cast<std::size_t>(std::max(recent_limit, 0));
    for (const auto& result : tracked) {
        if (is_highlight(result) && snapshot.recent_hits.size() < limit)
            snapshot.recent_hits.push_back(result);
    }
    snapshot.total_saved_lines = static_cast<int>(snapshot.saved_lines.size());
    snapshot.total_tracked_results = static_cast<int>(tracked.size());
    snapshot.best_hit = best_of(all);
    tracked.resize(std::min(tracked.size(), limit));
    snapshot.tracked_results = std::move(tracked);
    return snapshot;
}

}  // namespace bv
