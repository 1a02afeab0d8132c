/*
 * Imports a JSON vault document into a SQLite database and opens that database for reading,
 * writing or backup. An import streams the document through ProgressBuffer and DocumentImport into
 * RecordInserter, building a temporary file that is renamed into place before the document itself
 * is renamed. A signature kept in vault_meta lets a later opening finish an interrupted rename.
 * Readers and writers take the lock, migrate, configure the connection and update the schema, in
 * that order; a backup takes a narrower lock and does not migrate. RecordInserter also adds checks
 * in batches and remembers the last draw to save lookups.
 */
#include "vault/vault_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <streambuf>
#include <system_error>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/random.h"
#include "common/records.h"
#include "common/text.h"
#include "vault/record_text.h"
#include "vault/vault_schema.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

constexpr const char* SAVED_LINES = "saved_lines";
// 4 << 20 is 4,194,304 bytes (4 MiB); a journal of exactly that size is still left alone.
constexpr std::uintmax_t WAL_CHECKPOINT_BYTES = std::uintmax_t{4} << 20;
constexpr const char* TRACKED_RESULTS = "tracked_results";

std::string path_text(const fs::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The link itself is looked at, not its target, so a dangling link counts as a taken name. A
// lookup that fails answers false.
bool path_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Flushes a file or, with O_DIRECTORY, a folder's entries, which is what makes a rename last
// through a power cut. It is best effort: a failed open or flush is not reported.
void sync_path(const fs::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Every connection of the vault, the window's and any CLI process's, works the same way.
// The schema is checked before anything is changed, so a newer vault stays as it is.
void configure(SqliteConnection& connection) {
    // The time-out comes first, so that the statements after it already wait for another process's
    // transaction instead of failing at once.
    connection.exec("PRAGMA busy_timeout = " + std::to_string(VAULT_BUSY_TIMEOUT_MS));
    connection.exec("PRAGMA foreign_keys = ON");
    auto version = connection.query_integer("PRAGMA user_version");
    if (version > VAULT_SCHEMA_VERSION) {
        throw IoError(path_text(connection.file()) + " holds a vault of schema " + std::to_string(version) +
                      " from a newer Ballvane; this version reads schema " +
                      std::to_string(VAULT_SCHEMA_VERSION) + ". It was left unchanged.");
    }
    if (connection.query_text("PRAGMA journal_mode = WAL") != "wal")
        throw IoError("Could not use " + path_text(connection.file()) + ": the WAL journal cannot be set up");
    // A commit is on disk when it returns, as every other save of the workspace is.
    connection.exec("PRAGMA synchronous = NORMAL");
    // A negative size counts KiB, not pages: 16384 KiB is a cache of 16 MiB whatever the page
    // size.
    connection.exec("PRAGMA cache_size = -16384");
    // Each insert of a check journals the pages it changes, for its trigger: in memory,
    // not in a temporary file written over and over.
    connection.exec("PRAGMA temp_store = MEMORY");
    // The last connection to close would otherwise fold in the journal every time;
    // checkpoint_when_large decides that by size instead.
    sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// A large journal is folded into the database before the connection closes: the next
// opening reads the whole journal again, so it is kept small.
void checkpoint_when_large(SqliteConnection& connection) {
    // The suffix is joined to the whole name, as SQLite does: line_vault.sqlite3 has the journal
    // line_vault.sqlite3-wal.
    fs::path journal = connection.file();
    journal += "-wal";
    std::error_code error;
    auto size = fs::file_size(journal, error);
    // TRUNCATE also cuts the journal to zero bytes. The result is ignored because a checkpoint
    // that cannot finish loses nothing: the commits stay in the journal for a later one.
    if (!error && size > WAL_CHECKPOINT_BYTES)
        sqlite3_wal_checkpoint_v2(connection.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// The vault is the user's alone, as every workspace document is; SQLite gives its
// journals the database's own bits.
void keep_private(const fs::path& database) {
    std::error_code ignored;
    fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write, ignored);
}

// Removes a journal that no database of this name owns any more: applied to a new
// database it would corrupt it.
void remove_orphan_journals(const fs::path& database) {
    // A suffix with no file is no error for fs::remove, so the loop needs no test for existence.
    std::error_code error;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path journal = database;
        journal += suffix;
        fs::remove(journal, error);
    }
}

// What tells the migrated document from a later one of the same name: its size and time.
std::string document_signature(const fs::path& document) {
    std::error_code error;
    auto size = fs::file_size(document, error);
    auto time = fs::last_write_time(document, error);
    if (error)
        return {};
    // The size, a colon and the clock's ticks: a document of 2048 bytes gives "2048:" and the tick
    // count. Renaming or reopening the document leaves both alone, while an edit normally changes
    // them.
    return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

// The new name is chosen free first, because a rename would silently replace an earlier kept
// document. The folder is flushed afterwards so that the new name lasts.
void rename_migrated(const fs::path& document, MigrationSummary& summary) {
    summary.kept_as = migrated_document_path(document);
    fs::rename(document, summary.kept_as);
    sync_path(document.parent_path(), O_RDONLY | O_DIRECTORY);
}

// A migration stopped between moving its database into place and renaming the document
// is finished by the next opening: the document is the one the database was made from.
void finish_migration(SqliteConnection& connection, const fs::path& document) {
    if (!path_exists(document))
        return;
    auto query = connection.prepare("SELECT value FROM vault_meta WHERE key = 'migrated_from'");
    // A database without the signature, or a document that differs from it, means this document is
    // not the one imported, and it stays where it is.
    if (!query.step() || query.text(0) != document_signature(document))
        return;
    query.run();
    MigrationSummary ignored;
    rename_migrated(document, ignored);
}

}  // namespace

fs::path vault_database_path(const fs::path& document_path) {
    fs::path database = document_path;
    database.replace_extension(".sqlite3");
    return database;
}

fs::path migrated_document_path(const fs::path& document_path) {
    fs::path base = document_path;
    base += ".migrated";
    fs::path candidate = base;
    // The first kept document has no number, so counting starts at 2: line_vault.json.migrated,
    // then line_vault.json.migrated-2, then -3. Each round starts again from base, or the suffixes
    // would pile up.
    for (int n = 2; path_exists(candidate); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}

namespace detail {

// A draw without a number orders as 0, so it comes after the positive draw numbers when the order
// is descending.
double draw_number_order(const Json& draw_number) {
    return static_cast<double>(draw_number_from_json(draw_number).value().value_or(0));
}

// Hits that are missing or not a whole number count as 0, which puts the check low in the
// best-first order instead of failing the import.
int main_hits_of(const Json& tracked_result) {
    auto hits = json_whole_number(json_member(tracked_result, "main_hits"));
    return hits ? static_cast<int>(*hits) : 0;
}

int checks_of_game(const SqliteConnection& connection, std::string_view game_name) {
    // A vault read where it may not be changed can lack the totals: its checks are counted.
    auto total = connection.prepare(detail::has_game_totals(connection)
                                        ? "SELECT checks FROM game_totals WHERE game = ?"
                                        : "SELECT count(*) FROM tracked_results WHERE game = ?");
    total.bind(1, game_name);
    // A game without a row in game_totals gives no row here and counts as 0; the count(*) form
    // gives a row even for no checks.
    const int checks = total.step() ? static_cast<int>(total.integer(0)) : 0;
    total.run();
    return checks;
}

// A stored record that does not parse stops the operation with an IoError; it is not skipped or
// replaced by an empty one.
Json record_from_text(std::string_view text) {
    auto parsed = parse_untrusted_json(text);
    if (!parsed.value)
        throw IoError("Could not read a record of the vault database: " + parsed.error);
    return std::move(*parsed.value);
}

// The draw statement keeps the first dividends it gets. With A stored, a later B changes nothing;
// with null stored, B fills the place. This is what lets a draw first seen without dividends
// receive them from a later check.
RecordInserter::RecordInserter(SqliteConnection& connection)
    : connection_(connection),
      line_(connection.prepare("INSERT INTO saved_lines(id, game, created_at, record) VALUES (?, ?, ?, ?)")),
      summary_(connection.prepare("INSERT INTO line_summaries(seq) VALUES (?)")),
      check_(connection.prepare(
          "INSERT INTO tracked_results(saved_line_id, game, draw_key, checked_at, draw_order, main_hits, "
          "bonus_hit, record, dividends_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")),
      draw_(connection.prepare(
          "INSERT INTO draws(game, draw_key, dividends) VALUES (?, ?, ?) ON CONFLICT(game, draw_key) "
          "DO UPDATE SET dividends = coalesce(dividends, excluded.dividends)")),
      draw_dividends_(connection.prepare("SELECT dividends FROM draws WHERE game = ? AND draw_key = ?")) {}

std::int64_t RecordInserter::saved_line(const Json& line) {
    // An entry that is not an object is still stored, with null id and game, so the list keeps its
    // length and order and the import's count check holds.
    if (line.is_object()) {
        line_.bind(1, json_string(line, "id")).bind(2, json_string(line, "game"));
    } else {
        line_.bind_null(1).bind_null(2);
    }
    return add_line(json_string(line, "created_at"), dump_json_compact(line));
}

std::int64_t RecordInserter::saved_line(const SavedLine& line) {
    line_.bind(1, line.id).bind(2, line.game);
    return add_line(line.created_at, record_text(line));
}

// Places 1 and 2 of line_ must already be bound by the caller; only the two overloads of
// saved_line call this.
std::int64_t RecordInserter::add_line(const std::string& created_at, const std::string& record) {
    line_.bind(3, created_at).bind(4, record);
    line_.run();
    // Read before the summary is inserted, since last_insert_rowid answers for the connection's
    // latest insert, whichever table it went to.
    const std::int64_t seq = connection_.last_insert_rowid();
    summary_.bind(1, seq).run();
    return seq;
}

std::int64_t RecordInserter::tracked_result(const Json& result) {
    const Json& draw_number = json_member(result, "draw_number");
    CheckColumns columns{draw_number_text(draw_number_from_json(draw_number)),
                         json_string(result, "checked_at"), draw_number_order(draw_number),
                         main_hits_of(result), json_bool(result, "bonus_hit")};
    // Without an object there is no line or game to refer to, so both columns are null and
    // add_check leaves the draws table alone.
    if (!result.is_object())
        return add_check(std::nullopt, std::nullopt, columns, dump_json_compact(result));
    return add_check(json_string(result, "saved_line_id"), json_string(result, "game"), columns,
                     dump_json_compact(result));
}

std::vector<std::int64_t> RecordInserter::tracked_results(const std::vector<TrackedResult>& results) {
    std::vector<std::int64_t> seqs;
    // 250 checks go in as statements of 100, 100 and 50 rows; an empty list runs nothing and gives
    // back no places.
    for (std::size_t start = 0; start < results.size(); start += CHECKS_PER_STATEMENT) {
        const std::size_t count = std::min(CHECKS_PER_STATEMENT, results.size() - start);
        SqliteStatement& statement = checks_statement(count);
        for (std::size_t i = 0; i < count; ++i) {
            const TrackedResult& result = results[start + i];
            // SQLite numbers parameters from 1 across all rows: the third row (i = 2) has first =
            // 18 and fills places 19 to 27.
            const int first = static_cast<int>(i) * CHECK_COLUMNS;
            const std::string draw_key = draw_number_text(result.draw_number);
            // stored may insert into draws. All those inserts happen before statement.run(), so
            // the last rowid read after it belongs to the checks.
            const StoredCheck check = stored(result.game, draw_key, record_text(result));
            statement.bind(first + 1, result.saved_line_id)
                .bind(first + 2, result.game)
                .bind(first + 3, draw_key)
                .bind(first + 4, result.checked_at)
                .bind(first + 5, static_cast<double>(result.draw_number.value().value_or(0)))
                .bind(first + 6, std::int64_t{result.main_hits})
                .bind(first + 7, std::int64_t{result.bonus_hit})
                .bind(first + 8, check.record);
            if (check.dividends_at)
                statement.bind(first + 9, *check.dividends_at);
            else
                statement.bind_null(first + 9);
        }
        statement.run();
        // Rows added by one statement take the places after the last one, in order.
        const std::int64_t last = connection_.last_insert_rowid();
        // With last = 250 and count = 50, the first row gets 250 - 49 = 201 and the last gets 250.
        for (std::size_t i = 0; i < count; ++i)
            seqs.push_back(last - static_cast<std::int64_t>(count - 1 - i));
    }
    return seqs;
}

// One statement adds many checks: it journals each page it changes once for all of them,
// where a statement per check journals the pages again for every row (the totals'
// trigger makes every insert keep such a journal).
SqliteStatement& RecordInserter::checks_statement(std::size_t count) {
    // A full batch has 100 x 9 = 900 parameters. CHECK_COLUMNS, the column list, the nine question
    // marks and the binds in tracked_results must change together.
    auto prepared = [&] {
        std::string sql =
            "INSERT INTO tracked_results(saved_line_id, game, draw_key, checked_at, draw_order, main_hits, "
            "bonus_hit, record, dividends_at) VALUES ";
        for (std::size_t i = 0; i < count; ++i)
            sql += i ? ",(?,?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?,?)";
        return connection_.prepare(sql);
    };
    if (count == CHECKS_PER_STATEMENT) {
        if (!full_batch_)
            full_batch_.emplace(prepared());
        return *full_batch_;
    }
    // Only the latest remainder size is kept: two lists of 250 share the statement for 50 rows,
    // while a list of 230 prepares one for 30 in its place. A reference returned earlier for the
    // other size is then no longer valid.
    if (!last_batch_ || last_batch_rows_ != count) {
        last_batch_.reset();
        last_batch_.emplace(prepared());
        last_batch_rows_ = count;
    }
    return *last_batch_;
}

StoredCheck RecordInserter::stored(const std::string& game, const std::string& draw_key, std::string record) {
    // The span is a position and length within this record's text, so it is found before the text
    // is handed on.
    const std::optional<TextSpan> dividends = dividends_in_record(record);
    // The draws table is visited for a new draw, or when the remembered one still lacks dividends
    // and this check has them. For three checks of one new draw where only the second and third
    // carry dividends, the first notes the draw, the second fills it and the third skips the
    // table.
    const bool known_draw = last_draw_ == std::pair(game, draw_key);
    if (!known_draw || (!last_draw_dividends_ && dividends)) {
        draw_.bind(1, game).bind(2, draw_key);
        // The bound text is a view into record, so record must stay unmoved until draw_ has run;
        // it is moved only in the return.
        if (dividends)
            draw_.bind(3, std::string_view(record).substr(dividends->at, dividends->length));
        else
            draw_.bind_null(3);
        draw_.run();
        // Read back instead of taken from this check, because the table may hold dividends from an
        // earlier check, and those are the ones kept.
        draw_dividends_.bind(1, game).bind(2, draw_key);
        last_draw_dividends_.reset();
        if (draw_dividends_.step() && !draw_dividends_.is_null(0))
            last_draw_dividends_ = draw_dividends_.text(0);
        // The upsert made sure of the row and the pair is unique, so this second step runs off the
        // end and leaves no read open.
        draw_dividends_.step();
        last_draw_.emplace(game, draw_key);
    }
    return stored_check(std::move(record), dividends, last_draw_dividends_);
}

std::int64_t RecordInserter::add_check(const std::optional<std::string>& saved_line_id,
                                       const std::optional<std::string>& game, const CheckColumns& columns,
                                       std::string record) {
    // A check without a game belongs to no draw, so its record is stored whole with a null
    // dividends_at.
    const StoredCheck check = game ? stored(*game, columns.draw_key, std::move(record))
                                   : StoredCheck{std::move(record), std::nullopt};
    // Each place is bound on every call, null included, because SQLite itself keeps earlier
    // bindings through a reset and a row could otherwise take over the value of the one before.
    if (saved_line_id)
        check_.bind(1, *saved_line_id);
    else
        check_.bind_null(1);
    if (game)
        check_.bind(2, *game);
    else
        check_.bind_null(2);
    check_.bind(3, columns.draw_key)
        .bind(4, columns.checked_at)
        .bind(5, columns.draw_order)
        .bind(6, std::int64_t{columns.main_hits})
        .bind(7, std::int64_t{columns.bonus_hit})
        .bind(8, check.record);
    if (check.dividends_at)
        check_.bind(9, *check.dividends_at);
    else
        check_.bind_null(9);
    check_.run();
    return connection_.last_insert_rowid();
}

}  // namespace detail

namespace {

// Reads a file in large chunks, telling how far it got.
class ProgressBuffer : public std::streambuf {
public:
    ProgressBuffer(const fs::path& file, MigrationProgress progress)
        : in_(file, std::ios::binary), progress_(std::move(progress)) {
        std::error_code error;
        // When the size cannot be told the total is 0, so a progress callback must not divide by
        // it unchecked.
        total_ = fs::file_size(file, error);
        if (error)
            total_ = 0;
    }
    bool is_open() const { return in_.is_open(); }
    bool failed() const { return in_.bad(); }

protected:
    // The stream calls this when its characters are used up. Each call reads up to 1 MiB and then
    // reports: a document of 2.5 MiB reports 1, 2 and 2.5 MiB done.
    int_type underflow() override {
        in_.read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
        auto got = static_cast<std::size_t>(in_.gcount());
        // Nothing read means either the end or a read error, and the parser sees both as the end;
        // failed() tells them apart afterwards.
        if (got == 0)
            return traits_type::eof();
        done_ += got;
        if (progress_)
            progress_(done_, total_);
        setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
        // to_int_type keeps a byte of 0xFF from looking like the end-of-file value.
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::ifstream in_;
    MigrationProgress progress_;
    std::vector<char> chunk_ = std::vector<char>(1u << 20);
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
};

// The document's members into a new database, one record at a time.
class DocumentImport : public JsonDocumentEvents {
public:
    // document_keys holds the document's top-level keys in order. A null value marks a key whose
    // contents are in a table of their own; the upsert changes the value of a repeated key without
    // adding a second row.
    explicit DocumentImport(SqliteConnection& connection)
        : connection_(connection),
          inserter_(connection),
          add_key_(connection.prepare("INSERT INTO document_keys(key, value) VALUES (?, ?) "
                                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value")) {
        connection.exec("DELETE FROM document_keys");
    }

    void list_opened(const std::string& key) override {
        // A repeated key keeps its first place and takes the last value, as a reader of
        // the whole document would.
        if (key == SAVED_LINES) {
            // Earlier items are dropped and the count starts again: saved_lines given with five
            // items and then with three leaves three rows and lines_ = 3.
            connection_.exec("DELETE FROM line_summaries");
            connection_.exec("DELETE FROM saved_lines");
            lines_ = 0;
        } else {
            // The other list can only be tracked_results, as import_document asks the parser for
            // just these two.
            connection_.exec("DELETE FROM tracked_results");
            checks_ = 0;
        }
        add_key_.bind(1, key).bind_null(2).run();
        seen_.insert(key);
        // The last value decides: a list clears the mark that an earlier non-list set, and a
        // non-list after a list sets it again.
        wrong_kinds_.erase(key);
    }

    void list_item(const std::string& key, Json item) override {
        if (key == SAVED_LINES) {
            inserter_.saved_line(item);
            ++lines_;
        } else {
            inserter_.tracked_result(item);
            ++checks_;
        }
    }

    void member(const std::string& key, Json value) override {
        if (key == SAVED_LINES || key == TRACKED_RESULTS) {
            wrong_kinds_.insert(key);
            return;
        }
        add_key_.bind(1, key).bind(2, dump_json_compact(value)).run();
    }

    // Lists the document lacks are added after its keys, as a rewrite of it would.
    void finish() {
        for (const char* key : {SAVED_LINES, TRACKED_RESULTS}) {
            if (!seen_.count(key))
                add_key_.bind(1, key).bind_null(2).run();
        }
        detail::finish_import_schema(connection_);
        summarize_lines();
        // The counts are compared before import_document commits, so a mismatch throws while the
        // document is still in place and the temporary file is discarded.
        check_count(SAVED_LINES, lines_);
        check_count(TRACKED_RESULTS, checks_);
    }

    // The summaries of every line at once, from an index that only this needs.
    void summarize_lines() {
        // The index leads with the two columns that the subqueries match on; without it each line
        // would search the whole table of checks.
        connection_.exec(
            "CREATE INDEX import_checks_of_line ON tracked_results(saved_line_id, game, checked_at DESC, "
            "draw_order DESC, seq)");
        const std::string of_line =
            "FROM tracked_results t WHERE t.saved_line_id = saved_lines.id AND "
            "t.game = saved_lines.game";
        // Each line's empty summary from RecordInserter is replaced. A line without checks, or
        // with a null id, gets a count of 0 and null for both places. Of two checks with four main
        // hits, the one with the bonus is the best, even if the other is newer.
        connection_.exec(
            "INSERT OR REPLACE INTO line_summaries(seq, checks_count, latest_seq, best_seq) "
            "SELECT seq, (SELECT count(*) " +
            of_line + "), (SELECT t.seq " + of_line + " ORDER BY " + detail::NEWEST_CHECK_FIRST +
            " LIMIT 1), (SELECT t.seq " + of_line + " ORDER BY " + detail::BEST_CHECK_FIRST +
            " LIMIT 1) FROM saved_lines");
        connection_.exec("DROP INDEX import_checks_of_line");
        detail::fill_summary_keys(connection_);
    }

    // A list key whose last value is no list, as a reader of the whole document sees it.
    bool wrong_kind() const { return !wrong_kinds_.empty(); }
    std::int64_t lines() const { return lines_; }
    std::int64_t checks() const { return checks_; }

private:
    // The table name becomes part of the SQL text, so it must be one of the constants and not text
    // from a document.
    void check_count(const std::string& table, std::int64_t expected) {
        auto stored = connection_.query_integer("SELECT count(*) FROM " + table);
        if (stored != expected)
            throw IoError("Could not migrate the vault: the database holds " + std::to_string(stored) + " " +
                          table + " where the document has " + std::to_string(expected));
    }

    SqliteConnection& connection_;
    detail::RecordInserter inserter_;
    SqliteStatement add_key_;
    std::set<std::string> seen_;
    std::int64_t lines_ = 0;
    std::int64_t checks_ = 0;
    std::set<std::string> wrong_kinds_;
};

struct ImportOutcome {
    std::string unusable;  // why the document is no vault; empty when imported
    std::int64_t lines = 0;
    std::int64_t checks = 0;
};

// Builds the whole database in a file no one else opens: no journal is needed, since a
// failure or a kill throws the file away.
ImportOutcome import_document(const fs::path& document, const fs::path& database,
                              const MigrationProgress& progress) {
    ImportOutcome outcome;
    SqliteConnection connection(database, SqliteConnection::Access::ReadWriteCreate);
    // Done while the file is still empty, before any record is written to it.
    keep_private(database);
    connection.exec("PRAGMA journal_mode = OFF");
    connection.exec("PRAGMA synchronous = OFF");
    connection.exec("PRAGMA cache_size = -16384");
    connection.exec("PRAGMA temp_store = MEMORY");
    detail::create_import_tables(connection);
    ProgressBuffer buffer(document, progress);
    if (!buffer.is_open())
        throw IoError("Could not open " + path_text(document));
    std::istream in(&buffer);
    // One transaction covers the whole import, so rows are not committed one by one and the
    // signature is committed together with the records.
    connection.exec("BEGIN");
    DocumentImport import(connection);
    outcome.unusable = stream_json_document(in, {SAVED_LINES, TRACKED_RESULTS}, import);
    // Asked before the outcome is judged: a read error cuts the text short and would look like a
    // broken document, which the caller sets aside as corrupt. Throwing leaves the document where
    // it is.
    if (buffer.failed())
        throw IoError("Could not read " + path_text(document));
    if (outcome.unusable.empty() && import.wrong_kind())
        outcome.unusable = "its saved_lines or tracked_results is not a list";
    // Returning here closes the connection without a commit; the caller removes the file.
    if (!outcome.unusable.empty())
        return outcome;
    import.finish();
    // finish_migration compares this signature with a document found beside the database.
    connection.prepare("INSERT INTO vault_meta(key, value) VALUES ('migrated_from', ?)")
        .bind(1, document_signature(document))
        .run();
    connection.exec("COMMIT");
    outcome.lines = import.lines();
    outcome.checks = import.checks();
    return outcome;
}

// The file is made in the database's own folder, so the later rename stays within one file system
// and is atomic. Six random bytes give twelve hex digits, which keeps it apart from leftovers of
// stopped imports.
fs::path temporary_database(const fs::path& database) {
    return database.parent_path() /
           ("." + database.filename().string() + ".tmp-" + hex_encode(secure_random_bytes(6)));
}

// Errors are swallowed because this also runs while another exception is being passed on, and that
// one should reach the caller.
void remove_database_files(const fs::path& database) {
    std::error_code error;
    fs::remove(database, error);
    remove_orphan_journals(database);
}

// The caller holds the vault's lock.
MigrationSummary migrate_locked(const fs::path& document, const fs::path& database,
                                const MigrationProgress& progress) {
    MigrationSummary summary;
    // Tested again under the lock: another process may have finished the migration since
    // migrate_vault_document looked.
    if (path_exists(database) || !path_exists(document))
        return summary;
    const fs::path temp = temporary_database(database);
    ImportOutcome outcome;
    try {
        outcome = import_document(document, temp, progress);
    } catch (...) {
        // The import's connection was closed as the exception left import_document, so no one
        // still has the file open.
        remove_database_files(temp);
        throw;
    }
    if (!outcome.unusable.empty()) {
        remove_database_files(temp);
        summary.kept_corrupt = true;
        // The copy comes first: if it throws, the document has not been removed.
        summary.kept_as = keep_corrupt_copy(document);
        fs::remove(document);
        return summary;
    }
    // The import ran with synchronous off, so its data is flushed here. After the rename, a power
    // cut could otherwise leave the final name on an incomplete file.
    sync_path(temp, O_RDONLY);
    // The journals must go before the rename, or SQLite could apply them to the database that
    // takes this name.
    remove_orphan_journals(database);
    fs::rename(temp, database);
    // The database's name is on disk before the document gives up its own, so one of the two can
    // always be found after a stop.
    sync_path(database.parent_path(), O_RDONLY | O_DIRECTORY);
    summary.migrated = true;
    summary.saved_lines = outcome.lines;
    summary.tracked_results = outcome.checks;
    rename_migrated(document, summary);
    return summary;
}

// The vault's lock with the workspace's shared one, as every writer of the workspace
// takes them: a restore waits for the operation and the operation for a restore.
DocumentLock lock_vault(const fs::path& database) {
    return DocumentLock(database);
}

}  // namespace

MigrationSummary migrate_vault_document(const fs::path& document_path, const MigrationProgress& progress) {
    const fs::path database = vault_database_path(document_path);
    // A quick look without the lock, which spares the usual case of an existing database from
    // waiting; migrate_locked repeats it.
    if (path_exists(database) || !path_exists(document_path))
        return {};
    try {
        auto lock = lock_vault(database);
        return migrate_locked(document_path, database, progress);
    } catch (const ReadOnlyFolderError&) {
        // A folder no one may write keeps its document; it moves once the folder may change.
        return {};
    }
}

void remove_vault_database(const fs::path& document_path) {
    const fs::path database = vault_database_path(document_path);
    // This call throws when the file cannot be removed, and the journals are then kept, since the
    // database still needs them.
    fs::remove(database);
    remove_orphan_journals(database);
}

// Members are destroyed in reverse order of declaration, so the connection closes before either
// lock is released. Keep connection_ declared last.
VaultDatabase::VaultDatabase(std::optional<DocumentLock> lock, SqliteConnection connection)
    : lock_(std::move(lock)), connection_(std::move(connection)) {}

VaultDatabase::~VaultDatabase() {
    // A moved-from optional still holds a value, so the locks alone cannot tell a vault that was
    // moved away; the handle is tested as well. A vault opened read-only has no lock and is not
    // checkpointed.
    if (connection_.handle() && (lock_ || backup_lock_))
        checkpoint_when_large(connection_);
}

std::optional<VaultDatabase> VaultDatabase::open_existing(const fs::path& document_path,
                                                          const MigrationProgress& upgrade_progress) {
    const fs::path database = vault_database_path(document_path);
    if (!path_exists(database) && !path_exists(document_path))
        return std::nullopt;
    std::optional<DocumentLock> lock;
    try {
        lock.emplace(lock_vault(database));
    } catch (const ReadOnlyFolderError&) {
        // No one may change a folder this process cannot even lock in: it is read as it is.
        if (!path_exists(database))
            return std::nullopt;
        // configure and the schema update are left out because both may write. Callers can
        // therefore meet an older schema here, which is why checks_of_game asks whether the totals
        // exist.
        SqliteConnection connection(database, SqliteConnection::Access::ReadOnly);
        connection.exec("PRAGMA busy_timeout = " + std::to_string(VAULT_BUSY_TIMEOUT_MS));
        return VaultDatabase(std::nullopt, std::move(connection));
    }
    migrate_locked(document_path, database, {});
    // Still missing when the document was unreadable and has just been set aside; a reader then
    // has no vault, where open_or_create would make an empty one.
    if (!path_exists(database))
        return std::nullopt;
    SqliteConnection connection(database, SqliteConnection::Access::ReadWriteCreate);
    configure(connection);
    detail::bring_schema_up_to_date(connection, upgrade_progress);
    finish_migration(connection, document_path);
    return VaultDatabase(std::move(lock), std::move(connection));
}

std::optional<VaultDatabase> VaultDatabase::open_for_backup(const fs::path& document_path) {
    const fs::path database = vault_database_path(document_path);
    // A document not yet migrated is not looked at here: without a database there is nothing to
    // back up. The lock is declared before the connection, so if a later step throws, the
    // connection closes first.
    FileLock lock(document_lock_path(database), LockMode::Exclusive, database);
    if (!path_exists(database))
        return std::nullopt;
    SqliteConnection connection(database, SqliteConnection::Access::ReadWriteCreate);
    configure(connection);
    detail::bring_schema_up_to_date(connection);
    VaultDatabase vault(std::nullopt, std::move(connection));
    // The vault takes over the lock, which is then held until the backup is done and also allows
    // the destructor to checkpoint.
    vault.backup_lock_.emplace(std::move(lock));
    return vault;
}

void VaultDatabase::require_writable() const {
    const fs::path& database = connection_.file();
    // A bare file name has an empty parent path, which access() would reject, so "." stands for
    // the current folder. The folder matters as well as the file, because SQLite creates its
    // journals there.
    fs::path folder = database.has_parent_path() ? database.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK) != 0)
        throw IoError("Could not save " + path_text(database) + ": the folder " + path_text(folder) +
                      " is read-only");
    if (::access(database.c_str(), W_OK) != 0)
        throw IoError("Could not save " + path_text(database) + ": the file is read-only");
}

VaultDatabase VaultDatabase::open_or_create(const fs::path& document_path) {
    const fs::path database = vault_database_path(document_path);
    // The folder must exist before the lock is taken; a bare file name has no folder to create.
    if (database.has_parent_path())
        fs::create_directories(database.parent_path());
    auto lock = lock_vault(database);
    migrate_locked(document_path, database, {});
    // Decided under the lock and after the migration, so a database that was just imported does
    // not count as new.
    const bool created = !path_exists(database);
    if (created)
        remove_orphan_journals(database);
    SqliteConnection connection(database, SqliteConnection::Access::ReadWriteCreate);
    // The file exists once the connection is open. Its bits are set before configure turns on WAL,
    // so that the journals are created with them.
    if (created)
        keep_private(database);
    configure(connection);
    detail::bring_schema_up_to_date(connection);
    finish_migration(connection, document_path);
    return VaultDatabase(std::move(lock), std::move(connection));
}

}  // namespace bv
