/*
 * Checks the SQLite database behind a vault: how a JSON document is moved into it, how it is
 * exported again, and which schema, indexes, totals and summaries it keeps. Tests start from a
 * document text or from lines saved and tracked through the vault functions, then compare the
 * export, a snapshot or a direct SQL query with an expectation reached another way. The JSON path
 * names the vault throughout, and vault_database_path gives the database that belongs to it.
 * Migration runs when called for directly, or at the first vault operation that finds a document.
 */
#include "vault/vault_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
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
    // The text must parse: value() throws on an empty result, which ends the test instead of
    // comparing against nothing.
    Json document = parse_untrusted_json(text).value.value();
    // The order of the two keys matters, because a missing list goes to the end. For "{}" the
    // result is saved_lines first, then tracked_results.
    for (const char* key : {"saved_lines", "tracked_results"}) {
        if (!document.contains(key))
            document[key] = Json::array();
    }
    return dump_json_document(document);
}

// The vault path is initialised from dir, so dir has to stay declared before it. No document is
// written here; a test that needs one writes it before its first vault call.
class VaultDatabaseTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path vault = dir / "line_vault.json";

    // Goes through a real file, so the returned text includes the layout and key order the
    // exporter writes and not just equal values.
    std::string exported() {
        export_vault_document(vault, dir / "exported.json");
        return read_text_file(dir / "exported.json");
    }
};

TEST_F(VaultDatabaseTest, MigrationKeepsEveryKeyValueAndOrderAndTheDocumentBeside) {
    // The raw text is held in memory because the migration moves the document away, and the kept
    // copy is compared with it byte for byte.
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
    // The export is not expected to equal the original bytes. It has to equal the original after
    // one parse and one dump, which settles layout and adds missing lists but keeps unknown keys
    // in place.
    EXPECT_EQ(text, as_earlier_versions_wrote_it(original));
    // Searched for as text because the expectation above comes from a parser as well: had both
    // sides rounded the number alike, they would still agree. Thirty digits fit neither a 64-bit
    // integer nor a double.
    EXPECT_NE(text.find("123456789012345678901234567890"), std::string::npos) << "digits kept as written";
    EXPECT_EQ(get_game_snapshot("Oz Lotto", vault).saved_lines.at(0).checks_count, 1);
}

TEST_F(VaultDatabaseTest, TheExportIsReadByTheEarlierRulesAsTheVaultItHolds) {
    RunResult pick;
    pick.title = "Pick";
    pick.type = "Prediction";
    pick.numbers = {1, 2, 3, 4, 5, 6, 7};
    pick.bonus_numbers = {9};
    // The same pick is saved twice on purpose. The two records differ in little more than their
    // ids, so a mix-up between them is caught by comparing whole records.
    add_saved_lines("Powerball", {pick, pick}, vault, "Weekend", "Drawn Thursday", {});
    // Each line holds 1, 2 and 3 of the seven main numbers and the Powerball 9, which gives the
    // "3/7 main + Powerball" expected below.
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
    ASSERT_EQ((*earlier)["saved_lines"].size(), 2u);
    ASSERT_EQ((*earlier)["tracked_results"].size(), 2u);
    // The same records the vault gives its own readers.
    const VaultSnapshot held = get_game_snapshot("Powerball", vault);
    // The snapshot sorts checks by its own rule and the export has document order, so the checks
    // are compared without order. A multiset still notices a check that is missing or present
    // twice.
    std::multiset<std::string> exported_checks, held_checks;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*earlier)["saved_lines"][i], to_json(held.saved_lines.at(i).line));
        exported_checks.insert(dump_json_compact((*earlier)["tracked_results"][i]));
        held_checks.insert(dump_json_compact(to_json(held.tracked_results.at(i))));
    }
    EXPECT_EQ(exported_checks, held_checks);
    EXPECT_EQ((*earlier)["tracked_results"][0]["match_label"], "3/7 main + Powerball");
    // Dumping the parsed export must give the file's own bytes, so one more round of reading and
    // writing would change nothing.
    EXPECT_EQ(read_text_file(dir / "exported.json"), dump_json_document(*earlier)) << "in the stored layout";
}

// The exported text is compared as a whole string, so its spaces, line breaks and key order are
// part of the expectation.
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
    // Asserted first, so that a document left where it was fails here and not as a puzzling
    // difference in the export.
    ASSERT_TRUE(migrate_vault_document(vault).migrated);
    export_vault_document(vault, dir / "exported.json");
    EXPECT_EQ(read_text_file(dir / "exported.json"), GetParam().exported);
}

// In the second case saved_lines comes first with [1, 2], then x, then saved_lines again with [3].
// The later items replace the earlier ones but the key keeps its first place, and the absent
// tracked_results is appended last. The items 1 to 3 are no line records, and the surviving 3 is
// exported as it was.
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
    // Taken before the migration, since afterwards no document is left at this path to measure.
    const auto size = fs::file_size(vault);
    std::vector<std::uint64_t> told;
    // The total must be the full file size at each call, not just at the last one, so a caller can
    // work out a share from any report.
    migrate_vault_document(vault, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, size);
        told.push_back(done);
    });
    // Has to be an assertion that stops the test: back() on an empty vector is undefined.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), size);
}

