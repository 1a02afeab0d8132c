#pragma once

// The byte-level scanning the fast paths over worksheet and shared-string text share:
// one table load per byte class in place of a chain of compares, and short tags compared
// as whole words.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace bv::xlsx::detail {

// Digits only, few enough that no int overflows: summed by hand, as nearly every index,
// style and row number of a sheet is. Anything else goes through from_chars.
[[gnu::always_inline]] inline bool parse_small_digits(std::string_view text, std::int64_t& out) {
    if (text.empty() || text.size() > 9)
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// The classes of a byte the fast paths ask about. NUL stops every scan of a value or text:
// the parts read here are std::strings, so a NUL always follows the last byte and those
// loops need no bound check (a NUL inside the text stops them too, and the general scanner
// then reports it).
enum ByteClass : std::uint8_t {
    Blank = 1,
    NameChar = 2,
    QuotedValueStop = 4,  // ends a value in double quotes: the quote, or what it may not hold
    TextStop = 8,         // ends plain text: markup, a reference, a carriage return
    Letter = 16,
    Underscore = 32,  // may start an escape of Excel's ("_x000D_")
};

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r'})
        classes[static_cast<unsigned char>(c)] |= Blank;
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == ':' || c == '-' || c == '.')
            classes[static_cast<std::size_t>(c)] |= NameChar;
    }
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            classes[static_cast<std::size_t>(c)] |= Letter;
    }
    for (const char c : {'"', '<', '&', '\0'})
        classes[static_cast<unsigned char>(c)] |= QuotedValueStop;
    for (const char c : {'<', '&', '\r', '\0'})
        classes[static_cast<unsigned char>(c)] |= TextStop;
    classes[static_cast<unsigned char>('_')] |= Underscore;
    return classes;
}

inline constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = make_byte_classes();

[[gnu::always_inline]] inline bool in_class(char c, ByteClass wanted) {
    return (BYTE_CLASSES[static_cast<unsigned char>(c)] & wanted) != 0;
}

[[gnu::always_inline]] inline bool is_fast_blank(char c) {
    return in_class(c, Blank);
}

[[gnu::always_inline]] inline bool is_fast_name_char(char c) {
    return in_class(c, NameChar);
}

// From `at` to the first byte of class `stop`; `at` must lie before a NUL (see ByteClass).
[[gnu::always_inline]] inline const char* find_class(const char* at, ByteClass stop) {
    while (!in_class(*at, stop))
        ++at;
    return at;
}

// Whether `text` starts at `at`; names here are a few bytes, where a loop beats memcmp.
[[gnu::always_inline]] inline bool starts_with_at(const char* at, const char* end, std::string_view text) {
    if (static_cast<std::size_t>(end - at) < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (at[i] != text[i])
            return false;
    }
    return true;
}

// Stops at the NUL after the text at the latest (see ByteClass).
[[gnu::always_inline]] inline void skip_fast_blanks(const char*& at) {
    while (is_fast_blank(*at))
        ++at;
}

// `name` at `at` followed by a blank, '>' or '/': the name of a tag, not a longer one.
[[gnu::always_inline]] inline bool at_name(const char* at, const char* end, std::string_view name) {
    if (static_cast<std::size_t>(end - at) <= name.size() || !starts_with_at(at, end, name))
        return false;
    const char next = at[name.size()];
    return next == '>' || next == '/' || is_fast_blank(next);
}

// "</name>" with blanks allowed before the '>'.
[[gnu::always_inline]] inline bool take_end_tag(const char*& at, const char* end, std::string_view name) {
    if (at >= end || at[0] != '<' || at[1] != '/')
        return false;
    const char* here = at + 2;
    if (!starts_with_at(here, end, name))
        return false;
    here += name.size();
    skip_fast_blanks(here);
    if (here >= end || *here != '>')
        return false;
    at = here + 1;
    return true;
}

// A tag of up to eight bytes, matched with one load and compare of a word in place of a
// loop over its bytes. A tag that is longer, or text within eight bytes of the end, is
// never matched here: callers then take the general path, which matches it as well.
struct ShortTag {
    std::uint64_t word = 0, mask = 0;
    std::size_t size = 0;
};

inline ShortTag short_tag(std::string_view text) {
    ShortTag out;
    if (text.size() > sizeof out.word)
        return out;
    unsigned char bytes[sizeof out.word] = {}, ones[sizeof out.word] = {};
    std::memcpy(bytes, text.data(), text.size());
    std::memset(ones, 0xFF, text.size());
    std::memcpy(&out.word, bytes, sizeof out.word);
    std::memcpy(&out.mask, ones, sizeof out.word);
    out.size = text.size();
    return out;
}

[[gnu::always_inline]] inline bool take_short_tag(const char*& at, const char* end, const ShortTag& tag) {
    std::uint64_t word = 0;
    if (tag.size == 0 || end - at < static_cast<std::ptrdiff_t>(sizeof word))
        return false;
    std::memcpy(&word, at, sizeof word);
    if ((word & tag.mask) != tag.word)
        return false;
    at += tag.size;
    return true;
}

// The eight bytes at `at`, which must lie at least eight bytes before the end.
[[gnu::always_inline]] inline std::uint64_t load_word(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// A spelling as the little-endian word load_word gives for it (the first byte lowest).
consteval std::uint64_t word_of(std::string_view text) {
    std::uint64_t word = 0;
    for (std::size_t i = text.size(); i-- > 0;)
        word = word << 8 | static_cast<unsigned char>(text[i]);
    return word;
}

static_assert(std::endian::native == std::endian::little, "words are compared as little-endian loads");

}  // namespace bv::xlsx::detail
