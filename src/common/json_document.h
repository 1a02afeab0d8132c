#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/errors.h"

namespace bv {

using Json = nlohmann::ordered_json;

// The most a stored document may hold; a larger one is never read, rewritten or set aside.
inline constexpr std::uintmax_t MAX_DOCUMENT_BYTES = std::uintmax_t{512} << 20;

// A document past MAX_DOCUMENT_BYTES: the operation is refused and the file left as it is.
class DocumentTooLargeError : public IoError {
public:
    using IoError::IoError;
};

// The stored form: indent 2, ", " never used (items end lines with a bare comma),
// ": " after keys, every non-ASCII character as a \u escape, reals in shortest
// round-trip form with at least one digit after the point. Ends without a newline.
std::string dump_json_document(const Json& value);

// Throws DocumentTooLargeError when the file is past MAX_DOCUMENT_BYTES.
void refuse_oversized_document(const std::filesystem::path& path);

// Parses UTF-8 JSON text; nullopt when it is not valid JSON.
std::optional<Json> parse_json_text(std::string_view text);

// Reads a stored document whole. nullopt when the file is missing, cannot be read
// or is not valid JSON: the caller then uses its defaults. Throws DocumentTooLargeError
// for a file past MAX_DOCUMENT_BYTES, so that no caller mistakes it for an empty one.
std::optional<Json> read_json_document(const std::filesystem::path& path);

// Replaces the document atomically. A file that exists but does not hold valid JSON
// is kept first as "<name>.corrupt-<YYYYmmdd-HHMMSS>" so no user data is destroyed.
// Throws IoError when the write fails (DocumentTooLargeError when the existing file is
// too large to check); the previous document then stays intact.
void write_json_document(const std::filesystem::path& path, const Json& value);

// Small typed readers that fall back to a default for a missing key or a value of
// the wrong kind, so a hand-edited document never fails an operation.
std::string json_string(const Json& object, const char* key, const std::string& fallback = {});
bool json_bool(const Json& object, const char* key, bool fallback = false);
// Truthiness as loosely typed documents mean it: true, a non-zero number, or a
// non-empty text, list or object.
bool json_truthy(const Json& value);

}  // namespace bv
