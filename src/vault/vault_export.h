#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace bv {

class SqliteConnection;

// Writes the vault held by the database as its JSON document, in the stored layout of
// dump_json_document, handing the text to `sink` piece by piece: memory stays flat
// whatever the vault's size. The caller holds a read transaction.
void write_vault_document(SqliteConnection& connection, const std::function<void(std::string_view)>& sink);

// Saves the vault of the document path as its JSON document at `destination`
// (atomically), migrating a document that has no database yet first; the empty document
// when there is no vault at all.
void export_vault_document(const std::filesystem::path& document_path,
                           const std::filesystem::path& destination);

}  // namespace bv
