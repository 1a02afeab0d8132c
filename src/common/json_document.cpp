#include "common/json_document.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/errors.h"

namespace bv {

void refuse_oversized_document(const std::filesystem::path& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error || size <= MAX_DOCUMENT_BYTES)
        return;
    throw DocumentTooLargeError(path.string() + " holds " + std::to_string(size >> 20) +
                                " MiB, more than the " + std::to_string(MAX_DOCUMENT_BYTES >> 20) +
                                " MiB Ballvane reads; it was left unchanged.");
}

std::string dump_json_document(const Json& value) {
    // nlohmann's indented, ASCII-escaped form is the same layout as the widespread
    // json.dumps(indent=2, ensure_ascii=True): bare commas at line ends, ": " after
    // keys, lowercase \u escapes with surrogate pairs, [] and {} for empty containers.
    return value.dump(2, ' ', true, Json::error_handler_t::replace);
}

std::optional<Json> parse_json_text(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> read_json_document(const std::filesystem::path& path) {
    refuse_oversized_document(path);
    std::string text;
    try {
        text = read_file_bytes(path, static_cast<std::size_t>(MAX_DOCUMENT_BYTES));
    } catch (const IoError&) {
        return std::nullopt;
    }
    return parse_json_text(text);
}

void write_json_document(const std::filesystem::path& path, const Json& value) {
    std::error_code error;
    if (std::filesystem::exists(path, error) && !read_json_document(path)) {
        keep_corrupt_copy(path);
    }
    write_file_atomic(path, dump_json_document(value));
}

std::string json_string(const Json& object, const char* key, const std::string& fallback) {
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    return it->get<std::string>();
}

bool json_bool(const Json& object, const char* key, bool fallback) {
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return fallback;
    return it->get<bool>();
}

bool json_truthy(const Json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string() || value.is_array() || value.is_object())
        return !value.empty();
    return false;
}

}  // namespace bv
