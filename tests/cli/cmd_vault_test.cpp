#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/json_document.h"
#include "support/cli_sandbox.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// A Powerball vault of two saved lines (the newer first when listed) and three checks.
Json sample_vault() {
    Json older = {{"id", "aaaaaaaaaaaa"},
                  {"game", "Powerball"},
                  {"name", "Weekend - Game 1"},
                  {"numbers", {1, 2, 3, 4, 5, 6, 7}},
                  {"bonus_label", "Powerball"},
                  {"bonus_numbers", {9}},
                  {"result_type", "Game"},
                  {"score", 81},
                  {"created_at", "2025-03-01T10:00:00"},
                  {"draw_schedule", "Drawn every Thursday"},
                  {"draw_days", {"Thursday"}}};
    Json newer = older;
    newer["id"] = "bbbbbbbbbbbb";
    newer["name"] = "Plain";
    newer["numbers"] = {10, 11, 12, 13, 14, 15, 16};
    newer["bonus_label"] = "";
    newer["bonus_numbers"] = {1};
    newer["created_at"] = "2025-03-02T10:00:00";
    auto check = [](const char* id, const char* name, int draw, const char* at, int hits, bool powerball,
                    const char* label) {
        return Json{{"saved_line_id", id},    {"saved_line_name", name}, {"game", "Powerball"},
                    {"draw_number", draw},    {"checked_at", at},        {"main_hits", hits},
                    {"bonus_hit", powerball}, {"match_label", label}};
    };
    return {
        {"saved_lines", {older, newer}},
        {"tracked_results",
         {check("aaaaaaaaaaaa", "Weekend - Game 1", 1500, "2025-03-06T21:00:00", 4, true,
                "4/7 main + Powerball"),
          check("bbbbbbbbbbbb", "Plain", 1500, "2025-03-06T21:00:00", 1, false, "1/7 main without Powerball"),
          check("aaaaaaaaaaaa", "Weekend - Game 1", 1501, "2025-03-13T21:00:00", 2, false,
                "2/7 main without Powerball")}}};
}

class VaultCommand : public test::CliSuite<VaultCommand> {
protected:
    static fs::path vault_file() { return app() / "line_vault.json"; }
    static test::ProcessResult cli(const std::string& args) { return sandbox().run("vault " + args); }
};

TEST_F(VaultCommand, AnEmptyVaultPrintsTheFiveSummaryLines) {
    auto result = cli("");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "Saved lines: 0\n"
              "Auto checks logged: 0\n"
              "Best tracked hit: save lines now and the app will start tracking them.\n"
              "Latest live sync: nothing tracked yet for this game.\n"
              "Hit watch: no tracked highlight hits yet.\n"
              "Latest division: nothing tracked yet for this game.\n");
    EXPECT_FALSE(fs::exists(vault_file()));
}

TEST_F(VaultCommand, TextGivesTheSummaryThenOneLinePerSavedLineNewestFirst) {
    test::write_text_file(vault_file(), sample_vault().dump());
    auto result = cli("--game Powerball");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "Saved lines: 2\n"
              "Auto checks logged: 3\n"
              "Best tracked hit: Weekend - Game 1 -> 4/7 main + Powerball (Draw 1500)\n"
              "Latest live sync: Weekend - Game 1 -> 2/7 main without Powerball (Draw 1501)\n"
              "Hit watch: 1 saved-line checks at 3+ main hits or a Powerball match.\n"
              "bbbbbbbbbbbb  Plain | Numbers: 10 11 12 13 14 15 16 | Bonus: 01 | Auto checks logged: 1"
              " | Latest live check: 1/7 main without Powerball on draw 1500"
              " | Best tracked hit: 1/7 main without Powerball on draw 1500\n"
              "aaaaaaaaaaaa  Weekend - Game 1 | Numbers: 01 02 03 04 05 06 07 | Powerball: 09"
              " | Auto checks logged: 2 | Latest live check: 2/7 main without Powerball on draw 1501"
              " | Best tracked hit: 4/7 main + Powerball on draw 1500\n"
              "Latest division: Weekend - Game 1 -> No prize division (Draw 1501)\n"
              "bbbbbbbbbbbb  Division: No prize division on draw 1500\n"
              "aaaaaaaaaaaa  Division: No prize division on draw 1501\n");
    auto other_game = cli("--game 'Oz Lotto'");
    EXPECT_EQ(other_game.out.rfind("Saved lines: 0\n", 0), 0u);
}

// A hand-edited line stored as whole reals is counted by the store, so it is printed too.
TEST_F(VaultCommand, WholeRealsInAHandEditedLineArePrintedAsNumbers) {
    Json vault = sample_vault();
    vault["saved_lines"][1]["numbers"] = Json::parse("[10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0]");
    vault["saved_lines"][1]["bonus_numbers"] = Json::parse("[1.0]");
    test::write_text_file(vault_file(), vault.dump());
    auto result = cli("--game Powerball");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.out.find("bbbbbbbbbbbb  Plain | Numbers: 10 11 12 13 14 15 16 | Bonus: 01 |"),
              std::string::npos)
        << result.out;
}

TEST_F(VaultCommand, JsonGivesTheSnapshotAsTheStoreBuildsIt) {
    test::write_text_file(vault_file(), sample_vault().dump());
    auto result = cli("--json --game Powerball");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Json snapshot = Json::parse(result.out);
    std::vector<std::string> keys;
    for (const auto& item : snapshot.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"game", "saved_lines", "tracked_results", "recent_hits",
                                              "total_saved_lines", "total_tracked_results", "best_hit"}));
    EXPECT_EQ(snapshot["game"], "Powerball");
    EXPECT_EQ(snapshot["total_tracked_results"], 3);
    EXPECT_EQ(snapshot["saved_lines"][0]["id"], "bbbbbbbbbbbb");
    EXPECT_EQ(snapshot["saved_lines"][1]["checks_count"], 2);
    EXPECT_EQ(snapshot["best_hit"]["draw_number"], 1500);
    EXPECT_EQ(snapshot["tracked_results"][0]["draw_number"], 1501);
}

TEST_F(VaultCommand, DeleteRemovesTheLineWithItsChecksAndRefusesAnUnknownId) {
    test::write_text_file(vault_file(), sample_vault().dump());
    auto removed = cli("delete aaaaaaaaaaaa");
    ASSERT_EQ(removed.exit_code, 0) << removed.err;
    EXPECT_EQ(removed.out, "Removed saved line aaaaaaaaaaaa and its tracked history.\n");
    const fs::path exported = app() / "exported.json";
    ASSERT_EQ(cli("--export '" + exported.string() + "'").exit_code, 0);
    Json stored = *read_json_document(exported);
    EXPECT_EQ(stored["saved_lines"].size(), 1u);
    EXPECT_EQ(stored["tracked_results"].size(), 1u);

    auto unknown = cli("delete aaaaaaaaaaaa");
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.err, "No saved line has the id aaaaaaaaaaaa.\n");
}

TEST_F(VaultCommand, UsageErrorsExitWithTwo) {
    EXPECT_EQ(cli("delete").exit_code, 2);
    EXPECT_EQ(cli("--game 'Lucky Dip'").exit_code, 2);
    EXPECT_EQ(cli("purge").exit_code, 2);
}

}  // namespace
}  // namespace bv
