#include "common/unicode.h"

#include <utf8proc.h>

#include "common/text.h"

namespace bv {

namespace {

bool is_decimal_digit(char32_t code_point) {
    return utf8proc_category(static_cast<utf8proc_int32_t>(code_point)) == UTF8PROC_CATEGORY_ND;
}

// Length of the white-space character at pos, 0 when there is none.
std::size_t space_length(std::string_view text, std::size_t pos) {
    std::size_t length = 1;
    auto code_point = decode_utf8_at(text, pos, length);
    return code_point && is_unicode_space(*code_point) ? length : 0;
}

}  // namespace

std::optional<char32_t> decode_utf8_at(std::string_view text, std::size_t pos, std::size_t& length) {
    utf8proc_int32_t code_point = 0;
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos);
    utf8proc_ssize_t read =
        utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - pos), &code_point);
    if (read <= 0 || code_point < 0) {
        length = 1;
        return std::nullopt;
    }
    length = static_cast<std::size_t>(read);
    return static_cast<char32_t>(code_point);
}

bool is_unicode_space(char32_t code_point) {
    if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(code_point)))
        return false;
    const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(code_point));
    return property->category == UTF8PROC_CATEGORY_ZS || property->bidi_class == UTF8PROC_BIDI_CLASS_WS ||
           property->bidi_class == UTF8PROC_BIDI_CLASS_B || property->bidi_class == UTF8PROC_BIDI_CLASS_S;
}

std::optional<int> decimal_digit_value(char32_t code_point) {
    if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(code_point)) || !is_decimal_digit(code_point))
        return std::nullopt;
    // Unicode encodes every set of decimal digits as ten consecutive code points from 0
    // to 9, and a block of adjacent digits is whole sets only: the offset from the start
    // of the block, modulo ten, is the value.
    char32_t start = code_point;
    while (start > 0 && is_decimal_digit(start - 1))
        --start;
    return static_cast<int>((code_point - start) % 10);
}

std::vector<std::string> split_unicode_whitespace(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    std::size_t word_start = std::string_view::npos;
    while (pos < text.size()) {
        std::size_t blank = space_length(text, pos);
        if (blank > 0) {
            if (word_start != std::string_view::npos)
                words.emplace_back(text.substr(word_start, pos - word_start));
            word_start = std::string_view::npos;
            pos += blank;
        } else {
            if (word_start == std::string_view::npos)
                word_start = pos;
            ++pos;
        }
    }
    if (word_start != std::string_view::npos)
        words.emplace_back(text.substr(word_start));
    return words;
}

std::string strip_unicode_whitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t blank = space_length(text, begin);
        if (blank == 0)
            break;
        begin += blank;
    }
    std::size_t end = begin;
    std::size_t pos = begin;
    while (pos < text.size()) {
        std::size_t blank = space_length(text, pos);
        pos += blank > 0 ? blank : 1;
        if (blank == 0)
            end = pos;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string lower_unicode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        auto code_point = decode_utf8_at(text, pos, length);
        if (code_point) {
            append_utf8(out,
                        static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(*code_point))));
        } else {
            out += text[pos];
        }
        pos += length;
    }
    return out;
}

}  // namespace bv
