#include "vault/vault_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/json_document.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_export.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::read_text_file;
using test::write_text_file;

// What an earlier version's writer makes of the document: the stored form of what its
// reader read, the missing lists added after the other keys.
std::string as_earlier_versions_wrote_it(const std::string& text) {
    Json document = parse_untrusted_json(text).value.value();
    for (const char* key : {"saved_lines", "tracked_results"}) {
        if (!document.contains(key))
            document[key] = Json::array();
    }
    return dump_json_document(document);
}

class VaultDatabaseTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path vault = dir / "line_vault.json";

    std::string exported() {
        export_vault_document(vault, dir / "exported.json");
        return read_text_file(dir / "exported.json");
    }
};

TEST_F(VaultDatabaseTest, MigrationKeepsEveryKeyValueAndOrderAndTheDocumentBeside) {
    const std::string original = read_text_file(test::fixture_path("vault/unknown_keys_and_odd_values.json"));
    write_text_file(vault, original);

    const auto summary = migrate_vault_document(vault);

    EXPECT_TRUE(summary.migrated);
    EXPECT_EQ(summary.saved_lines, 2);
    EXPECT_EQ(summary.tracked_results, 2);
    EXPECT_EQ(summary.kept_as, dir / "line_vault.json.migrated");
    EXPECT_FALSE(fs::exists(vault));
    EXPECT_EQ(read_text_file(summary.kept_as), original) << "kept byte for byte, never deleted";
    EXPECT_TRUE(fs::exists(vault_database_path(vault)));
    const std::string text = exported();
    EXPECT_EQ(text, as_earlier_versions_wrote_it(original));
    EXPECT_NE(text.find("123456789012345678901234567890"), std::string::npos) << "digits kept as written";
    EXPECT_EQ(get_game_snapshot("Oz Lotto", vault).saved_lines.at(0).checks_count, 1);
}

TEST_F(VaultDatabaseTest, TheExportIsReadByTheEarlierRulesAsTheVaultItHolds) {
    RunResult pick;
    pick.title = "Pick";
    pick.type = "Prediction";
    pick.numbers = {1, 2, 3, 4, 5, 6, 7};
    pick.bonus_numbers = {9};
    add_saved_lines("Powerball", {pick, pick}, vault, "Weekend", "Drawn Thursday", {});
    track_latest_result("Powerball",
                        test::latest_result_of(Json{{"draw_number", 1500},
                                                    {"main_numbers", {1, 2, 3, 10, 11, 12, 13}},
                                                    {"secondary_numbers", {9}},
                                                    {"draw_display_name", "Powerball Thursday"}}),
                        vault);

    // The earlier reader: the whole text parsed, lists kept as lists.
    export_vault_document(vault, dir / "exported.json");
    const auto earlier = read_json_document(dir / "exported.json");
    ASSERT_TRUE(earlier && earlier->is_object());
    EXPECT_EQ(*earlier, load_vault(vault));
    ASSERT_EQ((*earlier)["saved_lines"].size(), 2u);
    ASSERT_EQ((*earlier)["tracked_results"].size(), 2u);
    EXPECT_EQ((*earlier)["tracked_results"][0]["match_label"], "3/7 main + Powerball");
    EXPECT_EQ(read_text_file(dir / "exported.json"), dump_json_document(*earlier)) << "in the stored layout";
}

struct DocumentCase {
    const char* name;
    const char* text;
    const char* exported;
};

class MigratedDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(MigratedDocument, ExportsAsTheEarlierReaderAndWriterWouldHaveIt) {
    test::TempDir dir;
    const fs::path vault = dir / "line_vault.json";
    write_text_file(vault, GetParam().text);
    ASSERT_TRUE(migrate_vault_document(vault).migrated);
    export_vault_document(vault, dir / "exported.json");
    EXPECT_EQ(read_text_file(dir / "exported.json"), GetParam().exported);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MigratedDocument,
    ::testing::Values(
        DocumentCase{"an_empty_object_gets_both_lists", "{}",
                     "{\n  \"saved_lines\": [],\n  \"tracked_results\": []\n}"},
        DocumentCase{"a_repeated_list_keeps_its_first_place_and_its_last_items",
                     R"({"saved_lines": [1, 2], "x": true, "saved_lines": [3]})",
                     "{\n  \"saved_lines\": [\n    3\n  ],\n  \"x\": true,\n  \"tracked_results\": []\n}"},
        DocumentCase{"a_repeated_unknown_key_takes_its_last_value",
                     R"({"tracked_results": [], "x": 1, "saved_lines": [], "x": [2]})",
                     "{\n  \"tracked_results\": [],\n  \"x\": [\n    2\n  ],\n  \"saved_lines\": []\n}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VaultDatabaseTest, ProgressIsToldUpToTheWholeDocument) {
    write_text_file(vault, read_text_file(test::fixture_path("vault/checks_before_divisions.json")));
    const auto size = fs::file_size(vault);
    std::vector<std::uint64_t> told;
    migrate_vault_document(vault, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, size);
        told.push_back(done);
    });
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), size);
}

