/*
 * Writes the vault database out as a document file under a temporary name for a backup to archive,
 * and deletes that file when the object goes away or writing to it fails.
 */
#include "maintenance/backup_vault_export.h"

#include <unistd.h>

#include <fstream>
#include <string_view>
#include <system_error>

#include "common/errors.h"
#include "common/path_text.h"
#include "common/random.h"
#include "common/text.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

// The name is hidden and ends in twelve random hex digits, as in .line_vault.json.tmp- and the
// digits; the destination's folder and name serve when the document's folder is not writable.
fs::path exported_vault_path(const fs::path& document, const fs::path& destination) {
    const fs::path& beside = ::access(document.parent_path().c_str(), W_OK) == 0 ? document : destination;
    return beside.parent_path() /
           ("." + beside.filename().string() + ".tmp-" + hex_encode(secure_random_bytes(6)));
}

}  // namespace

ExportedVault::ExportedVault(const fs::path& document, const fs::path& destination)
    : path_(exported_vault_path(document, destination)) {
    std::ofstream out(path_, std::ios::binary);
    auto vault = VaultDatabase::open_for_backup(document);
    if (out && vault) {
        SqliteTransaction reading(vault->connection(), SqliteTransaction::Kind::Read);
        write_vault_document(vault->connection(), [&](std::string_view text) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        });
    }
    // Closing flushes the buffered text, so a failure of the last write also shows in the check
    // below.
    out.close();
    if (!out) {
        // The destructor does not run when the constructor throws.
        remove();
        throw IoError("Could not write " + path_text(path_));
    }
}

ExportedVault::~ExportedVault() {
    remove();
}

void ExportedVault::remove() {
    std::error_code ignored;
    fs::remove(path_, ignored);
}

}  // namespace bv
