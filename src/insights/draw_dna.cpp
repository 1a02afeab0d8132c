#include "insights/draw_dna.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "engine/scoring.h"
#include "insights/number_sets.h"

namespace bv {
namespace {

using detail::contains;
using detail::hits_in;
using detail::list_or_none;

int spread_points_for(int low, int mid, int high) {
    int bands = (low > 0 ? 1 : 0) + (mid > 0 ? 1 : 0) + (high > 0 ? 1 : 0);
    return std::min(7 * bands, 20);
}

int balance_points_for(int even, int odd) {
    int gap = std::abs(even - odd);
    if (gap <= 1)
        return 20;
    return gap == 2 ? 10 : 0;
}

int spacing_points_for(int consecutive_pairs) {
    if (consecutive_pairs == 0)
        return 15;
    return consecutive_pairs == 1 ? 8 : 0;
}

Numbers sorted_distinct(Numbers numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

int overlap_of(const Numbers& a, const Numbers& b) {
    int shared = 0;
    auto left = a.begin();
    auto right = b.begin();
    while (left != a.end() && right != b.end()) {
        if (*left < *right) {
            ++left;
        } else if (*right < *left) {
            ++right;
        } else {
            ++shared;
            ++left;
            ++right;
        }
    }
    return shared;
}

std::optional<double> average_of(const std::vector<int>& values) {
    if (values.empty())
        return std::nullopt;
    double sum = 0;
    for (int value : values)
        sum += value;
    return round_one_decimal(sum / static_cast<double>(values.size()));
}

void fill_overlaps(RunDnaReport& report) {
    std::vector<Numbers> lines;
    lines.reserve(report.profiles.size());
    for (const auto& profile : report.profiles)
        lines.push_back(sorted_distinct(profile.numbers));
    long long sum = 0;
    long long pairs = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            int shared = overlap_of(lines[i], lines[j]);
            sum += shared;
            ++pairs;
            report.max_overlap = std::max(report.max_overlap, shared);
        }
    }
    if (pairs > 0)
        report.average_overlap = round_one_decimal(static_cast<double>(sum) / static_cast<double>(pairs));
}

void fill_coverage(RunDnaReport& report, const GameRules& rules, const Numbers& hot, const Numbers& cold,
                   const Numbers& overdue) {
    Numbers all;
    for (const auto& profile : report.profiles)
        all.insert(all.end(), profile.numbers.begin(), profile.numbers.end());
    report.coverage_numbers = sorted_distinct(std::move(all));
    report.coverage_count = static_cast<int>(report.coverage_numbers.size());
    if (rules.range != 0) {
        double percent = static_cast<double>(report.coverage_count) / rules.range * 100.0;
        // nearbyint rounds in the current mode, which is to nearest with ties to even.
        report.coverage_percent = static_cast<int>(std::nearbyint(percent));
    }
    report.hot_coverage = hits_in(report.coverage_numbers, hot);
    report.cold_coverage = hits_in(report.coverage_numbers, cold);
    report.overdue_coverage = hits_in(report.coverage_numbers, overdue);
    report.latest_coverage = hits_in(report.coverage_numbers, report.latest_main_numbers);
}

void fill_scores(RunDnaReport& report) {
    std::vector<int> smart_scores;
    std::vector<int> system_scores;
    for (const auto& profile : report.profiles) {
        if (profile.result_type == "Game") {
            smart_scores.push_back(profile.score);
        } else if (profile.result_type == "System Game") {
            system_scores.push_back(profile.score);
        }
    }
    report.smart_line_count = static_cast<int>(smart_scores.size());
    report.system_line_count = static_cast<int>(system_scores.size());
    report.average_score = average_of(smart_scores);
    report.average_system_score = average_of(system_scores);
}

std::string average_overlap_text(const RunDnaReport& report) {
    return report.line_count < 2 ? std::string("0") : format_one_decimal(report.average_overlap);
}

}  // namespace

