#include "common/json_document.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <istream>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/json_quick_reader.h"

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

namespace {

// Marks a binary value as the digits of a number kept as written.
constexpr std::uint64_t RAW_NUMBER_SUBTYPE = 0x6e756d;

std::string depth_message() {
    return "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
}

// The library's "[json.exception.parse_error.101] " tag says nothing to a reader.
std::string plain_reason(const char* what) {
    std::string text = what;
    if (text.rfind("[json.exception.", 0) == 0) {
        auto close = text.find("] ");
        if (close != std::string::npos)
            text.erase(0, close + 2);
    }
    return text;
}

bool is_integer_literal(const std::string& token) {
    return !token.empty() && token.find_first_of(".eE") == std::string::npos;
}

Json raw_number(const std::string& digits) {
    return Json::binary(std::vector<std::uint8_t>(digits.begin(), digits.end()), RAW_NUMBER_SUBTYPE);
}

// Builds the value from the parser's events with an explicit stack of the open
// containers, refusing to open one more than MAX_JSON_DEPTH.
class BoundedDomBuilder {
public:
    explicit BoundedDomBuilder(std::size_t max_depth = MAX_JSON_DEPTH) : max_depth_(max_depth) {}

    // The names the library's event interface asks for.
    // NOLINTBEGIN(readability-identifier-naming)
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;
    // NOLINTEND(readability-identifier-naming)

