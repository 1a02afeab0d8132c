/*
 * Wraps SQLite's C handles in objects that release them when they go out of scope and turn
 * failures into IoError. A connection prepares statements; a statement is bound, stepped and read
 * column by column, and resets itself at the end of its rows or at the next bind. Statements hold
 * the connection's raw handle without owning it, so they are meant to be used while the connection
 * is open. A transaction object spans the calls that belong together and rolls back unless it was
 * committed.
 */
#include "vault/sqlite_connection.h"

#include <sqlite3.h>

#include <utility>

#include "common/errors.h"

namespace bv {

namespace {

std::string file_text(sqlite3* db) {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? name : "the vault database";
}

}  // namespace

void throw_sqlite_error(sqlite3* db, const std::string& what) {
    // Copied first, as a later call on the same connection may replace SQLite's message. A null
    // handle means that none could be allocated.
    std::string detail = db ? sqlite3_errmsg(db) : "out of memory";
    throw IoError("Could not " + what + " " + file_text(db) + ": " + detail);
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed, so the SQL need not end in a zero. Only the first statement of the
    // text is compiled. On failure SQLite leaves statement_ null, so nothing is left to release.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
        throw_sqlite_error(db, "read");
}

// The source is left with a null statement, which its destructor may finalize without effect.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)), stepped_(other.stepped_) {}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

// SQLite refuses binds on a statement that is in the middle of its rows, so it is reset first. A
// reset keeps earlier bindings: a parameter not bound again has its old value in the next run.
void SqliteStatement::restart_if_stepped() {
    if (stepped_) {
        sqlite3_reset(statement_);
        stepped_ = false;
    }
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    restart_if_stepped();
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // away before step().
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw_sqlite_error(db_, "write");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    restart_if_stepped();
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    restart_if_stepped();
    sqlite3_bind_double(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind_null(int index) {
    restart_if_stepped();
    sqlite3_bind_null(statement_, index);
    return *this;
}

bool SqliteStatement::step() {
    stepped_ = true;
    int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    // Reset at the end as well as on failure, so that a finished statement does not keep a read
    // open and the next step() starts from the first row.
    sqlite3_reset(statement_);
    stepped_ = false;
    if (code != SQLITE_DONE)
        throw_sqlite_error(db_, "use");
    return false;
}

void SqliteStatement::run() {
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const {
    return std::string(text_view(column));
}

std::string_view SqliteStatement::text_view(int column) const {
    // The text is asked for before its size, because the call may convert the value and the size
    // must be that of the converted form. The view lasts only until the statement is next stepped,
    // reset or destroyed. NULL gives an empty view; is_null() tells the two apart.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!data)
        return {};
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

bool SqliteStatement::is_null(int column) const {
    // Ask this before reading the column as another type, since SQLite leaves the type undefined
    // after a conversion.
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, Access access) : file_(file) {
    // SQLITE_OPEN_NOMUTEX turns off the connection's own locking, so two threads must not use one
    // connection at the same time.
    int flags =
        SQLITE_OPEN_NOMUTEX |
        (access == Access::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string detail = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open usually still yields a handle, and the destructor does not run when the
        // constructor throws, so it is closed here, after its message has been copied.
        sqlite3_close_v2(db_);
        throw IoError("Could not open " + file.string() + ": " + detail);
    }
    sqlite3_extended_result_codes(db_, 1);
}

// The sqlite3 handle itself stays the same, so statements prepared earlier go on working. A
// SqliteTransaction refers to the connection object, however, so do not move one while a
// transaction is open.
SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : file_(std::move(other.file_)), db_(std::exchange(other.db_, nullptr)) {}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(db_);
}

void SqliteConnection::exec(std::string_view sql) {
    // sqlite3_exec needs zero-terminated text, which a view does not promise. Unlike prepare(), it
    // runs all statements in the text.
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string detail = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw IoError("Could not use " + file_.string() + ": " + detail);
    }
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) const {
    return SqliteStatement(db_, sql);
}

std::int64_t SqliteConnection::query_integer(std::string_view sql) const {
    auto statement = prepare(sql);
    // No row gives 0, and so does a NULL value.
    return statement.step() ? statement.integer(0) : 0;
}

std::string SqliteConnection::query_text(std::string_view sql) const {
    auto statement = prepare(sql);
    return statement.step() ? statement.text(0) : std::string();
}

std::int64_t SqliteConnection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_);
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection, Kind kind) : connection_(connection) {
    // If BEGIN fails the constructor throws and the destructor never runs, so there is no rollback
    // of a transaction that was not begun. BEGIN IMMEDIATE takes the write lock now, so a
    // competing writer shows up here and not half-way through.
    connection_.exec(kind == Kind::write ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    // Calls SQLite directly because exec() throws, which a destructor must not do.
    if (open_)
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    connection_.exec("COMMIT");
    // Cleared only after COMMIT has succeeded; if it throws, the destructor still rolls back.
    open_ = false;
}

}  // namespace bv