double round_one_decimal(double value) {
    // from_chars, unlike strtod, ignores the C locale: the desktop app adopts the
    // user's locale, and a decimal comma there would cut "72.5" to 72.
    const std::string text = format_one_decimal(value);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::string format_one_decimal(double value) {
    // to_chars with a precision rounds the exact binary value, ties to even.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return "nan";
    std::string text(buffer, result.ptr);
    return text == "-0.0" ? "0.0" : text;
}

ScoreBreakdown score_line_breakdown(const Numbers& line, const Numbers& hot, const Numbers& cold,
                                    int max_range) {
    ScoreBreakdown breakdown;
    breakdown.hot_hits = hits_in(line, hot);
    breakdown.cold_hits = hits_in(line, cold);
    for (int number : line) {
        if (number % 2 == 0)
            ++breakdown.even_count;
        int band = number_band(number, max_range);
        ++(band == 0 ? breakdown.low_count : band == 1 ? breakdown.mid_count : breakdown.high_count);
    }
    breakdown.odd_count = static_cast<int>(line.size()) - breakdown.even_count;
    Numbers ascending = line;
    std::sort(ascending.begin(), ascending.end());
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        if (ascending[i] - ascending[i - 1] == 1)
            ++breakdown.consecutive_pairs;
    }
    breakdown.hot_points = std::min(4 * static_cast<int>(breakdown.hot_hits.size()), 20);
    breakdown.cold_points = std::min(2 * static_cast<int>(breakdown.cold_hits.size()), 10);
    breakdown.balance_points = balance_points_for(breakdown.even_count, breakdown.odd_count);
    breakdown.spread_points =
        spread_points_for(breakdown.low_count, breakdown.mid_count, breakdown.high_count);
    breakdown.spacing_points = spacing_points_for(breakdown.consecutive_pairs);
    breakdown.total = breakdown.hot_points + breakdown.cold_points + breakdown.balance_points +
                      breakdown.spread_points + breakdown.spacing_points;
    return breakdown;
}

Numbers latest_main_numbers(const Numbers& latest_numbers, const GameRules& rules) {
    Numbers main_numbers;
    std::size_t take = std::min(latest_numbers.size(), static_cast<std::size_t>(std::max(rules.main, 0)));
    for (std::size_t i = 0; i < take; ++i) {
        int number = latest_numbers[i];
        if (number >= 1 && number <= rules.range)
            main_numbers.push_back(number);
    }
    return main_numbers;
}

LineDnaProfile build_line_dna(const std::string& title, const std::string& result_type,
                              const Numbers& numbers, const GameRules& rules, const Numbers& hot,
                              const Numbers& cold, const Numbers& overdue, const Numbers& latest_numbers,
                              std::optional<int> score) {
    LineDnaProfile profile;
    profile.title = title;
    profile.result_type = result_type;
    profile.numbers = numbers;
    profile.latest_main_numbers = latest_main_numbers(latest_numbers, rules);
    profile.score_breakdown = score_line_breakdown(numbers, hot, cold, rules.range);
    profile.score = score ? *score : score_line(numbers, hot, cold, rules.range);
    profile.overdue_hits = hits_in(numbers, overdue);
    profile.latest_hits = hits_in(numbers, profile.latest_main_numbers);
    if (!numbers.empty()) {
        auto [smallest, largest] = std::minmax_element(numbers.begin(), numbers.end());
        profile.span = *largest - *smallest;
    }
    for (int number : numbers)
        profile.sum_total += number;
    return profile;
}

std::string describe_line_style(const LineDnaProfile& profile) {
    const auto& breakdown = profile.score_breakdown;
    if (!profile.overdue_hits.empty() && profile.latest_hits.empty()) {
        return "Contrarian lean with overdue coverage and low latest-draw repetition.";
    }
    if (breakdown.hot_hits.size() >= 2)
        return "Momentum lean with strong hot-number support.";
    if (std::abs(breakdown.even_count - breakdown.odd_count) <= 1 && breakdown.low_count >= 1 &&
        breakdown.mid_count >= 1 && breakdown.high_count >= 1) {
        return "Balanced spread across odd/even and low/mid/high bands.";
    }
    return "Mixed profile with moderate historical balance.";
}

std::string summarize_line_dna(const LineDnaProfile& profile) {
    const auto& b = profile.score_breakdown;
    auto n = [](int value) { return std::to_string(value); };
    return join(
        {
            "Numbers: " + format_numbers(profile.numbers),
            "Profile: " + n(b.even_count) + " even / " + n(b.odd_count) + " odd, range split " +
                n(b.low_count) + "/" + n(b.mid_count) + "/" + n(b.high_count) + ", span " + n(profile.span) +
                ", sum " + n(profile.sum_total),
            "Score drivers: hot +" + n(b.hot_points) + ", cold +" + n(b.cold_points) + ", balance +" +
                n(b.balance_points) + ", spread +" + n(b.spread_points) + ", spacing +" +
                n(b.spacing_points) + " = " + n(profile.score) + "/100",
            "Hot support: " + list_or_none(b.hot_hits),
            "Cold support: " + list_or_none(b.cold_hits),
            "Overdue support: " + list_or_none(profile.overdue_hits),
            "Latest draw repeats: " + list_or_none(profile.latest_hits),
            describe_line_style(profile),
        },
        "\n");
}

