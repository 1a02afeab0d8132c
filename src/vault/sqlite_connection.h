#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace bv {

// One prepared statement; reset for its next use when stepped to its end or rebound.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Binds are 1-based, as in SQL; the first bind after a step starts the statement anew.
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind_null(int index);
    // True while a row is there to read; false at the end.
    bool step();
    // Steps a statement that gives no rows.
    void run();

    std::string text(int column) const;
    std::string_view text_view(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    bool is_null(int column) const;

private:
    void restart_if_stepped();

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    bool stepped_ = false;
};

// A connection to one database file. Failures are IoError naming the file.
class SqliteConnection {
public:
    enum class Access { read_only, read_write_create };
    SqliteConnection(const std::filesystem::path& file, Access access);
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&&) = delete;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    void exec(std::string_view sql);
    SqliteStatement prepare(std::string_view sql) const;
    // The one value of a query that gives one row with one integer column.
    std::int64_t query_integer(std::string_view sql) const;
    std::string query_text(std::string_view sql) const;
    std::int64_t last_insert_rowid() const;
    const std::filesystem::path& file() const { return file_; }
    sqlite3* handle() const { return db_; }

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE (a writer's) or a plain BEGIN (a reader's) until commit(); rolled back
// when left without one, so a failure half-way leaves the database as it was.
class SqliteTransaction {
public:
    enum class Kind { read, write };
    SqliteTransaction(SqliteConnection& connection, Kind kind);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();
    void commit();

private:
    SqliteConnection& connection_;
    bool open_ = true;
};

// The failure of a call on the connection as IoError: what was done, the file and the
// library's own description.
[[noreturn]] void throw_sqlite_error(sqlite3* db, const std::string& what);

}  // namespace bv
