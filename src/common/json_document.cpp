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

// Reads a document through its own buffer and copies out the text of one value at a
// time, so that each root member and each streamed list item is parsed by itself with
// the quick reader, never through a tree of the whole document.
class ValueSpanReader {
public:
    explicit ValueSpanReader(std::streambuf& in) : in_(in) {}

    // The next byte, or -1 at the end.
    int peek() {
        if (pos_ == end_ && !fill())
            return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    void advance() {
        if (pos_ < end_)
            ++pos_;
    }

    int next_significant() {
        for (int c = peek(); c != -1; c = peek()) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return c;
            advance();
        }
        return -1;
    }

    // The text of the value that starts here; an empty error on success. Containers
    // may open at most `max_depth` levels, as the reader of the value counts them.
    std::string take_value(std::string& text, std::size_t max_depth) {
        text.clear();
        capture_ = &text;
        mark_ = pos_;
        std::string error = skip_value(max_depth);
        text.append(buffer_.data() + mark_, pos_ - mark_);
        capture_ = nullptr;
        return error;
    }

private:
    bool fill() {
        if (capture_)
            capture_->append(buffer_.data() + mark_, pos_ - mark_);
        mark_ = 0;
        pos_ = 0;
        end_ =
            static_cast<std::size_t>(in_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size())));
        return end_ > 0;
    }

    // Past the closing quote; the text inside is for the value's reader to judge.
    std::string skip_string() {
        advance();
        for (int c = peek(); c != -1; c = peek()) {
            advance();
            if (c == '"')
                return {};
            if (c == '\\') {
                if (peek() == -1)
                    break;
                advance();
            }
        }
        return "the text ends inside a string";
    }

    std::string skip_value(std::size_t max_depth) {
        int c = peek();
        if (c == '"')
            return skip_string();
        if (c != '[' && c != '{') {
            // A scalar runs to the next delimiter; its reader refuses a malformed one.
            while (c != -1 && c != ',' && c != ']' && c != '}' && c != ' ' && c != '\t' && c != '\n' &&
                   c != '\r') {
                advance();
                c = peek();
            }
            return {};
        }
        std::size_t depth = 0;
        while (c != -1) {
            if (c == '"') {
                if (auto error = skip_string(); !error.empty())
                    return error;
            } else {
                advance();
                if (c == '[' || c == '{') {
                    if (++depth > max_depth)
                        return depth_message();
                } else if ((c == ']' || c == '}') && --depth == 0) {
                    return {};
                }
            }
            c = peek();
        }
        return "the text ends inside a list or an object";
    }

    std::streambuf& in_;
    std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 16);
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string* capture_ = nullptr;
    std::size_t mark_ = 0;
};

// The root object's members handed over one at a time, and the items of a streamed list
// one at a time, so only one of them is held at once.
class MemberStreamer {
public:
    MemberStreamer(std::streambuf& in, const std::vector<std::string>& streamed, JsonDocumentEvents& events)
        : reader_(in), streamed_(streamed), events_(events) {}

    std::string run() {
        skip_byte_order_mark();
        if (reader_.next_significant() != '{')
            return "the document is not a JSON object";
        reader_.advance();
        if (reader_.next_significant() == '}') {
            reader_.advance();
            return end_of_document();
        }
        while (true) {
            std::string key;
            if (auto error = read_key(key); !error.empty())
                return error;
            if (reader_.next_significant() != ':')
                return "a member's name is not followed by ':'";
            reader_.advance();
            const bool list = reader_.next_significant() == '[';
            std::string error = list && is_streamed(key) ? read_list(key) : read_member(key);
            if (!error.empty())
                return error;
            const int c = reader_.next_significant();
            reader_.advance();
            if (c == '}')
                return end_of_document();
            if (c != ',')
                return "the members of the document are not separated by ','";
        }
    }

private:
    void skip_byte_order_mark() {
        // The general reader skips one too.
        static constexpr unsigned char MARK[] = {0xef, 0xbb, 0xbf};
        if (reader_.peek() != MARK[0])
            return;
        for (unsigned char byte : MARK) {
            if (reader_.peek() != byte)
                return;
            reader_.advance();
        }
    }

    std::string end_of_document() {
        return reader_.next_significant() == -1 ? std::string() : "text follows the document's end";
    }

    bool is_streamed(const std::string& key) const {
        return std::find(streamed_.begin(), streamed_.end(), key) != streamed_.end();
    }

    std::string read_key(std::string& key) {
        if (reader_.next_significant() != '"')
            return "a member of the document has no name in quotes";
        if (auto error = reader_.take_value(text_, 0); !error.empty())
            return error;
        auto parsed = parse_untrusted_json(text_);
        if (!parsed.value || !parsed.value->is_string())
            return parsed.error.empty() ? std::string("a member's name is not valid") : parsed.error;
        key = std::move(parsed.value->get_ref<std::string&>());
        return {};
    }

    std::string read_member(const std::string& key) {
        if (auto error = reader_.take_value(text_, MAX_JSON_DEPTH - 1); !error.empty())
            return error;
        auto parsed = parse_untrusted_json(text_);
        if (!parsed.value)
            return parsed.error;
        events_.member(key, std::move(*parsed.value));
        return {};
    }

    std::string read_list(const std::string& key) {
        reader_.advance();
        events_.list_opened(key);
        if (reader_.next_significant() == ']') {
            reader_.advance();
            return {};
        }
        while (true) {
            reader_.next_significant();
            if (auto error = reader_.take_value(text_, MAX_JSON_DEPTH - 2); !error.empty())
                return error;
            if (!events_.list_item_text(key, text_)) {
                auto parsed = parse_untrusted_json(text_);
                if (!parsed.value)
                    return parsed.error;
                events_.list_item(key, std::move(*parsed.value));
            }
            const int c = reader_.next_significant();
            reader_.advance();
            if (c == ']')
                return {};
            if (c != ',')
                return "the items of a list are not separated by ','";
        }
    }

    ValueSpanReader reader_;
    const std::vector<std::string>& streamed_;
    JsonDocumentEvents& events_;
    std::string text_;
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
    if (in.rdbuf() == nullptr)
        return "not valid JSON";
    return MemberStreamer(*in.rdbuf(), streamed, events).run();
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