TEST_F(VaultDatabaseTest, ANewerSchemaIsRefusedAndLeftAsItIs) {
    {
        SqliteConnection newer(vault_database_path(vault), SqliteConnection::Access::read_write_create);
        newer.exec("CREATE TABLE future(x); PRAGMA user_version = 7");
    }
    const std::string before = read_text_file(vault_database_path(vault));
    try {
        get_game_snapshot("Powerball", vault);
        FAIL() << "a newer schema was read";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("schema 7 from a newer Ballvane"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(read_text_file(vault_database_path(vault)) == before) << "the database was changed";
}

TEST_F(VaultDatabaseTest, TheDatabaseIsInWalModeWithForeignKeysThatCascade) {
    RunResult pick;
    pick.numbers = {1, 2, 3, 4, 5, 6};
    auto saved = add_saved_lines("Saturday Lotto", {pick}, vault);
    track_latest_result(
        "Saturday Lotto",
        test::latest_result_of(Json{{"draw_number", 4500}, {"main_numbers", {1, 2, 3, 7, 8, 9}}}), vault);
    SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::read_write_create);
    EXPECT_EQ(connection.query_text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(connection.query_integer("PRAGMA user_version"), VAULT_SCHEMA_VERSION);
    connection.exec("PRAGMA foreign_keys = ON");
    connection.exec("DELETE FROM saved_lines");
    EXPECT_EQ(connection.query_integer("SELECT count(*) FROM tracked_results"), 0)
        << "a check never outlives its line";
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// The summaries each tracking keeps up to date are those a fresh migration computes from
// all the checks at once: same counts, same newest and best, ties included.
TEST(VaultSummaries, KeptByTrackingAgreeWithThoseComputedAfresh) {
    test::TempDir dir;
    const fs::path vault = dir / "first" / "line_vault.json";
    RunResult pick;
    pick.title = "Pick";
    std::vector<RunResult> run;
    for (Numbers numbers : {Numbers{1, 2, 3, 4, 5, 6, 7}, Numbers{1, 2, 3, 20, 21, 22, 23},
                            Numbers{30, 31, 32, 33, 34, 35, 8}}) {
        pick.numbers = numbers;
        pick.bonus_numbers = {numbers.back() % 20 + 1};
        run.push_back(pick);
    }
    add_saved_lines("Powerball", run, vault, "Set");
    // The clock stands still: every check has the same time, so draw numbers and then
    // document order decide; hits and the Powerball vary from draw to draw.
    const std::vector<std::pair<long long, Numbers>> draws = {{12, {1, 2, 3, 4, 9, 10, 11}},
                                                              {10, {1, 2, 3, 4, 5, 10, 11}},
                                                              {11, {1, 2, 3, 4, 9, 10, 11}},
                                                              {13, {30, 31, 32, 33, 34, 35, 29}}};
    for (const auto& [number, main] : draws) {
        track_latest_result("Powerball",
                            test::latest_result_of(Json{
                                {"draw_number", number}, {"main_numbers", main}, {"secondary_numbers", {8}}}),
                            vault);
    }
    const fs::path again = dir / "second" / "line_vault.json";
    fs::create_directories(again.parent_path());
    export_vault_document(vault, again);
    ASSERT_TRUE(migrate_vault_document(again).migrated);
    EXPECT_EQ(dump_json_compact(to_json(get_game_snapshot("Powerball", vault))),
              dump_json_compact(to_json(get_game_snapshot("Powerball", again))));
}

}  // namespace
}  // namespace bv
