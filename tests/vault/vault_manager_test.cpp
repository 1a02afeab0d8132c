#include "vault/vault_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/clock.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "support/vault_document.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::read_text_file;
using test::write_text_file;

RunResult line(std::string title, Numbers numbers, Numbers bonus = {}, std::string bonus_label = {}) {
    RunResult result;
    result.title = std::move(title);
    result.type = "Prediction";
    result.numbers = std::move(numbers);
    result.bonus_label = std::move(bonus_label);
    result.bonus_numbers = std::move(bonus);
    result.score = 88;
    return result;
}

LatestResult draw(Json number, Numbers main, Numbers secondary, std::string display_name = "",
                  std::string date = "") {
    return test::latest_result_of({{"draw_number", std::move(number)},
                                   {"draw_date", std::move(date)},
                                   {"draw_display_name", std::move(display_name)},
                                   {"main_numbers", main},
                                   {"secondary_numbers", secondary}});
}

std::vector<std::string> names_of(const std::vector<SavedLine>& lines) {
    std::vector<std::string> names;
    for (const auto& saved : lines)
        names.push_back(saved.name);
    return names;
}

class VaultStore : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeClock clock;
    fs::path vault = dir / "workspace" / "line_vault.json";
};

TEST_F(VaultStore, AMissingDocumentGivesAnEmptySnapshotAndTrackingWritesNothing) {
    auto snapshot = get_game_snapshot("Powerball", vault);
    EXPECT_TRUE(snapshot.saved_lines.empty());
    EXPECT_TRUE(snapshot.tracked_results.empty());
    EXPECT_EQ(snapshot.total_saved_lines, 0);
    EXPECT_EQ(snapshot.total_tracked_results, 0);
    EXPECT_FALSE(snapshot.best_hit.has_value());
    EXPECT_TRUE(track_latest_result("Powerball", draw(1500, {1, 2, 3, 4, 5, 6, 7}, {9}), vault).empty());
    EXPECT_FALSE(fs::exists(vault));
    EXPECT_EQ(to_json(snapshot).dump(),
              R"({"saved_lines":[],"tracked_results":[],"recent_hits":[],"total_saved_lines":0,)"
              R"("total_tracked_results":0,"best_hit":null})");
}

TEST_F(VaultStore, ABatchNameNamesEachLineAfterItsTitle) {
    auto three =
        add_saved_lines("Oz Lotto",
                        {line("Best Pick", {1, 2, 3, 4, 5, 6, 7}), line("Pick 2", {2, 3, 4, 5, 6, 7, 8}),
                         line("Pick 3", {3, 4, 5, 6, 7, 8, 9})},
                        vault, "Weekend");
    EXPECT_EQ(names_of(three),
              (std::vector<std::string>{"Weekend - Best Pick", "Weekend - Pick 2", "Weekend - Pick 3"}));
    EXPECT_EQ(
        names_of(add_saved_lines("Oz Lotto", {line("Best Pick", {1, 2, 3, 4, 5, 6, 7})}, vault, "Weekend")),
        std::vector<std::string>{"Weekend"});

    RunResult untitled;
    untitled.numbers = {1, 2, 3, 4, 5, 6, 7};
    RunResult typed_only = untitled;
    typed_only.type = "Number Check";
    const std::string stamp = "2025-03-01 20:00:00";  // 09:00 UTC in Sydney's summer time
    EXPECT_EQ(names_of(add_saved_lines("Oz Lotto", {untitled, typed_only}, vault)),
              (std::vector<std::string>{"Saved Line | " + stamp, "Number Check | " + stamp}));
}

