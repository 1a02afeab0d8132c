#include "official/data_fetcher.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "common/errors.h"
#include "common/text.h"
#include "engine/prizes.h"
#include "official/html_text.h"
#include "official/latest_results.h"
#include "official/page_extraction.h"

namespace bv {

namespace {

constexpr std::array<const char*, 3> PAGE_KEYS = {"play_url", "how_to_play_url", "results_url"};

std::string first_non_empty(std::string first, std::string second) {
    return first.empty() ? second : first;
}

// A price in Australian dollars reads as the cost line's amounts do ("$0.60"); another
// currency, or a price that is no plain amount, keeps its code and its own form.
std::string offer_label(const OfferDetails& offer) {
    if (offer.offer_name.empty() || offer.offer_price.empty())
        return {};
    std::string currency = offer.offer_currency.empty() ? "AUD" : offer.offer_currency;
    double amount = 0;
    const char* end = offer.offer_price.data() + offer.offer_price.size();
    const auto read = std::from_chars(offer.offer_price.data(), end, amount);
    if (currency == "AUD" && read.ec == std::errc() && read.ptr == end && std::isfinite(amount) &&
        amount >= 0)
        return offer.offer_name + " - " + format_money(amount);
    return offer.offer_name + " - " + currency + " " + offer.offer_price;
}

// What one of the four tasks left behind; collected in the order the tasks finish.
struct TaskOutcome {
    std::size_t page_index = 0;  // PAGE_KEYS.size() for the latest-results task
    std::string page_text;
    std::string failure;
    std::exception_ptr unexpected;
    LatestResultsOutcome latest;
};

class FinishedTasks {
public:
    void add(TaskOutcome outcome) {
        std::lock_guard lock(mutex_);
        outcomes_.push_back(std::move(outcome));
    }
    // Only read after every task thread has been joined.
    std::vector<TaskOutcome>& in_finishing_order() { return outcomes_; }

private:
    std::mutex mutex_;
    std::vector<TaskOutcome> outcomes_;
};

TaskOutcome run_page_task(std::size_t index, const std::string& url, const OfficialSources& sources,
                          HttpClient& http) {
    TaskOutcome outcome;
    outcome.page_index = index;
    try {
        outcome.page_text = detail::fetch_page(url, sources, http);
    } catch (const HttpError& error) {
        outcome.failure = std::string(PAGE_KEYS[index]) + " failed: " + error.what();
    } catch (...) {
        outcome.unexpected = std::current_exception();
    }
    return outcome;
}

TaskOutcome run_latest_results_task(std::string_view game_name, const OfficialSources& sources,
                                    HttpClient& http) {
    TaskOutcome outcome;
    outcome.page_index = PAGE_KEYS.size();
    try {
        outcome.latest = detail::fetch_latest_results(game_name, sources, http);
    } catch (const std::exception& error) {
        outcome.latest.error = error.what();
    } catch (...) {
        outcome.latest.error = "unknown failure";
    }
    return outcome;
}

}  // namespace

namespace detail {

std::string fetch_page(const std::string& url, const OfficialSources& sources, HttpClient& http) {
    HttpRequestOptions options;
    for (const auto& [name, value] : REQUEST_HEADERS)
        options.headers.emplace_back(name, value);
    options.connect_timeout = sources.timeout;
    options.read_timeout = sources.timeout;
    options.total_timeout = sources.deadline;
    return http.get(url, options).body;
}

}  // namespace detail

ParsedPages parse_official_game_data(std::string_view game_name, std::string_view play_html,
                                     std::string_view how_to_play_html, std::string_view results_html,
                                     const LatestResult& latest_result) {
    auto play_paragraphs = detail::extract_paragraphs(play_html);
    auto how_to_play_paragraphs = detail::extract_paragraphs(how_to_play_html);
    OfferDetails offer = detail::extract_offer_details(play_html);
    std::string play_title = detail::extract_title(play_html);
    std::string play_heading = detail::extract_h1(play_html);
    std::string play_description = detail::extract_meta_description(play_html);

    std::string number_rules =
        first_non_empty(detail::find_first_match(how_to_play_paragraphs, rule_patterns()),
                        detail::find_first_match(play_paragraphs, rule_patterns()));
    std::string draw_schedule =
        first_non_empty(detail::find_first_match(how_to_play_paragraphs, draw_patterns()),
                        detail::find_first_match(play_paragraphs, draw_patterns()));
    std::string winning_summary = detail::find_first_match(how_to_play_paragraphs, win_patterns());

    std::string fallback_heading = play_heading.empty() ? play_title : play_heading;
    ResolvedHeadline resolved = detail::resolve_headline({.game_name = game_name,
                                                          .play_html = play_html,
                                                          .offer_details = offer,
                                                          .fallback_heading = fallback_heading,
                                                          .play_description = play_description,
                                                          .play_paragraphs = play_paragraphs,
                                                          .latest_result = latest_result});

    OfficialGameData record;
    record.game = std::string(game_name);
    record.headline = resolved.headline;
    record.play_title = play_title;
    record.play_heading = play_heading;
    record.play_description = play_description;
    record.results_title = detail::extract_title(results_html);
    record.results_description = detail::extract_meta_description(results_html);
    record.number_rules = number_rules;
    record.draw_schedule = draw_schedule;
    record.winning_summary = winning_summary;
    record.offer_label = offer_label(offer);
    record.offer_name = offer.offer_name;
    record.offer_price = offer.offer_price;
    record.offer_currency = offer.offer_currency;
    record.latest_numbers = detail::extract_latest_numbers(results_html);
    record.page_timestamp =
        first_non_empty(detail::extract_script_value(results_html, "currentLocalDateTime"),
                        detail::extract_script_value(play_html, "currentLocalDateTime"));
    return {std::move(record), resolved.note};
}

OfficialGameData fetch_official_game_data(std::string_view game_name, const OfficialSources& sources,
                                          HttpClient& http) {
    auto config = game_page_config(game_name, sources);
    if (!config)
        throw ValueError("Unknown game: " + std::string(game_name));
    const std::array<std::string, 3> urls = {config->play_url, config->how_to_play_url, config->results_url};

    FinishedTasks finished;
    {
        // The pool: one thread per request, joined before anything is read.
        std::vector<std::jthread> pool;
        for (std::size_t i = 0; i < urls.size(); ++i)
            pool.emplace_back([&, i] { finished.add(run_page_task(i, urls[i], sources, http)); });
        pool.emplace_back([&] { finished.add(run_latest_results_task(game_name, sources, http)); });
    }

    std::array<std::string, 3> pages;
    std::vector<std::string> failures;
    LatestResultsOutcome latest;
    for (auto& outcome : finished.in_finishing_order()) {
        if (outcome.unexpected)
            std::rethrow_exception(outcome.unexpected);
        if (outcome.page_index == PAGE_KEYS.size()) {
            latest = std::move(outcome.latest);
        } else if (!outcome.failure.empty()) {
            failures.push_back(outcome.failure);
        } else {
            pages[outcome.page_index] = std::move(outcome.page_text);
        }
    }

    ParsedPages parsed = parse_official_game_data(game_name, pages[0], pages[1], pages[2], latest.result);
    OfficialGameData& record = parsed.record;
    record.play_url = urls[0];
    record.how_to_play_url = urls[1];
    record.results_url = urls[2];

    std::vector<std::string> notes;
    if (!parsed.headline_note.empty())
        notes.push_back(parsed.headline_note);

    if (!latest.result.all_numbers.empty()) {
        record.latest_numbers = latest.result.all_numbers;
        record.latest_result = latest.result;
    } else if (record.latest_numbers.empty() && !latest.error.empty()) {
        failures.push_back("latest results failed: " + latest.error);
    } else if (!latest.rejection.empty()) {
        // A refused draw is reported even when the page gave numbers: it looked like data.
        failures.push_back("latest result rejected: " + latest.rejection);
    }

    bool anything_arrived = !record.latest_numbers.empty();
    for (const auto& page : pages)
        anything_arrived = anything_arrived || !page.empty();
    record.status = failures.empty() ? "ok" : anything_arrived ? "partial" : "error";
    notes.insert(notes.end(), failures.begin(), failures.end());
    record.notes = join(notes, "; ");
    if (record.headline.empty())
        record.headline = std::string(game_name) + " official pages loaded";
    return record;
}

}  // namespace bv
