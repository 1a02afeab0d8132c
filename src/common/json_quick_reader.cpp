#include "common/json_quick_reader.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"

namespace bv::detail {

namespace {

// Any surprise ends the quick reading; the general reader then has the last word.
struct NotUsual {};

class QuickReader {
public:
    explicit QuickReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    Json document() {
        Json value = read_value(0);
        skip_blanks();
        if (at_ != end_)
            throw NotUsual{};
        return value;
    }

private:
    void skip_blanks() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    char next() {
        skip_blanks();
        if (at_ == end_)
            throw NotUsual{};
        return *at_;
    }

    void expect(char c) {
        if (next() != c)
            throw NotUsual{};
        ++at_;
    }

    Json read_value(std::size_t depth) {
        switch (next()) {
            case '{':
                return read_object(depth + 1);
            case '[':
                return read_array(depth + 1);
            case '"':
                return Json(read_string());
            case 't':
                return literal("true", Json(true));
            case 'f':
                return literal("false", Json(false));
            case 'n':
                return literal("null", Json(nullptr));
            default:
                return read_number();
        }
    }

    Json literal(std::string_view word, Json value) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            throw NotUsual{};
        at_ += word.size();
        return value;
    }

    Json read_object(std::size_t depth) {
        if (depth > MAX_JSON_DEPTH)
            throw NotUsual{};
        ++at_;
        Json object = Json::object();
        // The map's own insertion looks for the key first; a repeated key is no usual text.
        auto& members =
            static_cast<std::vector<std::pair<const std::string, Json>>&>(object.get_ref<Json::object_t&>());
        if (next() == '}') {
            ++at_;
            return object;
        }
        while (true) {
            if (next() != '"')
                throw NotUsual{};
            std::string key = read_string();
            for (const auto& member : members) {
                if (member.first == key)
                    throw NotUsual{};
            }
            expect(':');
            members.emplace_back(std::move(key), read_value(depth));
            char c = next();
            ++at_;
            if (c == '}')
                return object;
            if (c != ',')
                throw NotUsual{};
        }
    }

    Json read_array(std::size_t depth) {
        if (depth > MAX_JSON_DEPTH)
            throw NotUsual{};
        ++at_;
        Json array = Json::array();
        auto& items = array.get_ref<Json::array_t&>();
        if (next() == ']') {
            ++at_;
            return array;
        }
        while (true) {
            items.push_back(read_value(depth));
            char c = next();
            ++at_;
            if (c == ']')
                return array;
            if (c != ',')
                throw NotUsual{};
        }
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw NotUsual{};
    }

    unsigned read_hex4() {
        if (end_ - at_ < 4)
            throw NotUsual{};
        unsigned code = 0;
        for (int i = 0; i < 4; ++i)
            code = code * 16 + static_cast<unsigned>(hex_digit(*at_++));
        return code;
    }

    // A \u escape, with the second half of a surrogate pair when it starts one.
    unsigned read_escaped_code() {
        unsigned code = read_hex4();
        if (code >= 0xDC00 && code <= 0xDFFF)
            throw NotUsual{};
        if (code < 0xD800 || code > 0xDBFF)
            return code;
        if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u')
            throw NotUsual{};
        at_ += 2;
        unsigned low = read_hex4();
        if (low < 0xDC00 || low > 0xDFFF)
            throw NotUsual{};
        return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }

    std::string read_string() {
        ++at_;
        std::string out;
        while (true) {
            const char* start = at_;
            while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20 &&
                   static_cast<unsigned char>(*at_) < 0x80)
                ++at_;
            out.append(start, at_);
            if (at_ == end_ || static_cast<unsigned char>(*at_) < 0x20 ||
                static_cast<unsigned char>(*at_) >= 0x80)
                throw NotUsual{};
            if (*at_++ == '"')
                return out;
            if (at_ == end_)
                throw NotUsual{};
            switch (char escape = *at_++) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    append_utf8(out, static_cast<char32_t>(read_escaped_code()));
                    break;
                default:
                    throw NotUsual{};
            }
        }
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // The grammar's number; a whole one as the general reader keeps it (not negative:
    // unsigned), a real one as the nearest double.
    Json read_number() {
        const char* start = at_;
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative)
            ++at_;
        if (at_ == end_ || !is_digit(*at_))
            throw NotUsual{};
        if (*at_ == '0')
            ++at_;
        else
            while (at_ != end_ && is_digit(*at_))
                ++at_;
        bool real = false;
        if (at_ != end_ && *at_ == '.') {
            real = true;
            ++at_;
            if (at_ == end_ || !is_digit(*at_))
                throw NotUsual{};
            while (at_ != end_ && is_digit(*at_))
                ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            real = true;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
                ++at_;
            if (at_ == end_ || !is_digit(*at_))
                throw NotUsual{};
            while (at_ != end_ && is_digit(*at_))
                ++at_;
        }
        if (real) {
            double value = 0;
            auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_)
                throw NotUsual{};
            return Json(value);
        }
        if (negative) {
            std::int64_t value = 0;
            auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_)
                throw NotUsual{};
            return Json(value);
        }
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(start, at_, value);
        if (error != std::errc() || end != at_)
            throw NotUsual{};
        return Json(value);
    }

    const char* at_;
    const char* end_;
};

}  // namespace

std::optional<Json> read_usual_json(std::string_view text) {
    try {
        return QuickReader(text).document();
    } catch (const NotUsual&) {
        return std::nullopt;
    }
}

}  // namespace bv::detail