TEST_F(VaultStore, ASavedLineKeepsTheRunResultAndTheBatchShareOneTimestamp) {
    RunResult plain;
    plain.title = "Checked line";
    plain.numbers = {5, 9, 12, 20, 33, 40, 41};
    plain.bonus_label = "Powerball";
    plain.bonus_numbers = {7};
    auto saved = add_saved_lines("Powerball", {plain, line("Best Pick", {1, 2, 3, 4, 5, 6, 7})}, vault, "",
                                 "  Draws every Thursday night ", {"thursday"});
    ASSERT_EQ(saved.size(), 2u);
    const auto& first = saved[0];
    EXPECT_EQ(first.id.size(), 12u);
    EXPECT_NE(first.id, saved[1].id);
    EXPECT_EQ(first.result_type, "Saved Line");
    EXPECT_FALSE(first.score.has_value());
    EXPECT_EQ(saved[1].score, 88);
    EXPECT_EQ(first.created_at, "2025-03-01T20:00:00");
    EXPECT_EQ(first.created_at, saved[1].created_at);
    EXPECT_EQ(first.draw_schedule, "Draws every Thursday night");
    EXPECT_EQ(first.draw_days, std::vector<std::string>{"Thursday"});

    Json stored = test::exported_vault(vault);
    EXPECT_EQ(stored["saved_lines"].size(), 2u);
    std::vector<std::string> keys;
    for (const auto& item : stored["saved_lines"][0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "game", "name", "numbers", "bonus_label", "bonus_numbers",
                                        "result_type", "score", "created_at", "draw_schedule", "draw_days"}));
    export_vault_document(vault, dir / "export.json");
    EXPECT_NE(read_text_file(dir / "export.json").find("\n  \"saved_lines\": [\n"), std::string::npos)
        << "indented by 2";
}

TEST_F(VaultStore, SavingTheSameRunTwiceStoresEveryLineTwice) {
    std::vector<RunResult> run = {line("Best Pick", {1, 2, 3, 4, 5, 6})};
    add_saved_lines("Saturday Lotto", run, vault);
    add_saved_lines("Saturday Lotto", run, vault);
    EXPECT_EQ(get_game_snapshot("Saturday Lotto", vault).total_saved_lines, 2);
}

TEST_F(VaultStore, TrackingChecksEachLineOncePerDrawNumberWhateverItsKind) {
    add_saved_lines("Saturday Lotto", {line("Best Pick", {1, 2, 3, 4, 5, 6})}, vault);
    auto first = track_latest_result("Saturday Lotto", draw(4500, {6, 5, 30, 31, 32, 33}, {1, 2}), vault);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(test::exported_vault(vault)["tracked_results"][0]["draw_number"].is_number_integer())
        << "stored as received";

    clock.advance(std::chrono::minutes(5));
    EXPECT_TRUE(
        track_latest_result("Saturday Lotto", draw("4500", {6, 5, 30, 31, 32, 33}, {}), vault).empty());
    EXPECT_TRUE(track_latest_result("Saturday Lotto", draw(4500, {6, 5, 30, 31, 32, 33}, {}), vault).empty());
    EXPECT_EQ(track_latest_result("Saturday Lotto", draw("4501", {1, 9, 10, 11, 12, 13}, {}), vault).size(),
              1u);
    EXPECT_EQ(get_game_snapshot("Saturday Lotto", vault).total_tracked_results, 2);
}

