#pragma once

#include <filesystem>

#include "common/json_document.h"
#include "support/temp_dir.h"
#include "vault/vault_export.h"

namespace bv::test {

// The whole vault as its exported document, read back as an earlier version reads it:
// every record as stored, unknown keys and odd entries included.
inline Json exported_vault(const std::filesystem::path& vault) {
    TempDir out;
    export_vault_document(vault, out / "line_vault.json");
    return read_json_document(out / "line_vault.json").value_or(Json());
}

}  // namespace bv::test
