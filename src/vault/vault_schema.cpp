#include "vault/vault_schema.h"

#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vault/draw_dividends.h"
#include "vault/vault_database.h"

namespace bv::detail {

namespace {

// Every record keeps its whole JSON text; the columns beside it are what the queries
// sort, group and filter by. Document order is each list's seq. line_summaries holds,
// per saved line, what the snapshot shows of its checks (those of its game and id):
// their number and the places of the newest and the best, kept up to date by every
// tracking, so that neither the snapshot nor the tracking walks the checks of each line;
// with what orders those two among the line's checks, so that a tracking reads no check.
// draws lists every game and draw that has checks: a line's checks are found through it
// by the index of draws, so that no index keyed by line is scattered over by every
// tracking. A draw keeps the dividends its checks share (see draw_dividends.h).
constexpr const char* TABLES = R"sql(
CREATE TABLE document_keys(
  position INTEGER PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  value TEXT
);
CREATE TABLE saved_lines(
  seq INTEGER PRIMARY KEY,
  id TEXT,
  game TEXT,
  created_at TEXT NOT NULL DEFAULT '',
  record TEXT NOT NULL
);
CREATE TABLE line_summaries(
  seq INTEGER PRIMARY KEY REFERENCES saved_lines(seq) ON DELETE CASCADE,
  checks_count INTEGER NOT NULL DEFAULT 0,
  latest_seq INTEGER,
  best_seq INTEGER,
  latest_checked_at TEXT,
  latest_draw_order REAL,
  best_main_hits INTEGER,
  best_bonus_hit INTEGER,
  best_checked_at TEXT,
  best_draw_order REAL
);
CREATE TABLE vault_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

constexpr const char* CHECKS_TABLE = R"sql(
CREATE TABLE tracked_results(
  seq INTEGER PRIMARY KEY,
  saved_line_id TEXT,
  game TEXT,
  draw_key TEXT NOT NULL DEFAULT '',
  checked_at TEXT NOT NULL DEFAULT '',
  draw_order REAL NOT NULL DEFAULT 0,
  main_hits INTEGER NOT NULL DEFAULT 0,
  bonus_hit INTEGER NOT NULL DEFAULT 0,
  record TEXT NOT NULL,
  dividends_at INTEGER
);
CREATE TABLE draws(game TEXT NOT NULL, draw_key TEXT NOT NULL, dividends TEXT, PRIMARY KEY(game, draw_key));
)sql";

// The number of checks of each game, for the snapshot's total without counting a game's
// checks each time; a vault made without it gets it filled when it is next opened.
constexpr const char* GAME_TOTALS = R"sql(
CREATE TABLE game_totals(game TEXT PRIMARY KEY, checks INTEGER NOT NULL);
CREATE TRIGGER game_totals_added AFTER INSERT ON tracked_results WHEN NEW.game IS NOT NULL BEGIN
  INSERT INTO game_totals(game, checks) VALUES (NEW.game, 1)
    ON CONFLICT(game) DO UPDATE SET checks = checks + 1;
END;
CREATE TRIGGER game_totals_removed AFTER DELETE ON tracked_results WHEN OLD.game IS NOT NULL BEGIN
  UPDATE game_totals SET checks = checks - 1 WHERE game = OLD.game;
END;
CREATE TRIGGER game_totals_moved AFTER UPDATE OF game ON tracked_results
  WHEN NEW.game IS NOT OLD.game BEGIN
  UPDATE game_totals SET checks = checks - 1 WHERE game = OLD.game;
  INSERT INTO game_totals(game, checks) SELECT NEW.game, 1 WHERE NEW.game IS NOT NULL
    ON CONFLICT(game) DO UPDATE SET checks = checks + 1;
END;
)sql";

// Schema 1 kept only the places of a line's newest and best checks.
constexpr const char* SUMMARY_KEY_COLUMNS[] = {"latest_checked_at TEXT", "latest_draw_order REAL",
                                               "best_main_hits INTEGER", "best_bonus_hit INTEGER",
                                               "best_checked_at TEXT",   "best_draw_order REAL"};

constexpr const char* FILL_SUMMARY_KEYS = R"sql(
UPDATE line_summaries SET
  latest_checked_at = (SELECT checked_at FROM tracked_results WHERE seq = latest_seq),
  latest_draw_order = (SELECT draw_order FROM tracked_results WHERE seq = latest_seq),
  best_main_hits = (SELECT main_hits FROM tracked_results WHERE seq = best_seq),
  best_bonus_hit = (SELECT bonus_hit FROM tracked_results WHERE seq = best_seq),
  best_checked_at = (SELECT checked_at FROM tracked_results WHERE seq = best_seq),
  best_draw_order = (SELECT draw_order FROM tracked_results WHERE seq = best_seq)
)sql";