TEST_F(VaultStore, ATrackedResultRecordsTheHitsOfTheMainNumbersOnly) {
    add_saved_lines("Saturday Lotto", {line("Best Pick", {1, 2, 3, 4, 5, 6})}, vault);
    add_saved_lines("Powerball", {line("Pick", {1, 2, 3, 4, 5, 6, 7}, {9}, "Powerball")}, vault);
    auto lotto = track_latest_result(
        "Saturday Lotto", draw(4500, {30, 6, 31, 2, 32, 33}, {1, 3}, "", "2025-03-01T00:00:00"), vault);
    ASSERT_EQ(lotto.size(), 1u);
    const auto& result = lotto[0];
    EXPECT_EQ(result.main_hits, 2);
    EXPECT_EQ(result.hit_numbers, (Numbers{2, 6})) << "ascending, supplementaries not counted";
    EXPECT_EQ(result.match_label, "2/6 main");
    EXPECT_EQ(result.bonus_hit, false);
    EXPECT_EQ(result.draw_weekday, "Saturday");
    EXPECT_EQ(result.draw_date, "2025-03-01T00:00:00");
    EXPECT_EQ(result.latest_main_numbers, (Numbers{30, 6, 31, 2, 32, 33})) << "in the order received";
    EXPECT_EQ(result.checked_at, "2025-03-01T20:00:00");
    const Json stored = test::exported_vault(vault)["tracked_results"][0];
    std::vector<std::string> keys;
    for (const auto& item : stored.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"saved_line_id",
                                              "saved_line_name",
                                              "game",
                                              "draw_number",
                                              "draw_date",
                                              "checked_at",
                                              "saved_numbers",
                                              "saved_bonus_numbers",
                                              "saved_draw_schedule",
                                              "saved_draw_days",
                                              "draw_weekday",
                                              "main_hits",
                                              "hit_numbers",
                                              "bonus_hit",
                                              "latest_main_numbers",
                                              "latest_bonus_numbers",
                                              "match_label",
                                              "supp_hits",
                                              "division",
                                              "prize",
                                              "prize_text",
                                              "dividends"}));

    auto two_supplementaries =
        track_latest_result("Saturday Lotto", draw(4501, {20, 21, 22, 23, 24, 25}, {1, 2}), vault);
    EXPECT_EQ(two_supplementaries.at(0).match_label, "0/6 main");
    EXPECT_EQ(get_game_snapshot("Saturday Lotto", vault).recent_hits.size(), 0u);
}

TEST_F(VaultStore, APowerballMatchIsLabelledAndIsAHighlightWithoutMainHits) {
    add_saved_lines("Powerball",
                    {line("Pick", {1, 2, 3, 4, 5, 6, 7}, {9}, "Powerball"),
                     line("Other", {1, 2, 3, 4, 5, 6, 7}, {8}, "Powerball")},
                    vault);
    auto results = track_latest_result("Powerball", draw(1500, {20, 21, 22, 23, 24, 25, 26}, {9}), vault);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].match_label, "0/7 main + Powerball");
    EXPECT_EQ(results[1].match_label, "0/7 main without Powerball");
    auto snapshot = get_game_snapshot("Powerball", vault);
    ASSERT_EQ(snapshot.recent_hits.size(), 1u);
    EXPECT_EQ(snapshot.recent_hits[0].saved_line_name, results[0].saved_line_name);
}

struct HitWatchCase {
    const char* name;
    const char* game;
    Numbers line;
    Numbers line_bonus;
    Numbers draw_main;
    Numbers draw_secondary;
    const char* match_label;
    bool on_hit_watch;
};

class HitWatch : public ::testing::TestWithParam<HitWatchCase> {};