TEST_F(VaultDatabaseTest, ANewerSchemaIsRefusedAndLeftAsItIs) {
    {
        // The inner block closes this connection before the file's bytes are read and the vault is
        // opened. The number in user_version is what marks the schema as newer than
        // VAULT_SCHEMA_VERSION.
        SqliteConnection newer(vault_database_path(vault), SqliteConnection::Access::ReadWriteCreate);
        newer.exec("CREATE TABLE future(x); PRAGMA user_version = 7");
    }
    const std::string before = read_text_file(vault_database_path(vault));
    try {
        // A read alone must be refused. FAIL is reached only if no exception came, and an
        // exception of another type is not caught here and fails the test as well.
        get_game_snapshot("Powerball", vault);
        FAIL() << "a newer schema was read";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("schema 7 from a newer Ballvane"), std::string::npos)
            << error.what();
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary databases, as
    // EXPECT_EQ would.
    EXPECT_TRUE(read_text_file(vault_database_path(vault)) == before) << "the database was changed";
}

TEST_F(VaultDatabaseTest, TheDatabaseIsInWalModeWithForeignKeysThatCascade) {
    RunResult pick;
    pick.numbers = {1, 2, 3, 4, 5, 6};
    auto saved = add_saved_lines("Saturday Lotto", {pick}, vault);
    track_latest_result(
        "Saturday Lotto",
        test::latest_result_of(Json{{"draw_number", 4500}, {"main_numbers", {1, 2, 3, 7, 8, 9}}}), vault);
    SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadWriteCreate);
    // WAL mode is stored in the database file, so a new connection reports what the vault set and
    // not a default of its own.
    EXPECT_EQ(connection.query_text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(connection.query_integer("PRAGMA user_version"), VAULT_SCHEMA_VERSION);
    // SQLite keeps this setting per connection, not in the file. Without it the DELETE would leave
    // the checks in place whatever the schema declares, so it has to come first.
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
        // Only the first line gets the drawn Powerball 8: 7 % 20 + 1 = 8, while 23 gives 4 and 8
        // gives 9.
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
    // The draws come in the order 12, 10, 11, 13, so among checks of equal time the last one
    // tracked is not always the newest. The first line has its best result in draw 10 with five
    // hits. The second holds 1, 2 and 3 in draws 12, 10 and 11 alike, which leaves its best check
    // to the tie rules.
    for (const auto& [number, main] : draws) {
        track_latest_result("Powerball",
                            test::latest_result_of(Json{
                                {"draw_number", number}, {"main_numbers", main}, {"secondary_numbers", {8}}}),
                            vault);
    }
    // The copy needs a directory of its own: the database path follows from the document path, and
    // in the same place it would meet the first vault's database.
    const fs::path again = dir / "second" / "line_vault.json";
    fs::create_directories(again.parent_path());
    export_vault_document(vault, again);
    ASSERT_TRUE(migrate_vault_document(again).migrated);
    // Whole snapshots are compared as text, which covers counts, newest and best checks and list
    // orders in one step.
    EXPECT_EQ(dump_json_compact(to_json(get_game_snapshot("Powerball", vault))),
              dump_json_compact(to_json(get_game_snapshot("Powerball", again))));
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// A vault made new and one migrated from a document answer the snapshot's queries from
// the same indexes.
TEST(VaultIndexes, ANewVaultAndAMigratedOneHaveTheSameIndexes) {
    test::TempDir dir;
    RunResult pick;
    pick.numbers = {1, 2, 3, 4, 5, 6};
    add_saved_lines("Saturday Lotto", {pick}, dir / "new" / "line_vault.json");
    // An empty document brings no rows, so the indexes have to come from the schema and not from
    // the copying of records.
    write_text_file(dir / "old" / "line_vault.json", "{}");
    ASSERT_TRUE(migrate_vault_document(dir / "old" / "line_vault.json").migrated);
    auto indexes = [](const fs::path& document) {
        SqliteConnection connection(vault_database_path(document), SqliteConnection::Access::ReadWriteCreate);
        // Sorting by name makes the two lists comparable whatever order the indexes were created
        // in. The list also includes indexes SQLite makes by itself for unique constraints.
        auto rows = connection.prepare("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
        std::vector<std::string> names;
        while (rows.step())
            names.push_back(rows.text(0));
        return names;
    };
    const auto made = indexes(dir / "new" / "line_vault.json");
    EXPECT_EQ(made, indexes(dir / "old" / "line_vault.json"));
    // Equality alone would also hold if both vaults lacked their indexes, so one known name and a
    // minimum count are required as well.
    EXPECT_NE(std::find(made.begin(), made.end(), "checks_newest"), made.end());
    EXPECT_GE(made.size(), 10u);
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// The snapshot's totals are kept apart from the checks: they must stay what counting the
// checks gives, through every change and for a vault made before they were kept.
class GameTotals : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path vault = dir / "line_vault.json";

    // Tracking checks the game's earlier lines too, not just those added here. A call with two
    // lines makes 2 checks; a second call with one more line and a new draw makes 3, which gives
    // 5.
    void save_and_track(const std::string& game, const std::vector<Numbers>& lines, long long draw) {
        std::vector<RunResult> run;
        for (const auto& numbers : lines) {
            RunResult pick;
            pick.numbers = numbers;
            run.push_back(pick);
        }
        add_saved_lines(game, run, vault);
        track_latest_result(
            game, test::latest_result_of(Json{{"draw_number", draw}, {"main_numbers", {1, 2, 3, 7, 8, 9}}}),
            vault);
    }

    // Counts the rows directly, past the stored totals. Parameters are numbered from 1 and columns
    // from 0. The -1 for a missing row can match no real total, so it shows as a failure.
    std::int64_t counted(const std::string& game) {
        SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadOnly);
        auto query = connection.prepare("SELECT count(*) FROM tracked_results WHERE game = ?");
        query.bind(1, game);
        return query.step() ? query.integer(0) : -1;
    }

    // The database must exist already, because counted opens it read-only. A game without checks
    // is compared as well and has to give 0 on both sides.
    void expect_totals_counted() {
        for (const std::string game : {"Saturday Lotto", "Oz Lotto", "Powerball"})
            EXPECT_EQ(get_game_snapshot(game, vault).total_tracked_results, counted(game)) << game;
    }
};

TEST_F(GameTotals, FollowTrackingDeletingAndMigration) {
    save_and_track("Saturday Lotto", {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 10, 11, 12}}, 4500);
    save_and_track("Saturday Lotto", {{20, 21, 22, 23, 24, 25}}, 4501);
    save_and_track("Oz Lotto", {{1, 2, 3, 4, 5, 6, 7}}, 1600);
    ASSERT_EQ(get_game_snapshot("Saturday Lotto", vault).total_tracked_results, 5);
    expect_totals_counted();

    // Found by its numbers: saves in one second and saves a second apart are listed differently.
    const auto lines = get_game_snapshot("Saturday Lotto", vault).saved_lines;
    const auto last = std::find_if(lines.begin(), lines.end(), [](const SavedLineSummary& summary) {
        return summary.line.numbers == Numbers{20, 21, 22, 23, 24, 25};
    });
    // Guards the dereference that follows. This line was saved after draw 4500 was tracked, so it
    // has the check of 4501 alone, and deleting it takes the total from 5 to 4.
    ASSERT_NE(last, lines.end());
    ASSERT_EQ(last->checks_count, 1);
    ASSERT_TRUE(delete_saved_line(last->line.id, vault));
    EXPECT_EQ(get_game_snapshot("Saturday Lotto", vault).total_tracked_results, 4)
        << "a deleted line's checks leave the total";
    expect_totals_counted();

    // A document whose checks list is given twice: the first list's checks are dropped.
    const fs::path document = dir / "moved" / "line_vault.json";
    fs::create_directories(document.parent_path());
    // Had the first list stayed in the totals, Oz Lotto would count 1 with no such check stored.
    // Of the three later checks one names no game and belongs to no game's total, which leaves
    // Powerball with 2. The list of lines is empty, yet the checks count.
    write_text_file(document, R"({"tracked_results": [{"game": "Oz Lotto", "saved_line_id": "a"}],
        "saved_lines": [], "tracked_results": [{"game": "Powerball", "saved_line_id": "b"},
        {"game": "Powerball", "saved_line_id": "c"}, {"saved_line_id": "d"}]})");
    ASSERT_TRUE(migrate_vault_document(document).migrated);
    // The helpers read this member, so from here on they look at the migrated vault.
    vault = document;
    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_tracked_results, 2);
    expect_totals_counted();
}

