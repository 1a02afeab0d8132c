/*
 * Streams the vault out of its database as one JSON object and saves it to a file.
 * export_vault_document holds a read transaction and gives write_vault_document a sink that feeds
 * the atomic writer. The keys come in their stored position; a list kept in a table of its own
 * goes through write_list, one record at a time in seq order. The writer is committed last, once
 * the closing brace is written.
 */
#include "vault/vault_export.h"

#include <string>

#include "common/atomic_file.h"
#include "common/json_document.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_database.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MEMBER_DEPTH = 1;
constexpr std::size_t ITEM_DEPTH = 2;

std::string indent(std::size_t depth) {
    return std::string(depth * 2, ' ');
}

// The checks are read whole again, their draws' dividends put back.
void write_list(SqliteConnection& connection, const std::string& table,
                const std::function<void(std::string_view)>& sink) {
    // The table name is pasted into the SQL, so it must be one of the two fixed names its caller
    // tests for.
    const bool checks = table == "tracked_results";
    auto rows = connection.prepare(
        "SELECT " + (checks ? detail::DrawDividends::columns(connection, table) : table + ".record") +
        " FROM " + table + " ORDER BY seq");
    detail::DrawDividends dividends(connection);
    bool first = true;
    while (rows.step()) {
        std::string item = first ? "[" : ",";
        item += "\n" + indent(ITEM_DEPTH);
        const Json record = checks ? detail::record_from_text(dividends.record_of(rows, 0))
                                   : detail::record_from_text(rows.text_view(0));
        item += dump_json_document_at(record, ITEM_DEPTH);
        sink(item);
        first = false;
    }
    // The first row opens the bracket, so an empty table has none to close and gets a whole "[]".
    sink(first ? "[]" : "\n" + indent(MEMBER_DEPTH) + "]");
}

}  // namespace

void write_vault_document(SqliteConnection& connection, const std::function<void(std::string_view)>& sink) {
    auto keys = connection.prepare("SELECT key, value FROM document_keys ORDER BY position");
    bool first = true;
    while (keys.step()) {
        const std::string key = keys.text(0);
        sink((first ? "{\n" : ",\n") + indent(MEMBER_DEPTH) + dump_json_compact(Json(key)) + ": ");
        first = false;
        // A NULL value means the key's content is not in this row: the two known names are read
        // from their tables, and another key becomes an empty list.
        if (keys.is_null(1) && (key == "saved_lines" || key == "tracked_results"))
            write_list(connection, key, sink);
        else if (keys.is_null(1))
            sink("[]");
        else
            sink(dump_json_document_at(detail::record_from_text(keys.text_view(1)), MEMBER_DEPTH));
    }
    sink(first ? "{}" : "\n}");
}

void export_vault_document(const fs::path& document_path, const fs::path& destination) {
    auto vault = VaultDatabase::open_existing(document_path);
    AtomicFileWriter out(destination);
    if (vault) {
        // The key query and the list queries share this transaction, so they all see the same
        // state of the vault.
        SqliteTransaction reading(vault->connection(), SqliteTransaction::Kind::Read);
        write_vault_document(vault->connection(), [&](std::string_view text) { out.write(text); });
    } else {
        out.write(
            dump_json_document(Json{{"saved_lines", Json::array()}, {"tracked_results", Json::array()}}));
    }
    out.commit();
}

}  // namespace bv