TEST_P(HitWatch, TakesThreeMainHitsOrAPowerballAndNothingElse) {
    test::TempDir dir;
    test::FakeClock clock;
    const auto& row = GetParam();
    const auto vault = dir / "line_vault.json";
    add_saved_lines(row.game, {line("Pick", row.line, row.line_bonus)}, vault);
    auto checks = track_latest_result(row.game, draw(100, row.draw_main, row.draw_secondary), vault);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].match_label, row.match_label);
    EXPECT_EQ(checks[0].bonus_hit, std::string(row.match_label).find("+ Powerball") != std::string::npos);
    EXPECT_EQ(get_game_snapshot(row.game, vault).recent_hits.size(), row.on_hit_watch ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Checks, HitWatch,
                         ::testing::Values(HitWatchCase{"two_main_hits_are_not_watched",
                                                        "Saturday Lotto",
                                                        {1, 2, 10, 11, 12, 13},
                                                        {},
                                                        {1, 2, 30, 31, 32, 33},
                                                        {40, 41},
                                                        "2/6 main",
                                                        false},
                                           HitWatchCase{"three_main_hits_are_watched",
                                                        "Saturday Lotto",
                                                        {1, 2, 3, 11, 12, 13},
                                                        {},
                                                        {1, 2, 3, 31, 32, 33},
                                                        {40, 41},
                                                        "3/6 main",
                                                        true},
                                           HitWatchCase{"a_supplementary_held_as_bonus_is_no_bonus_hit",
                                                        "Saturday Lotto",
                                                        {40, 2, 10, 11, 12, 13},
                                                        {40},
                                                        {1, 2, 30, 31, 32, 33},
                                                        {40, 41},
                                                        "1/6 main",
                                                        false},
                                           HitWatchCase{"nor_in_oz_lotto",
                                                        "Oz Lotto",
                                                        {10, 11, 12, 13, 14, 15, 16},
                                                        {20},
                                                        {1, 2, 3, 4, 5, 6, 7},
                                                        {20, 21, 22},
                                                        "0/7 main",
                                                        false},
                                           HitWatchCase{"nor_in_set_for_life",
                                                        "Set for Life",
                                                        {10, 11, 12, 13, 14, 15, 16},
                                                        {20},
                                                        {1, 2, 3, 4, 5, 6, 7},
                                                        {20, 21},
                                                        "0/7 main",
                                                        false},
                                           HitWatchCase{"a_powerball_is_watched_alone",
                                                        "Powerball",
                                                        {10, 11, 12, 13, 14, 15, 16},
                                                        {5},
                                                        {1, 2, 3, 4, 5, 6, 7},
                                                        {5},
                                                        "0/7 main + Powerball",
                                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultStore, ALineIsCheckedOnlyAgainstDrawsOnItsDays) {
    add_saved_lines("Weekday Windfall", {line("Mon Wed", {1, 2, 3, 4, 5, 6})}, vault, "", "",
                    {"Monday", "Wednesday"});
    add_saved_lines("Weekday Windfall", {line("Any day", {1, 2, 3, 4, 5, 6})}, vault);
    auto friday =
        track_latest_result("Weekday Windfall", draw(900, {1, 2, 3, 7, 8, 9}, {}, "Friday draw"), vault);
    ASSERT_EQ(friday.size(), 1u);
    EXPECT_EQ(friday[0].saved_line_name.rfind("Any day", 0), 0u);
    auto unknown_day = track_latest_result("Weekday Windfall", draw(901, {1, 2, 3, 7, 8, 9}, {}), vault);
    EXPECT_EQ(unknown_day.size(), 2u) << "a draw whose day cannot be told is checked by every line";
}

TEST_F(VaultStore, ALineSavedWithoutScheduleTakesTheOfficialOneEvenWhenSkipped) {
    add_saved_lines("Weekday Windfall", {line("Pick", {1, 2, 3, 4, 5, 6})}, vault);
    auto results =
        track_latest_result("Weekday Windfall", draw(900, {1, 2, 3, 7, 8, 9}, {}, "", "2025-03-04"), vault,
                            " Drawn Monday, Wednesday and Friday ", {});
    EXPECT_TRUE(results.empty()) << "4 March 2025 was a Tuesday";
    auto stored = test::exported_vault(vault)["saved_lines"][0];
    EXPECT_EQ(stored["draw_schedule"], "Drawn Monday, Wednesday and Friday");
    EXPECT_EQ(stored["draw_days"], Json::array({"Monday", "Wednesday", "Friday"}));

    track_latest_result("Weekday Windfall", draw(901, {1, 2, 3, 7, 8, 9}, {}, "", "2025-03-05"), vault,
                        "Drawn daily", {});
    stored = test::exported_vault(vault)["saved_lines"][0];
    EXPECT_EQ(stored["draw_schedule"], "Drawn Monday, Wednesday and Friday") << "filled once, then kept";
}

TEST_F(VaultStore, ALatestResultWithoutDrawNumberOrNumbersChecksNothingAndLeavesTheFileAlone) {
    add_saved_lines("Saturday Lotto", {line("Pick", {1, 2, 3, 4, 5, 6})}, vault);
    const std::string before = read_text_file(vault_database_path(vault));
    LatestResult no_number = draw(4500, {1, 2, 3, 4, 5, 6}, {});
    no_number.draw_number = {};
    for (const auto& latest : {no_number, draw(nullptr, {1, 2, 3, 4, 5, 6}, {}),
                               draw("", {1, 2, 3, 4, 5, 6}, {}), draw(4500, {}, {7})}) {
        EXPECT_TRUE(track_latest_result("Saturday Lotto", latest, vault, "Drawn every Saturday", {}).empty())
            << to_json(latest).dump();
    }
    EXPECT_EQ(read_text_file(vault_database_path(vault)), before);
}

TEST_F(VaultStore, DeletingALineRemovesItsChecksAndAnUnknownIdWritesNothing) {
    auto saved = add_saved_lines(
        "Saturday Lotto", {line("A", {1, 2, 3, 4, 5, 6}), line("B", {1, 2, 3, 7, 8, 9})}, vault, "Set");
    track_latest_result("Saturday Lotto", draw(4500, {1, 2, 3, 4, 5, 6}, {}), vault);
    track_latest_result("Saturday Lotto", draw(4501, {1, 2, 3, 4, 5, 6}, {}), vault);
    ASSERT_EQ(get_game_snapshot("Saturday Lotto", vault).total_tracked_results, 4);

    EXPECT_TRUE(delete_saved_line(saved[0].id, vault));
    auto snapshot = get_game_snapshot("Saturday Lotto", vault);
    EXPECT_EQ(snapshot.total_saved_lines, 1);
    EXPECT_EQ(snapshot.total_tracked_results, 2);
    EXPECT_EQ(snapshot.best_hit->saved_line_id, saved[1].id);

    const std::string before = read_text_file(vault_database_path(vault));
    EXPECT_FALSE(delete_saved_line("000000000000", vault));
    EXPECT_EQ(read_text_file(vault_database_path(vault)), before);
}

// The snapshot's orders, on hand-written checks of one Powerball line.
struct Check {
    const char* tag;
    const char* checked_at;
    int draw_number;
    int main_hits;
    bool bonus_hit;
};

struct BestHitCase {
    const char* name;
    std::vector<Check> checks;  // in document order
    const char* best;
};

class BestHit : public ::testing::TestWithParam<BestHitCase> {};

TEST_P(BestHit, IsTheMostMainHitsThenThePowerballThenTheNewest) {
    test::TempDir dir;
    Json document = {{"saved_lines", Json::array()}, {"tracked_results", Json::array()}};
    document["saved_lines"].push_back({{"id", "line00000001"},
                                       {"game", "Powerball"},
                                       {"name", "Pick"},
                                       {"created_at", "2025-01-01T10:00:00"}});
    for (const auto& check : GetParam().checks) {
        document["tracked_results"].push_back({{"saved_line_id", "line00000001"},
                                               {"saved_line_name", check.tag},
                                               {"game", "Powerball"},
                                               {"draw_number", check.draw_number},
                                               {"checked_at", check.checked_at},
                                               {"main_hits", check.main_hits},
                                               {"bonus_hit", check.bonus_hit},
                                               {"match_label", "x"}});
    }
    write_text_file(dir / "line_vault.json", document.dump());
    auto snapshot = get_game_snapshot("Powerball", dir / "line_vault.json");
    ASSERT_TRUE(snapshot.best_hit.has_value());
    EXPECT_EQ(snapshot.best_hit->saved_line_name, GetParam().best);
    EXPECT_EQ(snapshot.saved_lines.at(0).best_result.value().saved_line_name, GetParam().best);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, BestHit,
    ::testing::Values(BestHitCase{"more_hits_beat_newer_checks_and_a_powerball",
                                  {{"five", "2025-01-01T10:00:00", 1, 5, false},
                                   {"four", "2025-01-02T10:00:00", 2, 4, false},
                                   {"four and powerball", "2025-01-03T10:00:00", 3, 4, true}},
                                  "five"},
                      BestHitCase{"equal_hits_go_to_the_newer_check",
                                  {{"older", "2025-01-01T10:00:00", 1, 4, false},
                                   {"newer", "2025-01-02T10:00:00", 2, 4, false}},
                                  "newer"},
                      BestHitCase{"a_powerball_breaks_a_tie_of_hits",
                                  {{"older with powerball", "2025-01-01T10:00:00", 1, 4, true},
                                   {"newer", "2025-01-02T10:00:00", 2, 4, false}},
                                  "older with powerball"},
                      BestHitCase{"at_the_same_time_the_higher_draw_is_newer",
                                  {{"draw 10", "2025-01-01T10:00:00", 10, 4, false},
                                   {"draw 11", "2025-01-01T10:00:00", 11, 4, false}},
                                  "draw 11"},
                      BestHitCase{"fully_equal_checks_keep_document_order",
                                  {{"first", "2025-01-01T10:00:00", 10, 4, false},
                                   {"second", "2025-01-01T10:00:00", 10, 4, false}},
                                  "first"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultStore, TheSnapshotOrdersLinesAndChecksNewestFirstAndCutsOnlyTheLists) {
    auto early = add_saved_lines(
        "Oz Lotto", {line("Early A", {1, 2, 3, 4, 5, 6, 7}), line("Early B", {8, 9, 10, 11, 12, 13, 14})},
        vault, "Early");
    clock.advance(std::chrono::hours(1));
    add_saved_lines("Oz Lotto", {line("Late", {1, 2, 3, 8, 9, 10, 11})}, vault, "Late");
    add_saved_lines("Powerball", {line("Elsewhere", {1, 2, 3, 4, 5, 6, 7}, {1})}, vault);
    for (int number = 1; number <= 7; ++number) {
        clock.advance(std::chrono::minutes(1));
        track_latest_result("Oz Lotto", draw(1600 + number, {1, 2, 3, 8, 9, 30, 31}, {}), vault);
    }
    auto snapshot = get_game_snapshot("Oz Lotto", vault, 5);
    std::vector<std::string> order;
    for (const auto& summary : snapshot.saved_lines)
        order.push_back(summary.line.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Late", "Early - Early A", "Early - Early B"}));
    EXPECT_EQ(snapshot.total_saved_lines, 3);
    EXPECT_EQ(snapshot.total_tracked_results, 21);
    ASSERT_EQ(snapshot.tracked_results.size(), 5u);
    EXPECT_EQ(snapshot.tracked_results[0].draw_number.number, 1607);
    // Per draw, Early A holds 3 numbers, Late 5 and Early B 2: of 14 highlight checks the
    // five newest, a check of the same time and draw in saved-line order.
    std::vector<std::string> hits;
    for (const auto& hit : snapshot.recent_hits)
        hits.push_back(draw_number_text(hit.draw_number) + " " + hit.saved_line_name);
    EXPECT_EQ(hits, (std::vector<std::string>{"1607 Early - Early A", "1607 Late", "1606 Early - Early A",
                                              "1606 Late", "1605 Early - Early A"}));
    const auto& late = snapshot.saved_lines[0];
    EXPECT_EQ(late.checks_count, 7);
    EXPECT_EQ(late.latest_result.value().draw_number.number, 1607);
    EXPECT_EQ(late.best_result.value().main_hits, 5);
    EXPECT_EQ(late.best_result.value().draw_number.number, 1607) << "equal hits: the newest";
    EXPECT_EQ(snapshot.best_hit->saved_line_name, "Late");
    EXPECT_EQ(early[0].id, snapshot.saved_lines[1].line.id);
}

TEST_F(VaultStore, ALineWithoutChecksHasNoLatestOrBestResult) {
    add_saved_lines("Set for Life", {line("Pick", {1, 2, 3, 4, 5, 6, 7})}, vault);
    auto summary = get_game_snapshot("Set for Life", vault).saved_lines.at(0);
    EXPECT_EQ(summary.checks_count, 0);
    EXPECT_FALSE(summary.latest_result.has_value());
    EXPECT_FALSE(summary.best_result.has_value());
}

TEST_F(VaultStore, AHandEditedDocumentWithValuesOfTheWrongKindNeverFails) {
    fs::create_directories(vault.parent_path());
    fs::copy_file(test::fixture_path("vault/hand_edited_wrong_kinds.json"), vault);
    auto snapshot = get_game_snapshot("Saturday Lotto", vault);
    EXPECT_EQ(snapshot.total_saved_lines, 1);
    EXPECT_EQ(snapshot.total_tracked_results, 1);

    EXPECT_TRUE(track_latest_result("Saturday Lotto", draw(4400, {1, 3, 4, 9, 10, 11}, {}), vault).empty())
        << "draw 4400 was checked already, stored as text";
    auto results = track_latest_result("Saturday Lotto", draw(4500, {1, 3, 4, 9, 10, 11}, {}), vault,
                                       "Drawn every Saturday");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].saved_line_name, "Saved Line");
    EXPECT_EQ(results[0].saved_numbers, (Numbers{1, 3, 4, 6}));
    EXPECT_EQ(results[0].main_hits, 3);

    Json stored = test::exported_vault(vault);
    EXPECT_EQ(stored["saved_lines"][0], "a line typed by hand");
    EXPECT_EQ(stored["saved_lines"][1], 42);
    EXPECT_EQ(stored["tracked_results"][0], nullptr);
    EXPECT_EQ(stored["notes_from_user"], Json({{"keep", "me"}}));
    EXPECT_EQ(stored["saved_lines"][2]["draw_schedule"], "Drawn every Saturday");
    EXPECT_EQ(get_game_snapshot("Saturday Lotto", vault).best_hit->draw_number.number, 4500);
}

struct UnusableDocumentCase {
    const char* name;
    const char* text;
};

class UnusableDocument : public ::testing::TestWithParam<UnusableDocumentCase> {};

TEST_P(UnusableDocument, ReadsAsEmptyAndIsKeptAsideWhenReplaced) {
    test::TempDir dir;
    const auto vault = dir / "line_vault.json";
    write_text_file(vault, GetParam().text);
    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_saved_lines, 0);
    EXPECT_FALSE(fs::exists(vault)) << "set aside at the first open, never migrated";

    add_saved_lines("Powerball", {line("Pick", {1, 2, 3, 4, 5, 6, 7}, {3})}, vault);
    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_saved_lines, 1);
    Json stored = test::exported_vault(vault);
    EXPECT_TRUE(stored["tracked_results"].is_array());
    add_saved_lines("Powerball", {line("Second", {1, 2, 3, 4, 5, 6, 8}, {3})}, vault);

    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        auto name = entry.path().filename().string();
        if (name.rfind("line_vault.json.corrupt-", 0) == 0)
            kept.push_back(read_text_file(entry.path()));
    }
    // Also valid JSON of the wrong shape: the write would drop the user's values. The
    // second write meets a well-formed document and keeps nothing more.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], GetParam().text);
}

// A restored archive once planted such a vault: every vault operation crashed.
const std::string NESTED_UNDER_AN_UNKNOWN_KEY = R"({"saved_lines": [], "tracked_results": [], "extra": )" +
                                                std::string(150000, '[') + std::string(150000, ']') + "}";

INSTANTIATE_TEST_SUITE_P(
    Documents, UnusableDocument,
    ::testing::Values(UnusableDocumentCase{"text_that_is_not_json", "{\"saved_lines\": [ {\"id\": "},
                      UnusableDocumentCase{"a_json_list", "[1, 2, 3]"},
                      UnusableDocumentCase{"lists_of_the_wrong_kind",
                                           R"({"saved_lines": {"a": 1}, "tracked_results": 5})"},
                      UnusableDocumentCase{"an_empty_file", ""},
                      UnusableDocumentCase{"nesting_beyond_the_limit_under_an_unknown_key",
                                           NESTED_UNDER_AN_UNKNOWN_KEY.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