TEST_F(GameTotals, AreFilledForAVaultMadeWithoutThem) {
    save_and_track("Saturday Lotto", {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 10, 11, 12}}, 4500);
    save_and_track("Oz Lotto", {{1, 2, 3, 4, 5, 6, 7}}, 1600);
    {
        // The triggers need their own DROP statements: SQLite removes a table with the triggers
        // attached to it, and these are still there after game_totals is gone. The block ends the
        // connection before the vault is opened again.
        SqliteConnection earlier(vault_database_path(vault), SqliteConnection::Access::ReadWriteCreate);
        earlier.exec("DROP TABLE game_totals");
        earlier.exec("DROP TRIGGER game_totals_added");
        earlier.exec("DROP TRIGGER game_totals_removed");
        earlier.exec("DROP TRIGGER game_totals_moved");
    }
    EXPECT_EQ(get_game_snapshot("Saturday Lotto", vault).total_tracked_results, 2);
    // Reading alone had to fill the totals. Three more checks must now take 2 to 5, so the totals
    // have to go on following changes after they were filled.
    save_and_track("Saturday Lotto", {{20, 21, 22, 23, 24, 25}}, 4501);
    EXPECT_EQ(get_game_snapshot("Saturday Lotto", vault).total_tracked_results, 5);
    expect_totals_counted();
}

}  // namespace
}  // namespace bv
