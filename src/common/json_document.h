#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/errors.h"

namespace bv {

using Json = nlohmann::ordered_json;

// The most a stored document may hold; a larger one is never read, rewritten or set aside.
inline constexpr std::uintmax_t MAX_DOCUMENT_BYTES = std::uintmax_t{512} << 20;

// Deepest nesting of arrays and objects read or written. Real documents stay below ten
// levels; the limit keeps the library's recursive copies, comparisons and destructors
// of hostile input far from the end of any thread's stack.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

struct JsonParseResult {
    std::optional<Json> value;
    // Why the text is not valid JSON, as a plain sentence; empty on success.
    std::string error;
};

// The one reader of JSON text from outside the program: pages, service answers, feeds,
// manifests and every workspace document. Never throws. Nesting beyond MAX_JSON_DEPTH
// and numbers beyond the range of a double are "not valid JSON". A whole number too
// large for 64 bits keeps its original text (see is_raw_json_number), so an unknown
// value survives a rewrite digit for digit.
JsonParseResult parse_untrusted_json(std::string_view text);

// The same without the reason; nullopt when the text is not valid JSON.
std::optional<Json> parse_json_text(std::string_view text);

// A whole number kept as written because no JSON number type holds it exactly. It is
// no number to the typed readers (is_number() is false), so they use their defaults;
// the writers put its digits back unchanged.
bool is_raw_json_number(const Json& value);

// The stored form: indent 2, ", " never used (items end lines with a bare comma),
// ": " after keys, every non-ASCII character as a \u escape, reals in shortest
// round-trip form with at least one digit after the point. Ends without a newline.
// Walks the value without recursion; a value nested deeper than MAX_JSON_DEPTH is
// refused with IoError, so everything written can be read back.
std::string dump_json_document(const Json& value);

// The stored form of a value that sits `depth` levels deep in a document: its inner lines
// indented as they would be there, the first line not. Lets a writer stream a document
// item by item in the layout dump_json_document gives it whole.
std::string dump_json_document_at(const Json& value, std::size_t depth);

// The one-line form without blanks ({"a":[1,2]}), ASCII-escaped like the stored form:
// the text form of a value inside a message or a cell.
std::string dump_json_compact(const Json& value);

// What stream_json_document hands over, in document order.
class JsonDocumentEvents {
public:
    virtual ~JsonDocumentEvents() = default;
    // A root member named among the streamed keys holds a list: its items follow.
    virtual void list_opened(const std::string& key) = 0;
    virtual void list_item(const std::string& key, Json item) = 0;
    // An item's text before it is read: true when the events took it as it is, for items
    // they read faster than a tree; the item is then not handed over again. The streamer
    // has checked only where the item ends, so the events take only text they fully read.
    virtual bool list_item_text(const std::string& /*key*/, std::string_view /*text*/) { return false; }
    // Any other root member, whole (a streamed key whose value is no list too).
    virtual void member(const std::string& key, Json value) = 0;
};

// Reads a document whose root is an object without ever holding it whole: each member
// of the root is built and handed over by itself, and the lists under the streamed keys
// item by item. The limits of parse_untrusted_json apply. Gives why the text is no
// valid JSON object (events may have been handed over before), empty on success. An
// exception thrown by the events passes through.
std::string stream_json_document(std::istream& in, const std::vector<std::string>& streamed,
                                 JsonDocumentEvents& events);

// Throws DocumentTooLargeError when the file is past MAX_DOCUMENT_BYTES.
void refuse_oversized_document(const std::filesystem::path& path);

// Reads a stored document whole. nullopt when the file is missing, cannot be read
// or is not valid JSON: the caller then uses its defaults. Throws DocumentTooLargeError
// for a file past MAX_DOCUMENT_BYTES, so that no caller mistakes it for an empty one.
std::optional<Json> read_json_document(const std::filesystem::path& path);

// Replaces the document atomically. A file that exists but does not hold valid JSON
// is kept first as "<name>.corrupt-<YYYYmmdd-HHMMSS>" so no user data is destroyed.
// Throws IoError when the write fails (DocumentTooLargeError when the existing file is
// too large to check); the previous document then stays intact.
void write_json_document(const std::filesystem::path& path, const Json& value);

namespace detail {
// parse_untrusted_json without its quick path for the usual text.
JsonParseResult read_json_generally(std::string_view text);
}  // namespace detail

// Small typed readers that fall back to a default for a missing key or a value of
// the wrong kind, so a hand-edited document never fails an operation.
std::string json_string(const Json& object, const char* key, const std::string& fallback = {});
bool json_bool(const Json& object, const char* key, bool fallback = false);
// Truthiness as loosely typed documents mean it: true, a non-zero number, or a
// non-empty text, list or object. null, false, 0, 0.0, "", [] and {} are false.
bool json_truthy(const Json& value);
// The value under the key; null when the object is no object or has no such key.
const Json& json_member(const Json& object, const char* key);
// An integer, or a real without a fraction (3.0) under 9e15 in size, as stored by hand
// or by other programs; nullopt for anything else.
std::optional<long long> json_whole_number(const Json& value);
// The whole numbers (json_whole_number) that fit an int of the list under the key, in
// order, anything else skipped; empty when the key is missing or holds no list. The
// one reading of a stored number list, so every layer shows what the stores count.
std::vector<int> json_int_list(const Json& object, const char* key);

}  // namespace bv