    bool null() { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return put(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) { return put(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t& token) {
        // The library reads a whole number beyond 64 bits as a double, losing digits.
        return put(is_integer_literal(token) ? raw_number(token) : Json(value)) != nullptr;
    }
    bool string(string_t& value) { return put(Json(std::move(value))) != nullptr; }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(string_t& key) {
        key_ = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        error_ = plain_reason(error.what());
        return false;
    }

    Json take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    Json* put(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        // A repeated key keeps its first place and takes the last value.
        Json& slot = container[key_];
        slot = std::move(value);
        return &slot;
    }

    bool open(Json container) {
        if (open_.size() >= max_depth_) {
            error_ = depth_message();
            return false;
        }
        open_.push_back(put(std::move(container)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    std::size_t max_depth_;
    Json root_;
    std::vector<Json*> open_;
    string_t key_;
    std::string error_;
};

// The events of a whole document: the root object's members are built one at a time,
// and the items of a streamed list one at a time, so only one of them is held at once.
class MemberStreamer {
public:
    // NOLINTBEGIN(readability-identifier-naming)
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;
    // NOLINTEND(readability-identifier-naming)

    MemberStreamer(const std::vector<std::string>& streamed, JsonDocumentEvents& events)
        : streamed_(streamed), events_(events) {}

    bool null() {
        return scalar([&](auto& b) { return b.null(); });
    }
    bool boolean(bool value) {
        return scalar([&](auto& b) { return b.boolean(value); });
    }
    bool number_integer(number_integer_t value) {
        return scalar([&](auto& b) { return b.number_integer(value); });
    }
    bool number_unsigned(number_unsigned_t value) {
        return scalar([&](auto& b) { return b.number_unsigned(value); });
    }
    bool number_float(number_float_t value, const string_t& token) {
        return scalar([&](auto& b) { return b.number_float(value, token); });
    }
    bool string(string_t& value) {
        return scalar([&](auto& b) { return b.string(value); });
    }
    bool binary(binary_t& value) {
        return scalar([&](auto& b) { return b.binary(value); });
    }
    bool key(string_t& key) {
        if (depth_ == 1) {
            key_ = key;
            return true;
        }
        return builder_->key(key);
    }
    bool start_object(std::size_t size) {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return open([&](auto& b) { return b.start_object(size); });
    }
    bool start_array(std::size_t size) {
        if (depth_ == 0) {
            error_ = "the document is not a JSON object";
            return false;
        }
        if (depth_ == 1 && is_streamed(key_)) {
            events_.list_opened(key_);
            list_open_ = true;
            ++depth_;
            return true;
        }
        return open([&](auto& b) { return b.start_array(size); });
    }
    bool end_object() {
        return close([&](auto& b) { return b.end_object(); });
    }
    bool end_array() {
        return close([&](auto& b) { return b.end_array(); });
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        error_ = plain_reason(error.what());
        return false;
    }

    const std::string& error() const { return error_; }

private:
    bool is_streamed(const std::string& key) const {
        return std::find(streamed_.begin(), streamed_.end(), key) != streamed_.end();
    }

    // The depth at which a value is whole: a root member, or an item of a streamed list.
    std::size_t value_depth() const { return list_open_ ? 2 : 1; }

    template <class Event>
    bool scalar(Event event) {
        if (depth_ == 0) {
            error_ = "the document is not a JSON object";
            return false;
        }
        if (depth_ > value_depth())
            return event(*builder_);
        BoundedDomBuilder single;
        event(single);
        deliver(single.take_root());
        return true;
    }

    template <class Event>
    bool open(Event event) {
        if (depth_ == value_depth())
            builder_.emplace(MAX_JSON_DEPTH - depth_);
        ++depth_;
        if (event(*builder_))
            return true;
        error_ = builder_->error();
        return false;
    }

    template <class Event>
    bool close(Event event) {
        --depth_;
        if (depth_ == 0)
            return true;
        if (list_open_ && depth_ == 1) {
            list_open_ = false;
            return true;
        }
        event(*builder_);
        if (depth_ == value_depth()) {
            deliver(builder_->take_root());
            builder_.reset();
        }
        return true;
    }

    void deliver(Json value) {
        if (list_open_)
            events_.list_item(key_, std::move(value));
        else
            events_.member(key_, std::move(value));
    }

    const std::vector<std::string>& streamed_;
    JsonDocumentEvents& events_;
    std::size_t depth_ = 0;
    bool list_open_ = false;
    string_t key_;
    std::optional<BoundedDomBuilder> builder_;
    std::string error_;
};

void append_scalar(std::string& out, const Json& value) {
    if (is_raw_json_number(value)) {
        const auto& digits = value.get_binary();
        out.append(digits.begin(), digits.end());
        return;
    }
    // Whole numbers and literals are most of a stored document: written here, they skip
    // the library's serializer, which is set up anew for every value.
    if (value.is_number_integer() || value.is_number_unsigned()) {
        char digits[24];
        auto written = value.is_number_unsigned()
                           ? std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>())
                           : std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>());
        out.append(digits, written.ptr);
        return;
    }
    if (value.is_boolean()) {
        out += value.get<bool>() ? "true" : "false";
        return;
    }
    if (value.is_null()) {
        out += "null";
        return;
    }
    // So are plain strings, which the library would write as they are.
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        const bool plain = std::all_of(
            text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
        if (plain) {
            out += '"';
            out += text;
            out += '"';
            return;
        }
    }
    // A scalar is written by the library without recursion.
    out += value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

void append_key(std::string& out, const std::string& key) {
    append_scalar(out, Json(key));
}

struct OpenContainer {
    const Json* value;
    Json::const_iterator next;
};

// indent < 0 gives the compact form; `base` is the depth the value itself sits at.
std::string dump_iteratively(const Json& root, int indent, std::size_t base = 0) {
    std::string out;
    std::vector<OpenContainer> open;
    auto line_break = [&] {
        if (indent >= 0) {
            out += '\n';
            out.append((base + open.size()) * static_cast<std::size_t>(indent), ' ');
        }
    };
    auto begin_value = [&](const Json& value) {
        bool container = value.is_array() || value.is_object();
        // An empty container counts as a level too, as the reader counts it.
        if (container && open.size() >= MAX_JSON_DEPTH)
            throw IoError("A JSON value with " + depth_message() + " cannot be written.");
        if (!container) {
            append_scalar(out, value);
        } else if (value.empty()) {
            out += value.is_array() ? "[]" : "{}";
        } else {
            out += value.is_array() ? '[' : '{';
            open.push_back({&value, value.cbegin()});
        }
    };
    begin_value(root);
    while (!open.empty()) {
        OpenContainer& top = open.back();
        if (top.next == top.value->cend()) {
            bool array = top.value->is_array();
            open.pop_back();
            line_break();
            out += array ? ']' : '}';
            continue;
        }
        if (top.next != top.value->cbegin())
            out += ',';
        auto item = top.next++;
        bool in_object = top.value->is_object();
        line_break();
        if (in_object) {
            append_key(out, item.key());
            out += indent >= 0 ? ": " : ":";
        }
        begin_value(*item);
    }
    return out;
}

}  // namespace

JsonParseResult parse_untrusted_json(std::string_view text) {
    if (auto usual = detail::read_usual_json(text))
        return {std::move(*usual), {}};
    return detail::read_json_generally(text);
}

JsonParseResult detail::read_json_generally(std::string_view text) {
    BoundedDomBuilder builder;
    try {
        if (Json::sax_parse(text.begin(), text.end(), &builder))
            return {builder.take_root(), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, plain_reason(error.what())};
    }
    return {std::nullopt, builder.error().empty() ? std::string("not valid JSON") : builder.error()};
}

std::optional<Json> parse_json_text(std::string_view text) {
    return parse_untrusted_json(text).value;
}

bool is_raw_json_number(const Json& value) {
    return value.is_binary() && value.get_binary().has_subtype() &&
           value.get_binary().subtype() == RAW_NUMBER_SUBTYPE;
}

std::string dump_json_document(const Json& value) {
    // Laid out as the widespread json.dumps(indent=2, ensure_ascii=True): bare commas at
    // line ends, ": " after keys, lowercase \u escapes with surrogate pairs, [] and {}.
    return dump_iteratively(value, 2);
}

std::string dump_json_document_at(const Json& value, std::size_t depth) {
    return dump_iteratively(value, 2, depth);
}

std::string dump_json_compact(const Json& value) {
    return dump_iteratively(value, -1);
}

std::string stream_json_document(std::istream& in, const std::vector<std::string>& streamed,
                                 JsonDocumentEvents& events) {
    MemberStreamer streamer(streamed, events);
    try {
        if (Json::sax_parse(in, &streamer))
            return {};
    } catch (const Error&) {
        throw;
    } catch (const std::exception& error) {
        return plain_reason(error.what());
    }
    return streamer.error().empty() ? std::string("not valid JSON") : streamer.error();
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
    std::string text = dump_json_document(value);
    std::error_code error;
    if (std::filesystem::exists(path, error) && !read_json_document(path)) {
        keep_corrupt_copy(path);
    }
    write_file_atomic(path, text);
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
    if (value.is_string())
        return !value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object())
        return !value.empty();
    // Only a number too large for 64 bits is kept raw: never zero.
    return is_raw_json_number(value);
}

const Json& json_member(const Json& object, const char* key) {
    static const Json null_value;
    if (!object.is_object())
        return null_value;
    auto it = object.find(key);
    return it == object.end() ? null_value : *it;
}

std::optional<long long> json_whole_number(const Json& value) {
    if (value.is_number_unsigned() && value.get<unsigned long long>() > INT64_MAX)
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        double real = value.get<double>();
        if (std::isfinite(real) && std::floor(real) == real && std::fabs(real) < 9.0e15)
            return static_cast<long long>(real);
    }
    return std::nullopt;
}

std::vector<int> json_int_list(const Json& object, const char* key) {
    std::vector<int> numbers;
    const Json& list = json_member(object, key);
    if (!list.is_array())
        return numbers;
    for (const auto& item : list) {
        auto number = json_whole_number(item);
        if (number && *number >= INT_MIN && *number <= INT_MAX)
            numbers.push_back(static_cast<int>(*number));
    }
    return numbers;
}

}  // namespace bv
