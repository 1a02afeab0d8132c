#pragma once

#include <string>
#include <string_view>

#include "vault/vault_records.h"

namespace bv {

// The vault stores each record as compact JSON text. Reading it through a JSON tree and
// writing it from one costs more than the rest of a snapshot or a tracking together, so
// the usual records go straight between text and struct; anything unusual takes the
// general path. Both give what the general path gives.

// dump_json_compact(to_json(record)), written directly.
std::string record_text(const SavedLine& line);
std::string record_text(const TrackedResult& result);

// saved_line_from_json (and tracked_result_from_json) of the parsed text. Text that is
// not JSON throws IoError, as a stored record that cannot be read does.
SavedLine saved_line_from_text(std::string_view text);
TrackedResult tracked_result_from_text(std::string_view text);

}  // namespace bv