constexpr const char* COUNT_GAME_TOTALS =
    "INSERT INTO game_totals(game, checks) SELECT game, count(*) FROM tracked_results "
    "WHERE game IS NOT NULL GROUP BY game";

// The checks of an id go with the last saved line of that id, looked up draw by draw.
constexpr const char* LINE_REMOVAL = R"sql(
CREATE TRIGGER saved_line_removed AFTER DELETE ON saved_lines
  WHEN NOT EXISTS (SELECT 1 FROM saved_lines WHERE id = OLD.id) BEGIN
  DELETE FROM tracked_results WHERE seq IN (
    SELECT t.seq FROM draws d CROSS JOIN tracked_results t
    WHERE t.game = d.game AND t.draw_key = d.draw_key AND t.saved_line_id = OLD.id);
END;
)sql";

// Only what a query of the vault uses: the snapshot's lists and best check, Hit Watch,
// the checks of a draw and the lines of an id. Built after the rows when a document is
// imported: sorting once is quicker than growing them.
constexpr const char* INDEXES = R"sql(
CREATE INDEX IF NOT EXISTS saved_lines_by_game ON saved_lines(game, created_at DESC, seq);
CREATE INDEX IF NOT EXISTS saved_lines_by_id ON saved_lines(id);
CREATE INDEX IF NOT EXISTS checks_newest ON tracked_results(game, checked_at DESC, draw_order DESC, seq);
CREATE INDEX IF NOT EXISTS checks_best ON tracked_results(game, main_hits DESC, bonus_hit DESC, checked_at DESC, draw_order DESC, seq);
CREATE INDEX IF NOT EXISTS checks_highlights ON tracked_results(game, checked_at DESC, draw_order DESC, seq)
  WHERE main_hits >= 3 OR bonus_hit;
CREATE INDEX IF NOT EXISTS checks_of_draw ON tracked_results(game, draw_key, saved_line_id);
)sql";

std::int64_t schema_version(const SqliteConnection& connection) {
    return connection.query_integer("PRAGMA user_version");
}

void set_schema_version(SqliteConnection& connection) {
    connection.exec("PRAGMA user_version = " + std::to_string(VAULT_SCHEMA_VERSION));
}

void add_game_totals(SqliteConnection& connection) {
    SqliteTransaction transaction(connection, SqliteTransaction::Kind::Write);
    if (has_game_totals(connection))
        return;
    connection.exec(GAME_TOTALS);
    connection.exec(COUNT_GAME_TOTALS);
    transaction.commit();
}

// Schema 1 kept each check's line as a foreign key, whose index every tracking wrote all
// over. The checks move into a table without it, row for row, seq for seq.
void move_checks_of_schema_1(SqliteConnection& connection) {
    connection.exec("ALTER TABLE tracked_results RENAME TO tracked_results_v1");
    connection.exec(CHECKS_TABLE);
    connection.exec(
        "INSERT INTO tracked_results(seq, saved_line_id, game, draw_key, checked_at, draw_order, main_hits, "
        "bonus_hit, record) SELECT seq, saved_line_id, game, draw_key, checked_at, draw_order, main_hits, "
        "bonus_hit, record FROM tracked_results_v1 ORDER BY seq");
    connection.exec("DROP TABLE tracked_results_v1");
    connection.exec("DROP TABLE IF EXISTS game_totals");
    connection.exec(GAME_TOTALS);
    connection.exec(COUNT_GAME_TOTALS);
    connection.exec(
        "INSERT OR IGNORE INTO draws(game, draw_key) SELECT DISTINCT game, draw_key FROM tracked_results "
        "WHERE game IS NOT NULL");
    connection.exec(INDEXES);
    connection.exec(LINE_REMOVAL);
    for (const char* column : SUMMARY_KEY_COLUMNS)
        connection.exec(std::string("ALTER TABLE line_summaries ADD COLUMN ") + column);
    fill_summary_keys(connection);
}

constexpr std::int64_t CHECKS_PER_SLICE = 1000;

