/*
 * Builds vaults of schema 1 and 2 from SQL dumps, lets the vault functions upgrade them, and
 * compares the outcome with stored exports, direct SQL counts and vaults migrated afresh from an
 * exported document. A failed upgrade must leave the old schema version and rows in place. The
 * later tests cover deletion by id and the summaries kept for many lines. Raw connections read the
 * tables without upgrading them, so a test that looks at the upgraded state first has to go
 * through a vault function or VaultDatabase.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"
#include "vault/vault_manager.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::fixture_path;
using test::read_text_file;

std::vector<std::string> index_names(const fs::path& document) {
    SqliteConnection connection(vault_database_path(document), SqliteConnection::Access::ReadOnly);
    // The fixed order lets two vaults be compared as plain lists, whatever order their indexes
    // were created in.
    auto rows = connection.prepare("SELECT name FROM sqlite_schema WHERE type = 'index' ORDER BY name");
    std::vector<std::string> names;
    while (rows.step())
        names.push_back(rows.text(0));
    return names;
}

std::string snapshot_text(const std::string& game, const fs::path& vault) {
    // One string holds the whole snapshot, so a single comparison covers every field that to_json
    // writes.
    return dump_json_compact(to_json(get_game_snapshot(game, vault)));
}

// A vault that the previous version made (its own code, dumped as SQL): the odd-values
// document migrated, then two Powerball lines tracked against two draws with dividends.
class SchemaOneVault : public ::testing::Test {
protected:
    // Has to be declared before vault, whose initializer uses it: members are initialized in the
    // order of their declaration.
    test::TempDir dir;
    fs::path vault = dir / "line_vault.json";

    void SetUp() override {
        // Only the database is made, not the JSON document beside it. The connection is local, so
        // it is closed before the test body opens the vault by its own means.
        SqliteConnection earlier(vault_database_path(vault), SqliteConnection::Access::ReadWriteCreate);
        earlier.exec(read_text_file(fixture_path("vault/schema_1_vault.sql")));
    }

    std::string exported(const std::string& name = "exported.json") {
        export_vault_document(vault, dir / name);
        return read_text_file(dir / name);
    }

    std::int64_t query(const std::string& sql) {
        // Opened read-only and directly, so asking for user_version shows the schema as it stands
        // instead of setting off an upgrade.
        SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadOnly);
        return connection.query_integer(sql);
    }
};

TEST_F(SchemaOneVault, IsUpgradedAndExportsTheDocumentThatVersionExported) {
    // This export is also what upgrades the vault, so it must come before the checks of the
    // version and the indexes below.
    EXPECT_EQ(exported(), read_text_file(fixture_path("vault/schema_1_vault.exported.json")));
    EXPECT_EQ(query("PRAGMA user_version"), VAULT_SCHEMA_VERSION);
    SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadOnly);
    EXPECT_EQ(connection.query_text("PRAGMA integrity_check"), "ok");

    test::TempDir other;
    RunResult pick;
    pick.numbers = {1, 2, 3, 4, 5, 6};
    // Adding a line to a path without a vault creates one in the current schema, which gives the
    // list of indexes to compare with.
    add_saved_lines("Saturday Lotto", {pick}, other / "line_vault.json");
    EXPECT_EQ(index_names(vault), index_names(other / "line_vault.json")) << "the indexes of a new vault";
}

TEST_F(SchemaOneVault, AnswersAsTheSameVaultMigratedAfreshFromItsDocument) {
    const fs::path again = dir / "again" / "line_vault.json";
    fs::create_directories(again.parent_path());
    // The export carries the upgraded vault's content as a document, and migrating it builds a
    // second database next to the copy. A directory of its own lets it keep the same file name.
    export_vault_document(vault, again);
    ASSERT_TRUE(migrate_vault_document(again).migrated);
    for (const std::string game : {"Powerball", "Oz Lotto"})
        EXPECT_EQ(snapshot_text(game, vault), snapshot_text(game, again)) << game;

    // Later checks are weighed against the newest and best the upgrade kept of each line.
    test::FakeClock clock(std::chrono::sys_days{std::chrono::year{2028} / 1 / 6});
    for (const auto& [number, main] : std::vector<std::pair<int, Numbers>>{
             {1502, {1, 2, 3, 4, 20, 21, 22}}, {1503, {8, 9, 20, 21, 22, 23, 24}}}) {
        const auto draw = test::latest_result_of(
            Json{{"draw_number", number}, {"main_numbers", main}, {"secondary_numbers", {3}}});
        // One new check for each of the two Powerball lines. Both vaults get the same draw in each
        // round and are compared after it, so a summary that goes wrong is tied to the draw that
        // caused it.
        ASSERT_EQ(track_latest_result("Powerball", draw, vault).size(), 2u);
        track_latest_result("Powerball", draw, again);
        EXPECT_EQ(snapshot_text("Powerball", vault), snapshot_text("Powerball", again)) << number;
    }
    const fs::path afresh = dir / "afresh" / "line_vault.json";
    fs::create_directories(afresh.parent_path());
    // A third vault is built from the state after both draws. Its summaries come from the whole
    // set of checks in one migration, while those of the first vault were updated draw by draw;
    // the two ways must agree.
    export_vault_document(vault, afresh);
    ASSERT_TRUE(migrate_vault_document(afresh).migrated);
    EXPECT_EQ(snapshot_text("Powerball", vault), snapshot_text("Powerball", afresh))
        << "as the summaries of all the checks at once have it";
}

TEST_F(SchemaOneVault, DeletesTracksAndCountsAfterTheUpgrade) {
    const auto before = get_game_snapshot("Powerball", vault);
    // Two lines checked against two draws give four checks, two for each line. Deleting one line
    // must therefore leave two.
    ASSERT_EQ(before.total_tracked_results, 4);
    const auto& first = before.saved_lines.at(0);
    ASSERT_EQ(first.checks_count, 2);

    ASSERT_TRUE(delete_saved_line(first.line.id, vault));
    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_tracked_results, 2);
    EXPECT_EQ(query("SELECT count(*) FROM tracked_results WHERE saved_line_id = '" + first.line.id + "'"), 0);
    ASSERT_TRUE(delete_saved_line("0a1b2c3d4e5f", vault));
    EXPECT_EQ(get_game_snapshot("Oz Lotto", vault).total_tracked_results, 0)
        << "the old line's check went too";

    auto added = track_latest_result(
        "Powerball",
        test::latest_result_of(
            Json{{"draw_number", 1502}, {"main_numbers", {1, 2, 3, 4, 5, 6, 7}}, {"secondary_numbers", {9}}}),
        vault);
    // Only one Powerball line is left, so the draw adds one check and the total goes from 2 to 3.
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_tracked_results, 3);
}

TEST_F(SchemaOneVault, ThatCannotBeUpgradedIsLeftAsItWas) {
    {
        // A table in the way of the upgrade's own makes it fail half-way.
        SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadWriteCreate);
        // The connection must be closed at the end of this block, before the snapshot below opens
        // the same database and tries the upgrade.
        connection.exec("CREATE TABLE draws(x)");
    }
    EXPECT_THROW(get_game_snapshot("Powerball", vault), IoError);
    EXPECT_EQ(query("PRAGMA user_version"), 1);
    // All five checks, four of Powerball and one of Oz Lotto, still have the column of the old
    // schema filled, and the next line finds the old index still there.
    EXPECT_EQ(query("SELECT count(*) FROM tracked_results WHERE line_seq IS NOT NULL"), 5);
    EXPECT_EQ(query("SELECT count(*) FROM sqlite_schema WHERE name = 'checks_of_line'"), 1);
    // In LIKE the underscore stands for exactly one character, so the table tracked_results itself
    // does not match; only longer names, which the upgrade might have left behind, would be
    // counted.
    EXPECT_EQ(query("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'tracked_results_%'"), 0);
}

TEST_F(SchemaOneVault, KeepsTheDividendsOfEachDrawOnceAfterTheUpgrade) {
    // Opening is enough to upgrade, and it must come first because the raw queries below would
    // otherwise see the old tables.
    ASSERT_TRUE(VaultDatabase::open_existing(vault));
    // The four checks point to dividends by dividends_at and no longer have them in their own
    // record. As two lines were checked against each draw, four checks need only two stored sets.
    EXPECT_EQ(query("SELECT count(*) FROM tracked_results WHERE dividends_at IS NOT NULL AND record NOT LIKE "
                    "'%winners%'"),
              4);
    EXPECT_EQ(query("SELECT count(*) FROM draws WHERE dividends IS NOT NULL"), 2) << "draws 1500 and 1501";
}

// The vault of schema 1 as the version of schema 2 left it, with one check whose
// dividends were then edited by hand and a check with "dividends" nested in a key of its own.
class SchemaTwoVault : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path vault = dir / "line_vault.json";

    void SetUp() override {
        SqliteConnection earlier(vault_database_path(vault), SqliteConnection::Access::ReadWriteCreate);
        earlier.exec(read_text_file(fixture_path("vault/schema_2_vault.sql")));
    }

    std::int64_t query(const std::string& sql) {
        SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadOnly);
        return connection.query_integer(sql);
    }
};

TEST_F(SchemaTwoVault, IsUpgradedTellingHowFarAndExportsTheDocumentThatVersionExported) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    // The callback gets the work done and the total. Only the last report is pinned down, 5 of 5,
    // so the number of steps in between may change without breaking the test.
    ASSERT_TRUE(VaultDatabase::open_existing(
        vault, [&](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); }));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, 5u) << "every check of a game";
    EXPECT_EQ(told.back().second, 5u);
    EXPECT_EQ(query("PRAGMA user_version"), VAULT_SCHEMA_VERSION);
    {
        SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadOnly);
        EXPECT_EQ(connection.query_text("PRAGMA integrity_check"), "ok");
    }
    export_vault_document(vault, dir / "exported.json");
    // The text must match although the upgrade moved dividends out of some records, so the export
    // has to put them back into each check.
    EXPECT_EQ(read_text_file(dir / "exported.json"),
              read_text_file(fixture_path("vault/schema_2_vault.exported.json")));

    EXPECT_EQ(
        query("SELECT count(*) FROM tracked_results WHERE dividends_at IS NOT NULL AND seq IN (3, 4, 5)"), 3);
    // Check 6 has a winners count of 901 edited in by hand. Pointing it to a shared set would lose
    // that edit, so its dividends stay in the record and dividends_at stays null.
    EXPECT_EQ(
        query("SELECT count(*) FROM tracked_results WHERE seq = 6 AND dividends_at IS NULL AND record LIKE "
              "'%\"winners\":901%'"),
        1)
        << "the edited check keeps its own";
    EXPECT_EQ(query("SELECT count(*) FROM tracked_results WHERE seq = 1 AND dividends_at IS NULL"), 1);
}

TEST_F(SchemaTwoVault, ThatCannotBeUpgradedIsLeftAsItWas) {
    {
        // A column in the way of the upgrade's own makes it fail half-way.
        SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadWriteCreate);
        // SQLite refuses to add a column whose name the table already has, so the upgrade fails
        // when it reaches its own dividends column on draws.
        connection.exec("ALTER TABLE draws ADD COLUMN dividends TEXT");
    }
    EXPECT_THROW(get_game_snapshot("Powerball", vault), IoError);
    EXPECT_EQ(query("PRAGMA user_version"), 2);
    // The upgrade's new column on tracked_results must be gone as well, which shows that the
    // failure undoes changes to other tables than the one it struck.
    EXPECT_EQ(query("SELECT count(*) FROM pragma_table_info('tracked_results') WHERE name = 'dividends_at'"),
              0);
    EXPECT_EQ(query("SELECT count(*) FROM tracked_results WHERE record LIKE '%\"dividends\":[{%'"), 5)
        << "four checks' own and one nested";
}

// Lines of one id (a hand-edited document can hold them) share their checks: they go
// with the last line of the id, and no other check goes with them.
TEST(VaultDeletion, TakesTheChecksOfTheIdWithItsLastLine) {
    test::TempDir dir;
    const fs::path vault = dir / "line_vault.json";
    // Two lines share the id of a's, which also has a check in another game. The check of c's
    // belongs to no line at all, so it shows whether deletion touches checks it was not asked
    // about.
    test::write_text_file(vault, R"({"saved_lines": [
        {"id": "aaaaaaaaaaaa", "game": "Oz Lotto", "name": "One"},
        {"id": "aaaaaaaaaaaa", "game": "Oz Lotto", "name": "Two"},
        {"id": "bbbbbbbbbbbb", "game": "Oz Lotto", "name": "Other"}],
      "tracked_results": [
        {"saved_line_id": "aaaaaaaaaaaa", "game": "Oz Lotto", "draw_number": 1},
        {"saved_line_id": "aaaaaaaaaaaa", "game": "Powerball", "draw_number": 1},
        {"saved_line_id": "bbbbbbbbbbbb", "game": "Oz Lotto", "draw_number": 1},
        {"saved_line_id": "cccccccccccc", "game": "Oz Lotto", "draw_number": 2}]})");
    ASSERT_TRUE(migrate_vault_document(vault).migrated);

    // One call removes both lines of the id, which is why the second call finds nothing and
    // returns false.
    ASSERT_TRUE(delete_saved_line("aaaaaaaaaaaa", vault));
    EXPECT_FALSE(delete_saved_line("aaaaaaaaaaaa", vault));
    EXPECT_EQ(get_game_snapshot("Oz Lotto", vault).total_saved_lines, 1);
    // The two left are the check of b's and the one without a line, which still counts towards its
    // game.
    EXPECT_EQ(get_game_snapshot("Oz Lotto", vault).total_tracked_results, 2);
    EXPECT_EQ(get_game_snapshot("Powerball", vault).total_tracked_results, 0) << "of the id, in any game";
    export_vault_document(vault, dir / "exported.json");
    const Json left = read_json_document(dir / "exported.json").value()["tracked_results"];
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["saved_line_id"], "bbbbbbbbbbbb");
    EXPECT_EQ(left[1]["saved_line_id"], "cccccccccccc");
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

// A tracking of more lines than one statement adds gives each its own check: the
// summaries point where a migration of all the checks at once points.
TEST(VaultSummaries, OfMoreLinesThanOneStatementAddsAgreeWithThoseComputedAfresh) {
    test::TempDir dir;
    const fs::path vault = dir / "first" / "line_vault.json";
    std::vector<RunResult> run;
    for (int i = 0; i < 250; ++i) {
        RunResult pick;
        // The first number runs from 1 to 40 and so never repeats one of 41 to 45. From the 41st
        // line on the picks recur, yet each line must still get a check of its own.
        pick.numbers = {1 + i % 40, 41, 42, 43, 44, 45};
        run.push_back(pick);
    }
    add_saved_lines("Saturday Lotto", run, vault, "Many");
    for (long long number : {4500, 4502}) {
        // The last main number is 20 for draw 4500 and 22 for draw 4502. A line starting with 20
        // thus has two hits in the first draw and one in the second, a line starting with 22 the
        // reverse, and a line starting with 1 has two in both. The newest check is therefore not
        // the best one for every line, and ties occur too.
        const auto draw = test::latest_result_of(
            Json{{"draw_number", number}, {"main_numbers", {1, 2, 3, 4, 41, static_cast<int>(number % 40)}}});
        ASSERT_EQ(track_latest_result("Saturday Lotto", draw, vault).size(), run.size());
    }
    const fs::path again = dir / "second" / "line_vault.json";
    fs::create_directories(again.parent_path());
    export_vault_document(vault, again);
    ASSERT_TRUE(migrate_vault_document(again).migrated);
    // The first vault updated its summaries over two trackings of 250 lines, the second worked
    // them out from all 500 checks during migration. A check credited to the wrong line would make
    // the texts differ.
    EXPECT_EQ(snapshot_text("Saturday Lotto", vault), snapshot_text("Saturday Lotto", again));
}

}  // namespace
}  // namespace bv