RunDnaReport build_run_dna(const std::vector<RunResult>& results, const GameRules& rules, const Numbers& hot,
                           const Numbers& cold, const Numbers& overdue, const Numbers& latest_numbers) {
    RunDnaReport report;
    report.profiles.reserve(results.size());
    for (const auto& result : results) {
        const std::string& title = result.title.empty() ? result.type : result.title;
        report.profiles.push_back(build_line_dna(title, result.type, result.numbers, rules, hot, cold,
                                                 overdue, latest_numbers, result.score));
    }
    report.line_count = static_cast<int>(report.profiles.size());
    report.latest_main_numbers = latest_main_numbers(latest_numbers, rules);
    fill_coverage(report, rules, hot, cold, overdue);
    fill_overlaps(report);
    fill_scores(report);
    const LineDnaProfile* best = nullptr;
    for (const auto& profile : report.profiles) {
        if (!best || profile.score > best->score)
            best = &profile;
    }
    if (best)
        report.best_profile = *best;
    return report;
}

std::string describe_run_signature(const RunDnaReport& report) {
    if (report.average_overlap <= 1.5 && report.overdue_coverage.size() >= 3) {
        return "Wide-coverage build with a contrarian overdue tilt.";
    }
    if (report.average_score && *report.average_score >= 65 && report.latest_coverage.size() <= 1) {
        return "High-fit balanced build with low latest-draw repetition.";
    }
    if (report.hot_coverage.size() > report.cold_coverage.size() + 1) {
        return "Momentum build leaning toward hot historical numbers.";
    }
    return "Balanced mixed build with moderate diversification.";
}

std::string summarize_run_dna(const RunDnaReport& report) {
    auto n = [](int value) { return std::to_string(value); };
    std::vector<std::string> lines = {
        "Run signature: " + describe_run_signature(report),
        "Run structure: " + n(report.smart_line_count) + " smart lines, " + n(report.system_line_count) +
            " system lines, " + n(report.line_count) + " total",
        "Coverage: " + n(report.coverage_count) + " unique numbers across the run (" +
            n(report.coverage_percent) + "% of the main pool)",
        report.average_score
            ? "Average smart-line score: " + format_one_decimal(*report.average_score) + "/100"
            : std::string("Average smart-line score: not available for system-only runs"),
        "Hot coverage: " + list_or_none(report.hot_coverage),
        "Cold coverage: " + list_or_none(report.cold_coverage),
        "Overdue coverage: " + list_or_none(report.overdue_coverage),
        "Latest draw repeats carried into the run: " + list_or_none(report.latest_coverage),
    };
    if (report.average_system_score) {
        lines.push_back("Average system-line score: " + format_one_decimal(*report.average_system_score) +
                        "/100");
    }
    return join(lines, "\n");
}

std::string summarize_diversity_dna(const RunDnaReport& report) {
    std::vector<std::string> lines = {
        "Average overlap between lines: " + average_overlap_text(report) + " numbers",
        "Highest overlap pair: " + std::to_string(report.max_overlap) + " shared numbers",
    };
    if (report.best_profile) {
        lines.push_back("Spotlight line: " + report.best_profile->title + " at " +
                        std::to_string(report.best_profile->score) + "/100");
    }
    if (!report.coverage_numbers.empty()) {
        constexpr std::size_t POOL_SHOWN = 14;
        std::size_t shown = std::min(report.coverage_numbers.size(), POOL_SHOWN);
        Numbers pool(report.coverage_numbers.begin(),
                     report.coverage_numbers.begin() + static_cast<long>(shown));
        lines.push_back("Coverage pool: " + format_numbers(pool) +
                        (report.coverage_numbers.size() > POOL_SHOWN ? " ..." : ""));
    }
    return join(lines, "\n");
}

std::vector<DnaCard> build_run_dna_cards(const RunDnaReport& report) {
    std::vector<DnaCard> cards;
    cards.emplace_back("Run Signature", summarize_run_dna(report));
    if (report.best_profile) {
        cards.emplace_back(report.best_profile->title + " Spotlight",
                           summarize_line_dna(*report.best_profile));
    }
    cards.emplace_back("Coverage & Diversity", summarize_diversity_dna(report));
    return cards;
}

}  // namespace bv
