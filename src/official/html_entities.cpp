#include "official/html_entities.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/text.h"

namespace bv {

namespace {

struct NamedEntity {
    std::string_view name;
    std::string_view value;
};

constexpr NamedEntity NAMED_ENTITIES[] = {
#include "official/generated/html_entities.inc"
};

// What the HTML5 tokenizer puts in place of the numeric references 0x80-0x9F; zero
// entries keep the code point itself.
constexpr std::array<char32_t, 32> WINDOWS_1252_REMAP = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
// Longest run of name characters looked at after "&", counted in characters.
constexpr std::size_t MAX_NAME_CHARACTERS = 32;

bool ends_name(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == ' ' || c == '<' || c == '&' || c == '#' || c == ';';
}

std::size_t utf8_step(std::string_view text, std::size_t pos) {
    auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - pos);
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

char32_t numeric_replacement(char32_t value) {
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return REPLACEMENT_CHARACTER;
    if (value >= 0x80 && value <= 0x9F && WINDOWS_1252_REMAP[value - 0x80] != 0)
        return WINDOWS_1252_REMAP[value - 0x80];
    return value;
}

// "&#...": returns the end of the reference, or `pos` when there is none.
std::size_t decode_numeric(std::string_view text, std::size_t pos, std::string& out) {
    std::size_t i = pos + 2;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex)
        ++i;
    std::size_t digits_start = i;
    char32_t value = 0;
    while (i < text.size() && (hex ? is_hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9'))) {
        // Saturating: any value past U+10FFFF decodes the same way.
        if (value <= 0x10FFFF)
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit_value(text[i]));
        ++i;
    }
    if (i == digits_start)
        return pos;
    if (i < text.size() && text[i] == ';')
        ++i;
    append_utf8(out, numeric_replacement(value));
    return i;
}

// "&name": returns the end of the consumed text, or `pos` when nothing decodes.
std::size_t decode_named(std::string_view text, std::size_t pos, std::string& out) {
    std::size_t i = pos + 1;
    std::size_t characters = 0;
    while (i < text.size() && characters < MAX_NAME_CHARACTERS && !ends_name(text[i])) {
        i += utf8_step(text, i);
        ++characters;
    }
    if (characters == 0)
        return pos;
    if (i < text.size() && text[i] == ';')
        ++i;
    std::string_view name = text.substr(pos + 1, i - pos - 1);
    if (auto value = lookup_named_entity(name)) {
        out.append(*value);
        return i;
    }
    for (std::size_t length = name.size() - 1; length >= 2; --length) {
        if (auto value = lookup_named_entity(name.substr(0, length))) {
            out.append(*value);
            return pos + 1 + length;
        }
    }
    return pos;
}

}  // namespace

std::optional<std::string_view> lookup_named_entity(std::string_view name) {
    auto it =
        std::lower_bound(std::begin(NAMED_ENTITIES), std::end(NAMED_ENTITIES), name,
                         [](const NamedEntity& entry, std::string_view key) { return entry.name < key; });
    if (it == std::end(NAMED_ENTITIES) || it->name != name)
        return std::nullopt;
    return it->value;
}

std::string decode_html_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, amp - pos));
        std::size_t next = amp;
        if (amp + 1 < text.size() && text[amp + 1] == '#')
            next = decode_numeric(text, amp, out);
        else
            next = decode_named(text, amp, out);
        if (next == amp) {
            out += '&';
            next = amp + 1;
        }
        pos = next;
    }
    return out;
}

}  // namespace bv
