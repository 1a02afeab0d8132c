#pragma once

#include <optional>
#include <string_view>

#include "common/json_document.h"

namespace bv::detail {

// The usual case of parse_untrusted_json, read several times faster than the general
// reader: text of ASCII strings, numbers that fit 64 bits, no repeated key, nesting
// within MAX_JSON_DEPTH, as every stored document and record is. nullopt for anything
// else, valid or not, which the general reader then reads; what it gives is the value
// the general reader would give.
std::optional<Json> read_usual_json(std::string_view text);

}  // namespace bv::detail
