#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/file_lock.h"
#include "common/json_document.h"
#include "vault/draw_dividends.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_records.h"

namespace bv {

inline constexpr const char* VAULT_DATABASE_NAME = "line_vault.sqlite3";
// The schema this version reads and writes, kept in PRAGMA user_version.
inline constexpr int VAULT_SCHEMA_VERSION = 3;
// How long a connection waits for another process's transaction before it gives up.
inline constexpr int VAULT_BUSY_TIMEOUT_MS = 10000;

// The database of the vault whose document path is given: the same name with the
// extension ".sqlite3" in the same folder (line_vault.json gives line_vault.sqlite3).
std::filesystem::path vault_database_path(const std::filesystem::path& document_path);
// Where a migrated document is kept: "<name>.migrated", numbered when that is taken.
std::filesystem::path migrated_document_path(const std::filesystem::path& document_path);

// How far a migration has read: bytes of the document read and its whole size.
using MigrationProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct MigrationSummary {
    bool migrated = false;      // a document was imported into a new database
    bool kept_corrupt = false;  // the document could not be read and was set aside
    std::int64_t saved_lines = 0;
    std::int64_t tracked_results = 0;
    std::filesystem::path kept_as;  // where the document now is
};

// The vault database for one operation: the vault's inter-process lock from opening to
// closing, WAL journal, foreign keys, the busy time-out and a checked schema. Opening
// finds a document that has no database yet and migrates it first.
class VaultDatabase {
public:
    // A reader's vault: nullopt when there is none yet (nor a document to migrate). An
    // older schema's upgrade tells how many of its checks are done.
    static std::optional<VaultDatabase> open_existing(const std::filesystem::path& document_path,
                                                      const MigrationProgress& upgrade_progress = {});
    // A writer's vault, created empty when there is none.
    static VaultDatabase open_or_create(const std::filesystem::path& document_path);
    // The vault for a backup, whose caller holds the workspace already (shared, or for a
    // restore's safety backup exclusively): only the database's own lock is taken.
    static std::optional<VaultDatabase> open_for_backup(const std::filesystem::path& document_path);

    // Refuses a change, saying so, when the vault's folder or file may not be written.
    void require_writable() const;

    VaultDatabase(VaultDatabase&&) = default;
    VaultDatabase& operator=(VaultDatabase&&) = delete;
    ~VaultDatabase();

    SqliteConnection& connection() { return connection_; }

private:
    VaultDatabase(std::optional<DocumentLock> lock, SqliteConnection connection);

    std::optional<DocumentLock> lock_;  // none in a folder no one may write
    std::optional<FileLock> backup_lock_;
    SqliteConnection connection_;
};

// Imports the document into a new database when the database does not exist yet: in one
// transaction into a temporary file, the counts checked, the file moved into place, and
// only then the document renamed to migrated_document_path. A kill at any moment leaves
// the document where it was and no database, or the whole database. A document that is
// not a readable vault is set aside as "<name>.corrupt-<stamp>" and the vault starts
// empty. Nothing is done when the database exists or the document does not.
MigrationSummary migrate_vault_document(const std::filesystem::path& document_path,
                                        const MigrationProgress& progress = {});

// Removes the vault's database with its journals, for a restored document to take its
// place. The caller holds the database's lock (document_lock_path of the database).
void remove_vault_database(const std::filesystem::path& document_path);

namespace detail {
// The indexed columns of stored records, as the snapshot and tracking read them.
double draw_number_order(const Json& draw_number);
int main_hits_of(const Json& tracked_result);

// The number of checks of the game in the vault.
int checks_of_game(const SqliteConnection& connection, std::string_view game_name);

// A stored record given back: its compact JSON text read again.
Json record_from_text(std::string_view text);

// The order of checks, newest first and best first, as SQL over tracked_results "t".
inline constexpr const char* NEWEST_CHECK_FIRST = "t.checked_at DESC, t.draw_order DESC, t.seq";
inline constexpr const char* BEST_CHECK_FIRST =
    "t.main_hits DESC, t.bonus_hit DESC, t.checked_at DESC, t.draw_order DESC, t.seq";

// Adds records at the end of their lists, with their indexed columns (a line with its
// empty summary); the statements are prepared once for a whole batch.
class RecordInserter {
public:
    explicit RecordInserter(SqliteConnection& connection);
    // Each gives the new record's place in its list. A check's line summary is the
    // caller's to bring up to date.
    std::int64_t saved_line(const Json& line);
    std::int64_t saved_line(const SavedLine& line);
    std::int64_t tracked_result(const Json& result);
    // Gives the places of the new checks, in their order.
    std::vector<std::int64_t> tracked_results(const std::vector<TrackedResult>& results);

private:
    struct CheckColumns {
        std::string draw_key;
        std::string checked_at;
        double draw_order = 0;
        int main_hits = 0;
        bool bonus_hit = false;
    };
    static constexpr std::size_t CHECKS_PER_STATEMENT = 100;
    static constexpr int CHECK_COLUMNS = 9;

    std::int64_t add_line(const std::string& created_at, const std::string& record);
    SqliteStatement& checks_statement(std::size_t count);
    // The check as stored, its draw noted with the check's dividends when it has none yet.
    // The checks of one tracking, or of a document, come draw after draw.
    StoredCheck stored(const std::string& game, const std::string& draw_key, std::string record);
    std::int64_t add_check(const std::optional<std::string>& saved_line_id,
                           const std::optional<std::string>& game, const CheckColumns& columns,
                           std::string record);

    SqliteConnection& connection_;
    SqliteStatement line_;
    SqliteStatement summary_;
    SqliteStatement check_;
    SqliteStatement draw_;
    SqliteStatement draw_dividends_;
    std::optional<SqliteStatement> full_batch_;
    std::optional<SqliteStatement> last_batch_;
    std::size_t last_batch_rows_ = 0;
    std::optional<std::pair<std::string, std::string>> last_draw_;
    std::optional<std::string> last_draw_dividends_;
};
}  // namespace detail

}  // namespace bv
