/*
 * Guards a ledger of draws keyed by draw number, and audits a list of stored rows. For a new draw,
 * checks on its number, its content, the game's numbering series and its date run in turn, and the
 * first objection is returned as text; an empty text admits the draw. The audit walks the rows
 * once in their given order, collecting repeats, order faults and unusual weekdays, then works out
 * the gaps between the lowest and highest number. Both rest on the same per-game series and usual
 * draw days.
 */
#include "history/draw_ledger.h"

#include <algorithm>
#include <array>

#include "common/clock.h"
#include "common/date_text.h"
#include "engine/game_rules.h"

namespace bv {

namespace {

// Extra draws beyond the usual pace that a date can still have seen: specials and a
// schedule moved for a holiday.
constexpr std::int64_t SPARE_DRAWS = 3;

// Turns a date into a count of days from 1970-01-01, so that dates can be subtracted and compared
// as integers. A date that cannot be read gives no value.
std::optional<std::int64_t> day_number(std::string_view date_text) {
    const auto date = read_date_text(date_text);
    if (!date)
        return {};
    return days_from_civil(date->year, date->month, date->day);
}

// Index 0 is Monday, the same numbering that usual_draw_days uses; the two must stay in step.
const char* const WEEKDAY_WORDS[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};

std::string draw_label(std::int64_t number) {
    return "draw " + std::to_string(number);
}

// Compares sorted copies, so the order in which the numbers were written does not matter. Main and
// secondary numbers are compared apart: one moved from one list to the other makes a difference.
bool same_draw_numbers(const DrawRecord& a, const DrawRecord& b) {
    auto sorted = [](Numbers numbers) {
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    return sorted(a.main) == sorted(b.main) && sorted(a.secondary) == sorted(b.secondary);
}

// The empty text does not reach a message: with a step of 1 every positive number is in the
// series, and draw_admission_problem turns the others away earlier.
std::string describe_series(std::string_view game_name) {
    return draw_series(game_name).step == 2 ? "its draws are every second number" : "";
}

}  // namespace

// Saturday Lotto uses odd numbers alone (step 2, remainder 1). The game_rules call must stay ahead
// of the return, or an unknown name would quietly get the series of every number.
const DrawSeries& draw_series(std::string_view game_name) {
    static const DrawSeries every_second{2, 1};
    static const DrawSeries every{1, 0};
    game_rules(game_name);  // throws the unknown-game error
    return game_name == "Saturday Lotto" ? every_second : every;
}

bool in_draw_series(std::string_view game_name, std::int64_t draw_number) {
    const DrawSeries& series = draw_series(game_name);
    return draw_number > 0 && draw_number % series.step == series.residue;
}

// Days count from Monday = 0, so {5} is Saturday. For a name not listed here game_rules is relied
// on to throw before the lookup result is used; any game it accepts must therefore have an entry
// in this map.
const std::vector<int>& usual_draw_days(std::string_view game_name) {
    static const std::map<std::string, std::vector<int>, std::less<>> days = {
        {"Saturday Lotto", {5}}, {"Weekday Windfall", {0, 2, 4}},         {"Oz Lotto", {1}},
        {"Powerball", {3}},      {"Set for Life", {0, 1, 2, 3, 4, 5, 6}},
    };
    auto found = days.find(game_name);
    if (found == days.end())
        game_rules(game_name);
    return found->second;
}

std::string today_iso_date() {
    const LocalDateTime today = to_local(now());
    return format_iso(today).substr(0, 10);
}

std::vector<std::int64_t> missing_draw_numbers(std::string_view game_name,
                                               const std::set<std::int64_t>& stored, std::int64_t from,
                                               std::int64_t to) {
    std::vector<std::int64_t> missing;
    const DrawSeries& series = draw_series(game_name);
    from = std::max<std::int64_t>(from, 1);
    // Moves from up to the first number of the series. For Saturday Lotto, 4 becomes 5 and 5 stays
    // 5. Adding step before the last remainder keeps the shift from going negative, since % in C++
    // takes the sign of its left side.
    std::int64_t n = from + ((series.residue - from % series.step) % series.step + series.step) % series.step;
    for (; n <= to; n += series.step) {
        if (!stored.count(n))
            missing.push_back(n);
    }
    return missing;
}

// Estimates the highest number the game can have reached by the date, counting on from a stored
// draw. With Saturday Lotto draw 4501 dated 70 days earlier, pace is 70 * 1 / 7 + 1 = 11, the
// allowance is 11 + 3 + 0 = 14 draws, and the limit is 4501 + 2 * 14 = 4529.
std::optional<std::int64_t> highest_plausible_draw(std::string_view game_name,
                                                   const std::map<std::int64_t, DrawRecord>& ledger,
                                                   std::string_view date) {
    const auto day = day_number(date);
    if (!day)
        return {};
    // The map runs in rising draw number, so the anchor ends as the highest-numbered draw dated on
    // or before the day. Draws without a readable date are passed over.
    const DrawRecord* anchor = nullptr;
    for (const auto& [number, draw] : ledger) {
        const auto stored_day = day_number(draw.date);
        if (stored_day && *stored_day <= *day)
            anchor = &draw;
    }
    // With nothing to count from there is no limit, so an empty ledger accepts any number on this
    // point.
    if (!anchor)
        return {};
    const std::int64_t days = *day - *day_number(anchor->date);
    const auto per_week = static_cast<std::int64_t>(usual_draw_days(game_name).size());
    // The added 1 makes up for the division rounding down. Further on, pace / 20 widens the
    // allowance by a twentieth, so the tolerance grows with the time since the anchor.
    const std::int64_t pace = days * per_week / 7 + 1;
    return *anchor->draw_number + draw_series(game_name).step * (pace + SPARE_DRAWS + pace / 20);
}

// The order of the checks matters: the number must be known to exist and be positive before the
// series and the limit are tested, and the date comparisons come last.
std::string draw_admission_problem(std::string_view game_name,
                                   const std::map<std::int64_t, DrawRecord>& ledger, const DrawRecord& draw,
                                   std::string_view reference_date) {
    if (!draw.draw_number)
        return "no draw number; every draw in the workbook needs one";
    const std::int64_t number = *draw.draw_number;
    if (number <= 0)
        return "draw number " + std::to_string(number) + " is not a draw number";
    if (std::string problem = draw_problem(game_name, draw); !problem.empty())
        return problem;
    if (!in_draw_series(game_name, number))
        return draw_label(number) + " is not a " + std::string(game_name) + " draw number; " +
               describe_series(game_name);
    // An undated draw is measured against the reference date, so a far too high number is still
    // caught.
    const std::string when = draw.date.empty() ? std::string(reference_date) : draw.date;
    if (auto highest = highest_plausible_draw(game_name, ledger, when); highest && number > *highest) {
        return draw_label(number) + " is far beyond the draws " + std::string(game_name) +
               " can have reached by " + when + " (at most " + std::to_string(*highest) + ")";
    }
    if (draw.date.empty())
        return {};
    const auto day = day_number(draw.date);
    const auto reference = day_number(reference_date);
    // One day of leeway is left: a draw dated the day after the reference date passes, one dated
    // two days after does not.
    if (reference && *day > *reference + 1)
        return draw_label(number) + " is dated " + draw.date + ", more than a day after " +
               std::string(reference_date);
    // upper_bound finds the first stored number above this one, and the entry before it is the
    // nearest at or below. The draw's date must lie strictly between their dates; a neighbour
    // without a date sets no bound. The comparison with begin() has to come before std::prev.
    auto next = ledger.upper_bound(number);
    if (next != ledger.begin()) {
        const DrawRecord& previous = std::prev(next)->second;
        if (!previous.date.empty() && *day <= *day_number(previous.date))
            return draw_label(number) + " is dated " + draw.date + ", not after " +
                   draw_label(*previous.draw_number) + " of " + previous.date;
    }
    if (next != ledger.end() && !next->second.date.empty() && *day >= *day_number(next->second.date))
        return draw_label(number) + " is dated " + draw.date + ", not before " + draw_label(next->first) +
               " of " + next->second.date;
    return {};
}

// The returned callable owns a copy of the game name, so it may outlive the caller's string_view.
// Today's date is also fixed at this point and does not move on while the callable is kept.
DrawAdmission ledger_admission(std::string_view game_name) {
    return [game = std::string(game_name), today = today_iso_date()](
               const std::map<std::int64_t, DrawRecord>& ledger, const DrawRecord& candidate) {
        return draw_admission_problem(game, ledger, candidate, today);
    };
}

// Day 0 gives (0 + 7 + 3) % 7 = 3, Thursday. Adding 7 keeps days before 1970 in range: day -1
// gives 2, Wednesday. A date that cannot be read gives no warning.
std::string off_schedule_warning(std::string_view game_name, const DrawRecord& draw) {
    const auto day = day_number(draw.date);
    if (!day)
        return {};
    // 1970-01-01 was a Thursday.
    const int weekday = static_cast<int>(((*day % 7) + 7 + 3) % 7);
    const auto& usual = usual_draw_days(game_name);
    if (std::find(usual.begin(), usual.end(), weekday) != usual.end())
        return {};
    return (draw.draw_number ? draw_label(*draw.draw_number) + " of " : std::string("the draw of ")) +
           draw.date + " fell on a " + WEEKDAY_WORDS[weekday] + ", not on a usual " + std::string(game_name) +
           " draw day";
}

std::size_t LedgerReport::missing() const {
    std::size_t total = 0;
    for (const auto& gap : gaps)
        total += gap.count;
    return total;
}

// The map and previous hold pointers into draws, which is not changed during the walk.
LedgerReport verify_ledger(std::string_view game_name, const std::vector<DrawRecord>& draws) {
    LedgerReport report;
    std::map<std::int64_t, const DrawRecord*> first_row;
    const DrawRecord* previous = nullptr;
    for (const auto& draw : draws) {
        // Stands before the draw number test, so rows without a number are checked for their
        // weekday too.
        if (std::string warning = off_schedule_warning(game_name, draw); !warning.empty())
            report.off_schedule.push_back(std::move(warning));
        if (!draw.draw_number)
            continue;
        const std::int64_t number = *draw.draw_number;
        // emplace keeps the first row of a number, so each later copy is compared with that one.
        // Repeats then skip the order check, where they would be reported a second time.
        if (auto [it, fresh] = first_row.emplace(number, &draw); !fresh) {
            const DrawRecord& first = *it->second;
            if (same_draw_numbers(first, draw))
                report.duplicates.push_back(draw_label(number) + " stands in two rows");
            else
                report.conflicts.push_back(draw_label(number) + " stands in two rows with other numbers: " +
                                           format_numbers(first.main) + " and " + format_numbers(draw.main));
            continue;
        }
        // Dates are compared as text here, which follows the calendar as long as they are written
        // year first with padded months and days.
        if (previous && number < *previous->draw_number) {
            report.out_of_order.push_back(draw_label(number) + " stands after " +
                                          draw_label(*previous->draw_number));
        } else if (previous && !draw.date.empty() && !previous->date.empty() && draw.date <= previous->date) {
            report.out_of_order.push_back(draw_label(number) + " of " + draw.date + " is not dated after " +
                                          draw_label(*previous->draw_number) + " of " + previous->date);
        }
        // The reference row moves on to higher numbers alone. In the order 10, 5, 11 just the 5 is
        // reported, because 11 is compared with 10.
        if (!previous || number > *previous->draw_number)
            previous = &draw;
    }
    // Without a numbered row the set below would be empty, and *stored.begin() would have nothing
    // to read.
    if (first_row.empty())
        return report;
    std::set<std::int64_t> stored;
    for (const auto& entry : first_row)
        stored.insert(entry.first);
    const auto missing = missing_draw_numbers(game_name, stored, *stored.begin(), *stored.rbegin());
    const std::int64_t step = draw_series(game_name).step;
    // Neighbouring missing numbers merge into one gap when they are one step apart. Saturday Lotto
    // rows 1 and 9 miss 3, 5 and 7, which become a single gap from 3 to 7 with a count of 3.
    for (std::int64_t n : missing) {
        if (!report.gaps.empty() && report.gaps.back().last + step == n) {
            report.gaps.back().last = n;
            ++report.gaps.back().count;
        } else {
            report.gaps.push_back({n, n, 1});
        }
    }
    return report;
}

}  // namespace bv
