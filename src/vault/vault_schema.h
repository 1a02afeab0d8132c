#pragma once

#include "vault/sqlite_connection.h"
#include "vault/vault_database.h"

namespace bv::detail {

// The schema of a new vault, made in one transaction.
void create_vault_schema(SqliteConnection& connection);

// A vault made by importing a document: the tables first, then, once the rows are in,
// the indexes and the trigger that takes a deleted line's checks with it.
void create_import_tables(SqliteConnection& connection);
void finish_import_schema(SqliteConnection& connection);

// Brings a vault this version can read up to its schema: a new file gets it, a vault of
// schema 1 or 2 is upgraded in one transaction (telling how many of its checks are done),
// one without the per-game totals gets them. A vault that may not be written is read as
// it is.
void bring_schema_up_to_date(SqliteConnection& connection, const MigrationProgress& progress = {});

bool has_game_totals(const SqliteConnection& connection);

// Copies into every line summary what orders its newest and best checks, from the checks.
void fill_summary_keys(SqliteConnection& connection);

}  // namespace bv::detail