// Each draw is given the dividends of its first check that has some, and every check whose
// list is its draw's is stored without it. The checks are read in slices by seq, so that
// none is changed under a query still reading them.
void share_draw_dividends(SqliteConnection& connection, const MigrationProgress& progress) {
    const auto total = static_cast<std::uint64_t>(
        connection.query_integer("SELECT count(*) FROM tracked_results WHERE game IS NOT NULL"));
    auto slice = connection.prepare(
        "SELECT seq, game, draw_key, record FROM tracked_results WHERE game IS NOT NULL AND seq > ? "
        "ORDER BY seq LIMIT ?");
    auto offer = connection.prepare(
        "INSERT INTO draws(game, draw_key, dividends) VALUES (?, ?, ?) ON CONFLICT(game, draw_key) "
        "DO UPDATE SET dividends = coalesce(dividends, excluded.dividends)");
    auto cut = connection.prepare("UPDATE tracked_results SET record = ?, dividends_at = ? WHERE seq = ?");
    std::map<std::pair<std::string, std::string>, std::string> given;
    struct Check {
        std::int64_t seq;
        std::pair<std::string, std::string> draw;
        std::string record;
    };
    std::vector<Check> checks;
    std::int64_t after = 0;
    std::uint64_t done = 0;
    do {
        checks.clear();
        slice.bind(1, after).bind(2, CHECKS_PER_SLICE);
        while (slice.step())
            checks.push_back({slice.integer(0), {slice.text(1), slice.text(2)}, slice.text(3)});
        for (auto& check : checks) {
            after = check.seq;
            const std::optional<TextSpan> dividends = dividends_in_record(check.record);
            if (!dividends)
                continue;
            auto draw = given.find(check.draw);
            if (draw == given.end()) {
                const std::string own = check.record.substr(dividends->at, dividends->length);
                offer.bind(1, check.draw.first).bind(2, check.draw.second).bind(3, own).run();
                draw = given.emplace(check.draw, own).first;
            }
            StoredCheck stored = stored_check(std::move(check.record), dividends, draw->second);
            if (stored.dividends_at)
                cut.bind(1, stored.record).bind(2, *stored.dividends_at).bind(3, check.seq).run();
        }
        done += checks.size();
        if (progress)
            progress(done, total);
    } while (static_cast<std::int64_t>(checks.size()) == CHECKS_PER_SLICE);
}

// Schemas 1 and 2 are brought to this one in one transaction: a failure leaves them as
// they were.
void upgrade(SqliteConnection& connection, const MigrationProgress& progress) {
    SqliteTransaction transaction(connection, SqliteTransaction::Kind::Write);
    const std::int64_t version = schema_version(connection);
    if (version == 1) {
        move_checks_of_schema_1(connection);
    } else if (version == 2) {
        connection.exec("ALTER TABLE tracked_results ADD COLUMN dividends_at INTEGER");
        connection.exec("ALTER TABLE draws ADD COLUMN dividends TEXT");
    } else {
        return;
    }
    share_draw_dividends(connection, progress);
    set_schema_version(connection);
    transaction.commit();
}

// The copy of every check needs neither the foreign keys' work on each dropped row nor
// the zeroing of each freed page; both are as they were afterwards.
void upgrade_quickly(SqliteConnection& connection, const MigrationProgress& progress) {
    const std::string secure_delete = std::to_string(connection.query_integer("PRAGMA secure_delete"));
    auto restore = [&] {
        connection.exec("PRAGMA foreign_keys = ON");
        connection.exec("PRAGMA secure_delete = " + secure_delete);
    };
    connection.exec("PRAGMA foreign_keys = OFF");
    connection.exec("PRAGMA secure_delete = OFF");
    try {
        upgrade(connection, progress);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

}  // namespace

void fill_summary_keys(SqliteConnection& connection) {
    connection.exec(FILL_SUMMARY_KEYS);
}

bool has_game_totals(const SqliteConnection& connection) {
    return connection.query_integer(
               "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'game_totals'") != 0;
}

void create_vault_schema(SqliteConnection& connection) {
    SqliteTransaction transaction(connection, SqliteTransaction::Kind::Write);
    if (schema_version(connection) != 0)
        return;
    connection.exec(TABLES);
    connection.exec(CHECKS_TABLE);
    connection.exec(GAME_TOTALS);
    connection.exec(INDEXES);
    connection.exec(LINE_REMOVAL);
    connection.exec(
        "INSERT INTO document_keys(key, value) VALUES ('saved_lines', NULL), ('tracked_results', NULL)");
    set_schema_version(connection);
    transaction.commit();
}

void create_import_tables(SqliteConnection& connection) {
    connection.exec(TABLES);
    connection.exec(CHECKS_TABLE);
    connection.exec(GAME_TOTALS);
    set_schema_version(connection);
}

void finish_import_schema(SqliteConnection& connection) {
    connection.exec(INDEXES);
    connection.exec(LINE_REMOVAL);
}

void bring_schema_up_to_date(SqliteConnection& connection, const MigrationProgress& progress) {
    if (schema_version(connection) == 0) {
        create_vault_schema(connection);
        return;
    }
    if (sqlite3_db_readonly(connection.handle(), "main"))
        return;
    if (const std::int64_t version = schema_version(connection); version == 1 || version == 2)
        upgrade_quickly(connection, progress);
    if (!has_game_totals(connection))
        add_game_totals(connection);
}

}  // namespace bv::detail
