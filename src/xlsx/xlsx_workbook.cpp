#include "xlsx/xlsx_workbook.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "common/clock.h"
#include "common/text.h"
#include "common/worker_pool.h"
#include "xlsx/xml_scanner.h"

namespace bv::xlsx {

namespace {

constexpr std::int64_t MICROS_PER_DAY = 86'400'000'000LL;

bool is_main_namespace(std::string_view uri) {
    return uri == ns::MAIN || uri == ns::MAIN_STRICT;
}

bool declares_namespace(pugi::xml_node node) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        if (name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0)
            return true;
    }
    return false;
}

// The qualified name a child carries when it uses its parent's prefix.
std::string qualified_like(pugi::xml_node parent, std::string_view local) {
    std::string_view prefix = prefix_of(parent.name());
    return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

// Whether a child element is the spreadsheet element `local`. The common case (same
// prefix as the parent, no declarations of its own) is decided without a scope walk.
bool is_child_named(pugi::xml_node child, const std::string& qualified, std::string_view local) {
    if (std::strcmp(child.name(), qualified.c_str()) == 0 && !declares_namespace(child))
        return true;
    return local_name(child.name()) == local && is_main_namespace(element_namespace(child));
}

template <typename Visit>
void for_each_child(pugi::xml_node parent, std::string_view local, Visit&& visit) {
    const std::string qualified = qualified_like(parent, local);
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && is_child_named(child, qualified, local))
            visit(child);
    }
}

pugi::xml_node first_child(pugi::xml_node parent, std::string_view local) {
    const std::string qualified = qualified_like(parent, local);
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && is_child_named(child, qualified, local))
            return child;
    }
    return {};
}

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

bool parse_int_slow(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// The short path inlined where it is called for every cell; anything else out of line.
[[gnu::always_inline]] inline bool parse_int(std::string_view text, int& out) {
    std::int64_t small = 0;
    if (parse_small_digits(text, small)) {
        out = static_cast<int>(small);
        return true;
    }
    return parse_int_slow(text, out);
}

// The spelling nearly every cell's r attribute has, one to three capital letters then one
// to seven digits, read without the general loop of parse_cell_reference; false for any
// other, which is left to it.
[[gnu::always_inline]] inline bool parse_plain_reference(std::string_view text, int& column, int& row) {
    const char* at = text.data();
    const char* const end = at + text.size();
    int letters = 0, letters_value = 0;
    unsigned letter = 0;
    while (at < end && letters < 3 && (letter = static_cast<unsigned char>(*at) - unsigned{'A'}) < 26) {
        letters_value = letters_value * 26 + static_cast<int>(letter) + 1;
        ++letters;
        ++at;
    }
    if (letters == 0 || at == end || end - at > 7 || letters_value > MAX_COLUMNS)
        return false;
    int number = 0;
    unsigned digit = 0;
    for (; at < end; ++at) {
        if ((digit = static_cast<unsigned char>(*at) - unsigned{'0'}) > 9)
            return false;
        number = number * 10 + static_cast<int>(digit);
    }
    if (number < 1 || number > MAX_ROWS)
        return false;
    column = letters_value;
    row = number;
    return true;
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Letters then digits, each optionally after a '$': a cell reference, whether or not it
// lies inside a worksheet.
bool has_reference_shape(std::string_view text) {
    std::size_t i = text.empty() || text[0] != '$' ? 0 : 1;
    const std::size_t letters = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
        ++i;
    if (i == letters)
        return false;
    if (i < text.size() && text[i] == '$')
        ++i;
    return all_digits(text.substr(i));
}

bool truthy(std::string_view text) {
    text = trim_view(text);
    return text == "1" || text == "true";
}

// Stored numbers keep their written kind: "7" is a whole number, "7.0" and "7E0" reals.
void number_value(std::string_view text, CellValue& out) {
    if (parse_small_digits(text, out.integer)) {
        out.kind = CellKind::Integer;
        return;
    }
    text = trim_view(text);
    out.kind = CellKind::Empty;
    if (text.empty())
        return;
    const char* end = text.data() + text.size();
    if (text.find_first_of(".eEnNiI") == std::string_view::npos) {
        auto result = std::from_chars(text.data(), end, out.integer);
        if (result.ec == std::errc() && result.ptr == end) {
            out.kind = CellKind::Integer;
            return;
        }
    }
    auto result = std::from_chars(text.data(), end, out.real);
    if (result.ec == std::errc() && result.ptr == end)
        out.kind = CellKind::Real;
}

CellValue iso_date_value(std::string_view text) {
    LocalDateTime parsed;
    if (!parse_iso_datetime(trim_view(text), parsed))
        return {};
    return CellValue::of_date_time({parsed.year, parsed.month, parsed.day, parsed.hour, parsed.minute,
                                    parsed.second, parsed.microsecond});
}

// Scanners over spreadsheet parts know the two main namespaces, so this check compares
// no URIs.
bool is_main_element(const XmlScanner& scanner, std::string_view local) {
    return scanner.local_name() == local && scanner.namespace_index() >= 0;
}

XmlScanner spreadsheet_scanner(std::string_view xml, std::string_view part) {
    return XmlScanner(xml, part, {ns::MAIN, ns::MAIN_STRICT});
}

// Walks the tokens inside the element just started, up to and including its end tag,
// calling on_child(scanner) for each child element's start (which must consume that
// child whole, e.g. through skip_element) and on_text(scanner) for the element's own
// character data.
template <typename OnChild, typename OnText>
void walk_content(XmlScanner& scanner, OnChild&& on_child, OnText&& on_text) {
    for (;;) {
        switch (scanner.next()) {
            case XmlScanner::Token::StartElement:
                on_child(scanner);
                break;
            case XmlScanner::Token::Text:
                on_text(scanner);
                break;
            case XmlScanner::Token::EndElement:
            case XmlScanner::Token::End:
                return;
        }
    }
}

// Consumes the element just started, whatever it holds; a loop, not recursion, so that
// deeply nested markup cannot exhaust the stack.
void skip_element(XmlScanner& scanner) {
    std::size_t depth = 0;
    for (;;) {
        switch (scanner.next()) {
            case XmlScanner::Token::StartElement:
                ++depth;
                break;
            case XmlScanner::Token::EndElement:
                if (depth == 0)
                    return;
                --depth;
                break;
            case XmlScanner::Token::Text:
                break;
            case XmlScanner::Token::End:
                return;
        }
    }
}

// The element's own character data (text and CDATA pieces, not that of nested elements).
void append_element_text(XmlScanner& scanner, std::string& out) {
    walk_content(scanner, skip_element, [&](const XmlScanner& text) { text.append_text(out); });
}

// Text of a shared string item or inline string, the element just started: plain <t>, or
// the <t> of each rich-text run; phonetic runs (<rPh>) are not part of the value.
void append_string_item(XmlScanner& scanner, std::string& out) {
    const std::size_t start = out.size();
    auto on_item_child = [&](XmlScanner& child) {
        std::string_view name = child.local_name();
        if (name == "t") {
            append_element_text(child, out);
        } else if (name == "r") {
            bool first_t = true;
            walk_content(
                child,
                [&](XmlScanner& run_child) {
                    if (first_t && is_main_element(run_child, "t")) {
                        first_t = false;
                        append_element_text(run_child, out);
                    } else {
                        skip_element(run_child);
                    }
                },
                [](const XmlScanner&) {});
        } else {
            skip_element(child);
        }
    };
    walk_content(scanner, on_item_child, [](const XmlScanner&) {});
    if (out.find("_x", start) != std::string::npos)
        out.replace(start, std::string::npos, unescape_ooxml(std::string_view(out).substr(start)));
}

// The classes of a byte the fast row path asks about, one table load each in place of a
// chain of compares. NUL stops every scan of a value or text: the parts read here are
// std::strings, so a NUL always follows the last byte and those loops need no bound check
// (a NUL inside the text stops them too, and the general scanner then reports it).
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

constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = make_byte_classes();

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

struct FastAttributes {
    std::string_view r, s, t;
    bool self_closing = false;
};

// The attributes after a tag's name up to and including its '>' or "/>". False for
// anything the general scanner should see: references, namespace declarations, other
// name characters, or text that is not well-formed (which it then reports).
bool take_attributes(const char*& at, const char* end, FastAttributes& out) {
    // `end` is a NUL (see ByteClass), so each byte looked at here lies at or before it.
    for (;;) {
        if (*at == '>') {
            ++at;
            return true;
        }
        if (*at == '/') {
            if (at[1] != '>')
                return false;
            at += 2;
            out.self_closing = true;
            return true;
        }
        if (!is_fast_blank(*at))
            return false;  // attributes are set apart by blanks
        do
            ++at;
        while (is_fast_blank(*at));
        if (*at == '>' || *at == '/')
            continue;
        // Nearly every attribute of a row or cell is r, s, t or spans written name="value":
        // the one-letter ones skip the general name and blank handling.
        // The letter first: `at` may be the NUL, past which nothing may be read.
        if (in_class(*at, Letter) && at[1] == '=' && at[2] == '"') {
            const char letter = *at;
            at += 3;
            const char* value = at;
            at = find_class(at, QuotedValueStop);
            if (*at != '"')
                return false;
            const std::string_view raw(value, static_cast<std::size_t>(at - value));
            ++at;
            switch (letter) {
                case 'r':
                    out.r = raw;
                    break;
                case 's':
                    out.s = raw;
                    break;
                case 't':
                    out.t = raw;
                    break;
                default:
                    break;
            }
            continue;
        }
        const char* name = at;
        if (!(in_class(*at, Letter) || *at == '_'))
            return false;
        while (is_fast_name_char(*at))
            ++at;
        const std::string_view attribute(name, static_cast<std::size_t>(at - name));
        if (attribute.size() >= 5 && attribute.substr(0, 5) == "xmlns")
            return false;
        skip_fast_blanks(at);
        if (*at != '=')
            return false;
        ++at;
        skip_fast_blanks(at);
        const char quote = *at;
        if (quote != '"' && quote != '\'')
            return false;
        const char* value = ++at;
        if (quote == '"') {
            at = find_class(at, QuotedValueStop);
        } else {
            while (at < end && *at != quote && *at != '<' && *at != '&')
                ++at;
        }
        if (*at != quote)
            return false;
        const std::string_view raw(value, static_cast<std::size_t>(at - value));
        ++at;
        if (attribute.size() == 1) {
            if (attribute[0] == 'r')
                out.r = raw;
            else if (attribute[0] == 's')
                out.s = raw;
            else if (attribute[0] == 't')
                out.t = raw;
        }
    }
}

// A tag of up to eight bytes, matched with one load and compare of a word in place of a
// loop over its bytes. A tag that is longer, or text within eight bytes of the end, is
// never matched here: callers then take the general path, which matches it as well.
struct ShortTag {
    std::uint64_t word = 0, mask = 0;
    std::size_t size = 0;
};

ShortTag short_tag(std::string_view text) {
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

// Shared-string items of the usual shape, <si><t>text</t></si> (the <t> possibly marked
// xml:space="preserve"), from `at` on under the table's prefix: each text is handed to
// add with whether it may hold Excel's escapes ("_x"), found in the same pass. Stops at
// the first item of another shape (runs, references, phonetic text, a malformed item) and
// returns where it stopped, for the general scanner to go on from.
template <typename Add>
std::size_t read_plain_items(const std::string& xml, std::size_t from, std::string_view prefix, Add&& add) {
    const std::string si_open = "<" + std::string(prefix) + "si>";
    const std::string t_open = "<" + std::string(prefix) + "t>";
    const std::string t_preserve = "<" + std::string(prefix) + "t xml:space=\"preserve\">";
    const std::string si_name = std::string(prefix) + "si", t_name = std::string(prefix) + "t";
    // The usual spellings of the tags around a text, each compared as one word.
    const ShortTag item_open = short_tag(si_open + t_open), t_close = short_tag("</" + t_name + ">"),
                   si_close = short_tag("</" + si_name + ">");
    const char* const begin = xml.data();
    const char* const end = begin + xml.size();
    const char* at = begin + from;
    auto take = [&](const std::string& literal) {
        if (!starts_with_at(at, end, literal))
            return false;
        at += literal.size();
        return true;
    };
    for (;;) {
        skip_fast_blanks(at);
        const char* item = at;
        if (!take_short_tag(at, end, item_open) && (!take(si_open) || !(take(t_open) || take(t_preserve)))) {
            at = item;
            break;
        }
        const char* text = at;
        bool escaped = false;
        for (;;) {
            at = find_class(at, static_cast<ByteClass>(TextStop | Underscore));
            if (*at != '_')
                break;
            escaped |= at[1] == 'x';
            ++at;
        }
        const std::string_view value(text, static_cast<std::size_t>(at - text));
        if (!(take_short_tag(at, end, t_close) || take_end_tag(at, end, t_name)) ||
            !(take_short_tag(at, end, si_close) || take_end_tag(at, end, si_name))) {
            at = item;
            break;
        }
        add(value, escaped);
    }
    return static_cast<std::size_t>(at - begin);
}

// The qualified names of the usual row shape under sheetData's prefix; empty when
// sheetData's shape leaves its rows to the general scanner. The *_end and value_start
// tags are the usual spellings, without blanks, of the tags around rows, cells and values.
struct FastNames {
    std::string row, cell, value, inline_string, inline_open, text, text_open, text_preserve;
    ShortTag row_end, cell_end, value_start, value_end;
};

FastNames fast_names(std::string_view prefix) {
    FastNames out;
    const std::string p(prefix);
    out.row = p + "row";
    out.cell = p + "c";
    out.value = p + "v";
    out.inline_string = p + "is";
    out.inline_open = "<" + out.inline_string + ">";
    out.text = p + "t";
    out.text_open = "<" + out.text + ">";
    out.text_preserve = "<" + out.text + " xml:space=\"preserve\">";
    out.row_end = short_tag("</" + out.row + ">");
    out.cell_end = short_tag("</" + out.cell + ">");
    out.value_start = short_tag("<" + out.value + ">");
    out.value_end = short_tag("</" + out.value + ">");
    return out;
}

// <is><t>text</t></is></c> of an inline string cell, the text plain (no references, no
// escapes, no runs).
bool take_plain_inline_string(const char*& at, const char* end, const FastNames& names,
                              std::string_view& value) {
    auto take = [&](const std::string& literal) {
        if (!starts_with_at(at, end, literal))
            return false;
        at += literal.size();
        return true;
    };
    skip_fast_blanks(at);
    if (!take(names.inline_open) || !(take(names.text_open) || take(names.text_preserve)))
        return false;
    const char* text = at;
    at = find_class(at, TextStop);
    value = std::string_view(text, static_cast<std::size_t>(at - text));
    if (value.find("_x") != std::string_view::npos || !take_end_tag(at, end, names.text))
        return false;
    skip_fast_blanks(at);
    if (!take_end_tag(at, end, names.inline_string))
        return false;
    skip_fast_blanks(at);
    return take_end_tag(at, end, names.cell);
}

// The <v>text</v> children of a cell up to and including its end tag: the first is the
// cell's value. False for any other child, which is the general scanner's.
bool take_plain_values(const char*& at, const char* end, const FastNames& names, std::string_view& value,
                       bool& has_value) {
    for (;;) {
        skip_fast_blanks(at);
        if (take_short_tag(at, end, names.cell_end) || take_end_tag(at, end, names.cell))
            return true;
        if (!take_short_tag(at, end, names.value_start)) {
            if (at >= end || *at != '<' || static_cast<std::size_t>(end - at) < names.value.size() + 2 ||
                !starts_with_at(at + 1, end, names.value) || at[1 + names.value.size()] != '>')
                return false;
            at += names.value.size() + 2;
        }
        const char* text = at;
        at = find_class(at, TextStop);
        const std::string_view piece(text, static_cast<std::size_t>(at - text));
        if (!take_short_tag(at, end, names.value_end) && !take_end_tag(at, end, names.value))
            return false;
        if (!has_value) {
            value = piece;
            has_value = true;
        }
    }
}

// The first day of each date system, in days from 1970-01-01.
constexpr std::int64_t EPOCH_1900 = -25569;  // 1899-12-30
constexpr std::int64_t EPOCH_1904 = -24107;  // 1904-01-01
// One past the last serial of year 9999 in the 1900 system.
constexpr std::int64_t LAST_SERIAL = 2958466;

// Midnight of whole serial `days`.
DateTime serial_day_to_datetime(std::int64_t days, bool date1904) {
    if (!date1904 && days > 0 && days < 60)
        days += 1;
    DateTime out;
    civil_from_days((date1904 ? EPOCH_1904 : EPOCH_1900) + days, out.year, out.month, out.day);
    return out;
}

// ---- The exact spelling Excel and most writers give a cell ------------------------------
//
// Without a prefix, nearly every cell of a sheet reads
//   <c r="B2"[ s="2"][ t="s"]><v>text</v></c>   or   <c r="B2"[ s="2"]/>
// with single blanks and double quotes. take_usual_cell reads exactly that and nothing
// else, with words compared whole and the reference parsed as it is passed over; anything
// else (including every malformed cell) it leaves where it found it, for the fast row path.

struct UsualCell {
    int column = 0;
    std::string_view s, t, value;
    bool has_value = false;
};

// The eight bytes at `at`, which must lie at least eight bytes before the end.
[[gnu::always_inline]] inline std::uint64_t load_word(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

consteval std::uint64_t word_of(std::string_view text) {
    std::uint64_t word = 0;
    for (std::size_t i = text.size(); i-- > 0;)
        word = word << 8 | static_cast<unsigned char>(text[i]);
    return word;
}

// The usual spellings compared whole, as little-endian words (the first byte lowest).
constexpr std::uint64_t CELL_START = word_of("<c r=\"");  // six bytes: masked
constexpr std::uint64_t CELL_START_MASK = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t VALUE_AND_CELL_END = word_of("</v></c>");
constexpr std::uint64_t ROW_START = word_of("<row r=\"");
constexpr std::uint64_t SPANS_START = word_of(" spans=\"");

// `out` starts empty and is left partly set when false is returned.
bool take_usual_cell(const char*& at, const char* end, UsualCell& out) {
    static_assert(std::endian::native == std::endian::little);
    const char* here = at;
    // Room for the shortest cell, `<c r="A1"/>`; the word loads below stay inside the text
    // or the NUL after it and the eight bytes of `</v></c>` are checked against the end.
    if (end - here < 16 || (load_word(here) & CELL_START_MASK) != CELL_START)
        return false;
    here += 6;
    int column = 0, letters = 0, row = 0, digits = 0;
    unsigned value = 0;
    for (; letters < 4 && (value = static_cast<unsigned char>(*here) - unsigned{'A'}) < 26; ++here, ++letters)
        column = column * 26 + static_cast<int>(value) + 1;
    for (; digits < 8 && (value = static_cast<unsigned char>(*here) - unsigned{'0'}) < 10; ++here, ++digits)
        row = row * 10 + static_cast<int>(value);
    if (*here != '"' || letters == 0 || letters > 3 || column > MAX_COLUMNS || digits == 0 || digits > 7 ||
        row < 1 || row > MAX_ROWS)
        return false;
    ++here;
    UsualCell& cell = out;
    cell.column = column;
    while (here[0] == ' ' && (here[1] == 's' || here[1] == 't') && here[2] == '=' && here[3] == '"') {
        const char letter = here[1];
        const char* text = here + 4;
        here = find_class(text, QuotedValueStop);
        if (*here != '"')
            return false;
        (letter == 's' ? cell.s : cell.t) = std::string_view(text, static_cast<std::size_t>(here - text));
        ++here;
    }
    if (here[0] == '/' && here[1] == '>') {
        at = here + 2;
        return true;
    }
    if (here[0] != '>' || here[1] != '<' || here[2] != 'v' || here[3] != '>' || cell.t == "inlineStr")
        return false;
    const char* text = here + 4;
    here = find_class(text, TextStop);
    if (end - here < 8 || load_word(here) != VALUE_AND_CELL_END)
        return false;
    cell.value = std::string_view(text, static_cast<std::size_t>(here - text));
    cell.has_value = true;
    at = here + 8;
    return true;
}

// `<row r="12"` without a prefix, and the ` spans="1:4"` Excel writes after it: the digits
// of its number, `at` moved past them to the rest of the row's attributes.
bool take_usual_row_start(const char*& at, const char* end, std::string_view& number) {
    if (end - at < 16 || load_word(at) != ROW_START)
        return false;
    const char* const digits = at + 8;
    const char* here = digits;
    while (static_cast<unsigned>(static_cast<unsigned char>(*here) - unsigned{'0'}) < 10)
        ++here;
    if (*here != '"')
        return false;
    number = std::string_view(digits, static_cast<std::size_t>(here - digits));
    at = ++here;
    if (end - here >= 8 && load_word(here) == SPANS_START) {
        here = find_class(here + 8, QuotedValueStop);
        if (*here == '"')
            at = here + 1;
    }
    return true;
}

// A cell of the usual row shape in any spelling the fast row path takes (see fast_rows),
// from its '<' through its end; false for any other, which is left to the Worksheet.
bool take_fast_cell(const char*& at, const char* end, const FastNames& names, UsualCell& out) {
    out = UsualCell{};
    if (at >= end || *at != '<' || !at_name(at + 1, end, names.cell))
        return false;
    at += 1 + names.cell.size();
    FastAttributes attributes;
    int ignored_row = 0;
    if (!take_attributes(at, end, attributes) || !parse_cell_reference(attributes.r, out.column, ignored_row))
        return false;
    out.s = attributes.s;
    out.t = attributes.t;
    if (attributes.self_closing)
        return true;
    if (attributes.t == "inlineStr") {
        out.has_value = true;
        return take_plain_inline_string(at, end, names, out.value);
    }
    return take_plain_values(at, end, names, out.value, out.has_value);
}

}  // namespace

DateTime serial_to_datetime(double serial, bool date1904) {
    double whole = std::floor(serial);
    auto micros =
        static_cast<std::int64_t>(std::llround((serial - whole) * static_cast<double>(MICROS_PER_DAY)));
    auto days = static_cast<std::int64_t>(whole);
    if (micros >= MICROS_PER_DAY) {
        days += 1;
        micros -= MICROS_PER_DAY;
    }
    DateTime out = serial_day_to_datetime(days, date1904);
    out.hour = static_cast<int>(micros / 3'600'000'000LL);
    out.minute = static_cast<int>(micros / 60'000'000LL % 60);
    out.second = static_cast<int>(micros / 1'000'000LL % 60);
    out.microsecond = static_cast<int>(micros % 1'000'000LL);
    return out;
}

double datetime_to_serial(const DateTime& value, bool date1904) {
    std::int64_t days =
        days_from_civil(value.year, value.month, value.day) - (date1904 ? EPOCH_1904 : EPOCH_1900);
    if (!date1904 && days > 0 && days <= 60)
        days -= 1;
    std::int64_t micros =
        ((value.hour * 60LL + value.minute) * 60LL + value.second) * 1'000'000LL + value.microsecond;
    return static_cast<double>(days) + static_cast<double>(micros) / static_cast<double>(MICROS_PER_DAY);
}

bool is_builtin_date_format(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool is_date_format_code(std::string_view code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        switch (c) {
            case ';':
                return false;  // only the first section decides, as for positive numbers
            case '"': {
                auto close = code.find('"', i + 1);
                if (close == std::string_view::npos)
                    return false;
                i = close;
                break;
            }
            case '\\':
            case '_':
            case '*':
                ++i;
                break;
            case '[': {
                auto close = code.find(']', i + 1);
                if (close == std::string_view::npos)
                    return false;
                std::string inside = to_lower_ascii(code.substr(i + 1, close - i - 1));
                if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string::npos &&
                    (inside[0] == 'h' || inside[0] == 'm' || inside[0] == 's')) {
                    return true;
                }
                i = close;
                break;
            }
            default:
                if (std::strchr("dmyhsDMYHS", c) != nullptr && c != '\0')
                    return true;
        }
    }
    return false;
}

CellValue::CellValue(const CellValue& other)
    : kind(other.kind),
      integer(other.integer),
      real(other.real),
      boolean(other.boolean),
      text(other.text),
      date_time(other.date_time),
      owned_(other.owned_) {
    if (other.text_is_owned())
        text = owned_;
}

CellValue::CellValue(CellValue&& other) noexcept
    : kind(other.kind),
      integer(other.integer),
      real(other.real),
      boolean(other.boolean),
      text(other.text),
      date_time(other.date_time) {
    const bool owned = other.text_is_owned();
    owned_ = std::move(other.owned_);
    if (owned)
        text = owned_;
    other.text = {};
}

CellValue& CellValue::operator=(const CellValue& other) {
    if (this != &other) {
        CellValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CellValue& CellValue::operator=(CellValue&& other) noexcept {
    if (this != &other) {
        kind = other.kind;
        integer = other.integer;
        real = other.real;
        boolean = other.boolean;
        date_time = other.date_time;
        const bool owned = other.text_is_owned();
        owned_ = std::move(other.owned_);
        text = owned ? std::string_view(owned_) : other.text;
        other.text = {};
    }
    return *this;
}

void CellValue::set_text(std::string value) {
    owned_ = std::move(value);
    text = owned_;
}

void CellValue::own() {
    if (!text_is_owned() && !text.empty())
        set_text(std::string(text));
}

CellValue CellValue::of_integer(std::int64_t value) {
    CellValue out;
    out.kind = CellKind::Integer;
    out.integer = value;
    return out;
}

CellValue CellValue::of_real(double value) {
    CellValue out;
    out.kind = CellKind::Real;
    out.real = value;
    return out;
}

CellValue CellValue::of_text(std::string value) {
    CellValue out;
    out.kind = CellKind::Text;
    out.set_text(std::move(value));
    return out;
}

CellValue CellValue::of_boolean(bool value) {
    CellValue out;
    out.kind = CellKind::Boolean;
    out.boolean = value;
    return out;
}

CellValue CellValue::of_date_time(const DateTime& value) {
    CellValue out;
    out.kind = CellKind::DateTime;
    out.date_time = value;
    return out;
}

CellValue CellValue::of_error(std::string code) {
    CellValue out;
    out.kind = CellKind::Error;
    out.set_text(std::move(code));
    return out;
}

bool parse_cell_reference(std::string_view text, int& column, int& row) {
    if (parse_plain_reference(text, column, row))
        return true;
    std::size_t i = 0;
    long long col = 0;
    while (i < text.size() && text[i] == '$')
        ++i;
    std::size_t letters_start = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        col = col * 26 + ((text[i] & ~0x20) - 'A' + 1);
        if (col > MAX_COLUMNS)
            return false;
        ++i;
    }
    if (i == letters_start)
        return false;
    if (i < text.size() && text[i] == '$')
        ++i;
    int parsed_row = 0;
    if (!parse_int(text.substr(i), parsed_row) || parsed_row < 1 || parsed_row > MAX_ROWS)
        return false;
    column = static_cast<int>(col);
    row = parsed_row;
    return true;
}

std::string column_letters(int column) {
    std::string out;
    while (column > 0) {
        int rest = (column - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + rest));
        column = (column - 1) / 26;
    }
    return out;
}

std::string unescape_ooxml(std::string_view text) {
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned value = 0;
            auto hex = text.substr(i + 2, 4);
            auto result = std::from_chars(hex.data(), hex.data() + 4, value, 16);
            if (result.ec == std::errc() && result.ptr == hex.data() + 4) {
                append_utf8(out, static_cast<char32_t>(value));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool is_spreadsheet_element(pugi::xml_node node, std::string_view local) {
    return node.type() == pugi::node_element && local_name(node.name()) == local &&
           is_main_namespace(element_namespace(node));
}

Workbook::Workbook(Package package) : package_(std::move(package)) {
    load_workbook_part();
}

Workbook Workbook::open(const std::filesystem::path& path) {
    return Workbook(Package::open_file(path));
}

void Workbook::load_workbook_part() {
    workbook_part_ = package_.main_document();
    if (!package_.has_part(workbook_part_))
        throw WorkbookError("Missing part " + workbook_part_);
    std::string type = package_.content_type(workbook_part_);
    if (type.size() < 8 || type.compare(type.size() - 8, 8, "main+xml") != 0) {
        throw WorkbookError("Part " + workbook_part_ + " is not a spreadsheet workbook (content type \"" +
                            type + "\")");
    }
    pugi::xml_document document = package_.parse_part(workbook_part_);
    pugi::xml_node root = document.document_element();
    if (!is_spreadsheet_element(root, "workbook")) {
        throw WorkbookError("Part " + workbook_part_ + " is not a workbook part");
    }
    if (pugi::xml_node properties = first_child(root, "workbookPr")) {
        date1904_ = truthy(plain_attribute(properties, "date1904").value());
    }

    std::unordered_map<std::string, Relationship> by_id;
    std::string shared_strings_part;
    std::string styles_part;
    for (auto& rel : package_.relationships(workbook_part_)) {
        if (rel.external)
            continue;
        if (relationship_type_is(rel, "sharedStrings"))
            shared_strings_part = rel.target;
        if (relationship_type_is(rel, "styles"))
            styles_part = rel.target;
        by_id.emplace(rel.id, std::move(rel));
    }

    pugi::xml_node sheets = first_child(root, "sheets");
    for_each_child(sheets, "sheet", [&](pugi::xml_node sheet) {
        std::string name = plain_attribute(sheet, "name").value();
        pugi::xml_attribute id = namespaced_attribute(sheet, ns::RELATIONSHIPS, "id");
        if (!id)
            id = namespaced_attribute(sheet, ns::RELATIONSHIPS_STRICT, "id");
        auto rel = by_id.find(id.value());
        if (!id || rel == by_id.end()) {
            throw WorkbookError("Sheet \"" + name + "\" points to no part of " + workbook_part_);
        }
        // Chart and dialog sheets hold no cells.
        if (!relationship_type_is(rel->second, "worksheet"))
            return;
        if (!package_.has_part(rel->second.target))
            throw WorkbookError("Missing part " + rel->second.target);
        sheets_.push_back({name, rel->second.target});
    });

    if (!styles_part.empty() && package_.has_part(styles_part))
        load_styles(styles_part);
    if (!shared_strings_part.empty()) {
        strings_->parse = EarlyTask<SharedStrings>(
            [read = package_.part_reader(shared_strings_part), part = shared_strings_part] {
                return parse_shared_strings(as_utf8_xml(read(), part), part);
            });
    }
}

Workbook::SharedStrings Workbook::parse_shared_strings(std::string bytes, const std::string& part) {
    SharedStrings out;
    XmlScanner scanner = spreadsheet_scanner(bytes, part);
    bool is_table = false;
    std::string prefix;
    auto add = [&](std::string_view text, bool escaped) {
        if (!escaped) {
            out.spans.push_back({static_cast<std::uint32_t>(text.data() - bytes.data()),
                                 static_cast<std::uint32_t>(text.size()), false});
            return;
        }
        const std::size_t start = out.text.size();
        out.text += unescape_ooxml(text);
        out.spans.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(out.text.size() - start), true});
    };
    // Items of the usual shape are read on a short path; the scanner takes the others.
    auto read_plain = [&] { scanner.resume_at(read_plain_items(bytes, scanner.token_end(), prefix, add)); };
    for (XmlScanner::Token token = scanner.next(); token != XmlScanner::Token::End; token = scanner.next()) {
        if (token != XmlScanner::Token::StartElement)
            continue;
        if (scanner.depth() == 1) {
            is_table = is_main_element(scanner, "sst");
            prefix = scanner.name().substr(0, scanner.name().size() - scanner.local_name().size());
            int declared = 0;
            if (is_table && parse_int(scanner.plain_attribute("uniqueCount"), declared) && declared > 0) {
                // The declared count is only a hint; a hostile one must not reserve gigabytes.
                out.spans.reserve(
                    std::min<std::size_t>(static_cast<std::size_t>(declared), bytes.size() / 8 + 1));
            }
            if (is_table && !scanner.self_closing())
                read_plain();
        } else if (scanner.depth() == 2 && is_table && is_main_element(scanner, "si")) {
            std::size_t start = out.text.size();
            append_string_item(scanner, out.text);
            out.spans.push_back({static_cast<std::uint32_t>(start),
                                 static_cast<std::uint32_t>(out.text.size() - start), true});
            read_plain();
        }
    }
    // Checked once the whole part has been read, so that a malformed part says so first.
    if (!is_table)
        throw WorkbookError("Part " + part + " is not a shared-strings part");
    // The spans are offsets, so they hold in the moved text.
    out.xml = std::move(bytes);
    return out;
}

void Workbook::settle_shared_strings() const {
    PendingStrings& strings = *strings_;
    std::call_once(strings.settled, [&strings] {
        try {
            if (strings.parse.valid())
                strings.table = strings.parse.take();
        } catch (...) {
            strings.failure = std::current_exception();
        }
    });
    if (strings.failure)
        std::rethrow_exception(strings.failure);
}

void Workbook::load_styles(const std::string& part) {
    pugi::xml_document document = package_.parse_part(part);
    pugi::xml_node root = document.document_element();
    if (!is_spreadsheet_element(root, "styleSheet"))
        throw WorkbookError("Part " + part + " is not a styles part");
    std::unordered_map<int, bool> custom;
    for_each_child(first_child(root, "numFmts"), "numFmt", [&](pugi::xml_node format) {
        int id = 0;
        if (parse_int(plain_attribute(format, "numFmtId").value(), id)) {
            custom[id] = is_date_format_code(plain_attribute(format, "formatCode").value());
        }
    });
    for_each_child(first_child(root, "cellXfs"), "xf", [&](pugi::xml_node xf) {
        int id = 0;
        bool is_date = false;
        if (parse_int(plain_attribute(xf, "numFmtId").value(), id)) {
            auto found = custom.find(id);
            is_date = found != custom.end() ? found->second : is_builtin_date_format(id);
        }
        date_styles_.push_back(is_date);
    });
}

bool Workbook::is_date_style(int style_index) const {
    return style_index >= 0 && static_cast<std::size_t>(style_index) < date_styles_.size() &&
           date_styles_[static_cast<std::size_t>(style_index)];
}

// ---- Worksheets -------------------------------------------------------------------------

// The forward pass over a worksheet's text that records its rows and cells. Only the
// elements the reader uses are recognised (by namespace, at their place in the tree:
// worksheet > sheetData > row > c > v | is); everything else is passed over.
class Worksheet::Scan {
public:
    explicit Scan(Worksheet& sheet) : sheet_(sheet), scanner_(spreadsheet_scanner(sheet.xml_, sheet.part_)) {}
    void run();

private:
    using Token = XmlScanner::Token;

    ElementSpan start_span() const;
    void finish_span(ElementSpan& span) const;
    Span attribute_span(const XmlAttribute* attribute, std::uint8_t decoded_flag, std::uint8_t& flags);
    std::string_view attribute_text(const XmlAttribute* attribute);
    Span span_of(std::string_view raw) const;
    void start_row(std::string_view number, std::size_t xml_begin);
    void finish_row(std::size_t xml_end);
    void start_cell(std::string_view reference, Span type, Span style, std::uint8_t flags);
    void read_value(CellRecord& cell);
    void read_inline_string(CellRecord& cell);

    // The rows of sheetData as Excel and most writers lay them out, read without the
    // general scanner; see fast_rows.
    void prepare_fast_rows();
    void fast_rows();
    bool fast_row(const char*& at);
    bool fast_cell(const char*& at);

    Worksheet& sheet_;
    XmlScanner scanner_;
    std::string scratch_;
    int previous_row_ = 0;
    int previous_column_ = 0;
    bool rows_sorted_ = true;
    bool cells_sorted_ = true;
    // The qualified names of row, c and v under sheetData's prefix; empty when sheetData's
    // content is left to the general scanner.
    FastNames names_;
};

ElementSpan Worksheet::Scan::start_span() const {
    ElementSpan span;
    span.begin = scanner_.token_begin();
    span.start_tag_end = scanner_.token_end();
    span.self_closing = scanner_.self_closing();
    span.name = scanner_.name();
    return span;
}

void Worksheet::Scan::finish_span(ElementSpan& span) const {
    span.end_tag_begin = span.self_closing ? span.start_tag_end : scanner_.token_begin();
    span.end = scanner_.token_end();
}

// An attribute value: a span of the text itself unless it holds references.
Worksheet::Span Worksheet::Scan::attribute_span(const XmlAttribute* attribute, std::uint8_t decoded_flag,
                                                std::uint8_t& flags) {
    if (!attribute)
        return {};
    if (!attribute->has_references) {
        return {static_cast<std::uint32_t>(attribute->raw.data() - sheet_.xml_.data()),
                static_cast<std::uint32_t>(attribute->raw.size())};
    }
    std::size_t start = sheet_.decoded_.size();
    append_decoded(sheet_.decoded_, attribute->raw);
    flags |= decoded_flag;
    return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(sheet_.decoded_.size() - start)};
}

std::string_view Worksheet::Scan::attribute_text(const XmlAttribute* attribute) {
    if (!attribute)
        return {};
    if (!attribute->has_references)
        return attribute->raw;
    scratch_.clear();
    append_decoded(scratch_, attribute->raw);
    return scratch_;
}

// Positions past the last row or column are refused rather than wrapped or clamped: other
// programs would not open the sheet, and a row appended below one would overflow.
Worksheet::Span Worksheet::Scan::span_of(std::string_view raw) const {
    if (!raw.data())
        return {};
    return {static_cast<std::uint32_t>(raw.data() - sheet_.xml_.data()),
            static_cast<std::uint32_t>(raw.size())};
}

// Positions past the last row or column are refused rather than wrapped or clamped: other
// programs would not open the sheet, and a row appended below one would overflow.
void Worksheet::Scan::start_row(std::string_view number, std::size_t xml_begin) {
    RowRecord row;
    number = trim_view(number);
    if (!parse_int(number, row.index) || row.index < 1) {
        if (all_digits(number) && number.find_first_not_of('0') != std::string_view::npos)
            row.index = MAX_ROWS + 1;
        else
            row.index = previous_row_ + 1;
    }
    if (row.index > MAX_ROWS) {
        throw WorkbookError("Part " + sheet_.part_ + " has row " +
                            (number.empty() ? std::to_string(row.index) : std::string(number)) +
                            ", beyond the last row of a worksheet (" + std::to_string(MAX_ROWS) + ")");
    }
    if (row.index < previous_row_)
        rows_sorted_ = false;
    previous_row_ = row.index;
    row.xml_begin = xml_begin;
    row.first_cell = static_cast<std::uint32_t>(sheet_.cells_.size());
    sheet_.rows_.push_back(row);
    previous_column_ = 0;
    cells_sorted_ = true;
}

void Worksheet::Scan::finish_row(std::size_t xml_end) {
    RowRecord& row = sheet_.rows_.back();
    row.xml_end = xml_end;
    row.cell_count = static_cast<std::uint32_t>(sheet_.cells_.size() - row.first_cell);
    if (!cells_sorted_) {
        std::stable_sort(sheet_.cells_.begin() + row.first_cell, sheet_.cells_.end(),
                         [](const CellRecord& a, const CellRecord& b) { return a.column < b.column; });
    }
}

void Worksheet::Scan::start_cell(std::string_view reference, Span type, Span style, std::uint8_t flags) {
    CellRecord cell;
    int ignored_row = 0;
    if (!parse_cell_reference(reference, cell.column, ignored_row)) {
        if (has_reference_shape(reference)) {
            throw WorkbookError("Part " + sheet_.part_ + " has cell " + std::string(reference) +
                                ", outside a worksheet (A1:" + column_letters(MAX_COLUMNS) +
                                std::to_string(MAX_ROWS) + ")");
        }
        cell.column = previous_column_ + 1;
        if (cell.column > MAX_COLUMNS) {
            throw WorkbookError("Part " + sheet_.part_ +
                                " has a cell beyond the last column of a worksheet (" +
                                column_letters(MAX_COLUMNS) + ")");
        }
    }
    if (cell.column < previous_column_)
        cells_sorted_ = false;
    previous_column_ = cell.column;
    cell.type = type;
    cell.style = style;
    cell.flags = flags;
    sheet_.cells_.push_back(cell);
}

// ---- The rows as Excel writes them ------------------------------------------------------
//
// Nearly every sheet holds rows of the one shape Excel, openpyxl and xlsxwriter write:
//   <row r=".." ...><c r=".." s=".." t=".."><v>text</v></c>...</row>
// with sheetData's own prefix, no namespace declarations, no references and no comments.
// fast_rows reads such rows directly, with the checks of well-formedness the general
// scanner makes on them (quoted attributes, blanks between them, no '<' in a value, end
// tags matching). At the first row of any other shape it stops at that row's start and
// the general scanner takes over; once that row is done, fast_rows tries again.

void Worksheet::Scan::prepare_fast_rows() {
    // sheetData was just started: its prefix names the main namespace.
    const std::string_view name = scanner_.name();
    const std::string prefix(name.substr(0, name.size() - scanner_.local_name().size()));
    if (scanner_.self_closing() || scanner_.attributes().size() > 0)
        return;  // a sheetData with attributes may declare namespaces: left to the scanner
    names_ = fast_names(prefix);
}

void Worksheet::Scan::fast_rows() {
    if (names_.row.empty())
        return;
    const char* const begin = sheet_.xml_.data();
    const char* const end = begin + sheet_.xml_.size();
    const char* at = begin + scanner_.token_end();
    for (;;) {
        skip_fast_blanks(at);
        if (at >= end || *at != '<' || !at_name(at + 1, end, names_.row))
            break;
        const std::size_t rows = sheet_.rows_.size(), cells = sheet_.cells_.size();
        const int previous_row = previous_row_;
        const bool rows_sorted = rows_sorted_;
        const char* row_start = at;
        if (!fast_row(at)) {
            sheet_.rows_.resize(rows);
            sheet_.cells_.resize(cells);
            previous_row_ = previous_row;
            rows_sorted_ = rows_sorted;
            at = row_start;
            break;
        }
    }
    scanner_.resume_at(static_cast<std::size_t>(at - begin));
}

bool Worksheet::Scan::fast_row(const char*& at) {
    const char* const end = sheet_.xml_.data() + sheet_.xml_.size();
    const std::size_t xml_begin = static_cast<std::size_t>(at - sheet_.xml_.data());
    at += 1 + names_.row.size();
    FastAttributes attributes;
    if (!take_attributes(at, end, attributes))
        return false;
    start_row(attributes.r, xml_begin);
    if (!attributes.self_closing) {
        for (;;) {
            skip_fast_blanks(at);
            if (take_short_tag(at, end, names_.row_end) || take_end_tag(at, end, names_.row))
                break;
            if (at >= end || *at != '<' || !at_name(at + 1, end, names_.cell) || !fast_cell(at))
                return false;
        }
    }
    finish_row(static_cast<std::size_t>(at - sheet_.xml_.data()));
    return true;
}

bool Worksheet::Scan::fast_cell(const char*& at) {
    const char* const end = sheet_.xml_.data() + sheet_.xml_.size();
    at += 1 + names_.cell.size();
    FastAttributes attributes;
    if (!take_attributes(at, end, attributes))
        return false;
    start_cell(attributes.r, span_of(attributes.t), span_of(attributes.s), 0);
    if (attributes.self_closing)
        return true;
    CellRecord& cell = sheet_.cells_.back();
    std::string_view value;
    bool has_value = false;
    if (attributes.t == "inlineStr") {
        if (!take_plain_inline_string(at, end, names_, value))
            return false;
        has_value = true;
    } else if (!take_plain_values(at, end, names_, value, has_value)) {
        return false;
    }
    if (has_value) {
        cell.value = span_of(value);
        cell.flags |= HasValue;
    }
    return true;
}

// The <v> just started: one plain piece of text is kept as a span of the sheet's text,
// anything else (references, CDATA around text) is put together beside it.
void Worksheet::Scan::read_value(CellRecord& cell) {
    std::string& decoded = sheet_.decoded_;
    bool pieces = false;
    walk_content(scanner_, skip_element, [&](const XmlScanner& text) {
        if (!pieces && !text.text_needs_decoding()) {
            cell.value = {static_cast<std::uint32_t>(text.text().data() - sheet_.xml_.data()),
                          static_cast<std::uint32_t>(text.text().size())};
            pieces = true;
            return;
        }
        if (!(cell.flags & ValueDecoded)) {
            std::size_t start = decoded.size();
            decoded.append(sheet_.view(cell.value, false));
            cell.value = {static_cast<std::uint32_t>(start), 0};
            cell.flags |= ValueDecoded;
        }
        text.append_text(decoded);
        pieces = true;
    });
    if (cell.flags & ValueDecoded)
        cell.value.size = static_cast<std::uint32_t>(decoded.size() - cell.value.offset);
    cell.flags |= HasValue;
}

void Worksheet::Scan::read_inline_string(CellRecord& cell) {
    std::size_t start = sheet_.decoded_.size();
    append_string_item(scanner_, sheet_.decoded_);
    cell.value = {static_cast<std::uint32_t>(start),
                  static_cast<std::uint32_t>(sheet_.decoded_.size() - start)};
    cell.flags |= HasValue | ValueDecoded;
}

void Worksheet::Scan::run() {
    bool is_worksheet = false;
    bool in_sheet_data = false, in_row = false, in_cell = false, inline_cell = false;
    std::optional<ElementSpan>* open_span = nullptr;  // the recorded child of the worksheet
    for (Token token = scanner_.next(); token != Token::End; token = scanner_.next()) {
        const std::size_t depth = scanner_.depth();
        if (token == Token::StartElement) {
            if (depth == 1) {
                is_worksheet = is_main_element(scanner_, "worksheet");
            } else if (depth == 2 && is_worksheet) {
                if (!sheet_.sheet_data_ && is_main_element(scanner_, "sheetData")) {
                    open_span = &sheet_.sheet_data_;
                    in_sheet_data = true;
                } else if (is_main_element(scanner_, "dimension")) {
                    open_span = &sheet_.dimension_;
                }
                if (open_span)
                    *open_span = start_span();
                if (in_sheet_data) {
                    prepare_fast_rows();
                    fast_rows();
                }
            } else if (depth == 3 && in_sheet_data && is_main_element(scanner_, "row")) {
                start_row(attribute_text(scanner_.find_plain_attribute("r")), scanner_.token_begin());
                in_row = true;
            } else if (depth == 4 && in_row && is_main_element(scanner_, "c")) {
                std::uint8_t flags = 0;
                const Span type = attribute_span(scanner_.find_plain_attribute("t"), TypeDecoded, flags);
                const Span style = attribute_span(scanner_.find_plain_attribute("s"), StyleDecoded, flags);
                start_cell(attribute_text(scanner_.find_plain_attribute("r")), type, style, flags);
                in_cell = true;
                inline_cell = sheet_.view(sheet_.cells_.back().type,
                                          sheet_.cells_.back().flags & TypeDecoded) == "inlineStr";
            } else if (depth == 5 && in_cell && !(sheet_.cells_.back().flags & HasValue)) {
                // A cell's value is its first <v>, or for an inline string its first <is>.
                CellRecord& cell = sheet_.cells_.back();
                if (inline_cell && is_main_element(scanner_, "is"))
                    read_inline_string(cell);
                else if (!inline_cell && is_main_element(scanner_, "v"))
                    read_value(cell);
            }
        } else if (token == Token::EndElement) {
            if (depth == 2 && open_span) {
                finish_span(**open_span);
                open_span = nullptr;
                in_sheet_data = false;
            } else if (depth == 3 && in_row) {
                finish_row(scanner_.token_end());
                in_row = false;
                fast_rows();
            } else if (depth == 4) {
                in_cell = false;
            }
        }
    }
    // Checked once the whole part has been read, so that a malformed part says so first.
    if (!is_worksheet)
        throw WorkbookError("Part " + sheet_.part_ + " is not a worksheet");
    if (!rows_sorted_) {
        std::stable_sort(sheet_.rows_.begin(), sheet_.rows_.end(),
                         [](const RowRecord& a, const RowRecord& b) { return a.index < b.index; });
    }
}

Worksheet::Worksheet(std::string xml, std::string part) : xml_(std::move(xml)), part_(std::move(part)) {
    // Spans are 32-bit offsets; parts are capped far below that when read from a package.
    if (xml_.size() > UINT32_MAX / 2)
        throw WorkbookError("Part " + part_ + " is too large");
    // Room for as many records as the densest usual sheets hold, so they never move while
    // growing; pages of it that stay unused are never touched, so cost nothing.
    cells_.reserve(xml_.size() / 20);
    rows_.reserve(xml_.size() / 64);
    Scan(*this).run();
}

Worksheet Workbook::read_worksheet(std::size_t index) {
    const SheetInfo& sheet = sheets_.at(index);
    return Worksheet(as_utf8_xml(package_.read_part(sheet.part), sheet.part), sheet.part);
}

void Workbook::decode_cell(const Worksheet& sheet, const Worksheet::CellRecord& record,
                           CellValue& out) const {
    out.kind = CellKind::Empty;
    out.text = {};
    if (!(record.flags & Worksheet::HasValue))
        return;
    decode_value(sheet.view(record.type, record.flags & Worksheet::TypeDecoded),
                 sheet.view(record.style, record.flags & Worksheet::StyleDecoded),
                 sheet.view(record.value, record.flags & Worksheet::ValueDecoded), out);
}

// The shared string `index` as the cell's text; the cell stays empty for a dangling index.
[[gnu::always_inline]] inline void Workbook::shared_string_value(std::size_t index, CellValue& out) const {
    const SharedStrings& table = strings_->table;
    if (index >= table.spans.size())
        return;
    const Span& text = table.spans[index];
    // Spans were made inside their buffer when the strings were read.
    out.kind = CellKind::Text;
    out.text = std::string_view((text.decoded ? table.text : table.xml).data() + text.offset, text.size);
}

// A cell of kind `kind` other than a number's; false for a kind read as a number.
bool Workbook::decode_typed_value(std::string_view kind, std::string_view value, CellValue& out) const {
    if (kind.size() == 1 && kind[0] == 's') {
        int index = -1;
        // A dangling index is a malformed cell: it contributes nothing rather than failing the read.
        if ((parse_int(value, index) || parse_int(trim_view(value), index)) && index >= 0)
            shared_string_value(static_cast<std::size_t>(index), out);
        return true;
    }
    if (kind == "inlineStr") {
        out.kind = CellKind::Text;
        out.text = value;
        return true;
    }
    if (kind == "str") {
        out.kind = CellKind::Text;
        out.set_text(unescape_ooxml(value));
        return true;
    }
    if (kind == "b") {
        out.kind = CellKind::Boolean;
        out.boolean = truthy(value);
        return true;
    }
    if (kind == "e") {
        out.kind = CellKind::Error;
        out.text = value;
        return true;
    }
    if (kind == "d") {
        CellValue parsed = iso_date_value(value);
        out.kind = parsed.kind;
        out.date_time = parsed.date_time;
        return true;
    }
    return false;
}

void Workbook::decode_value(std::string_view kind, std::string_view style, std::string_view value,
                            CellValue& out) const {
    // A number carries no kind (or "n"): it skips the compares of the others. A shared
    // string's index in digits only, as nearly all are, is looked up here.
    if (!kind.empty()) {
        std::int64_t index = 0;
        if (kind.size() == 1 && kind[0] == 's' && parse_small_digits(value, index)) {
            shared_string_value(static_cast<std::size_t>(index), out);
            return;
        }
        if (decode_typed_value(kind, value, out))
            return;
    }
    number_value(value, out);
    int style_index = 0;
    if (out.kind != CellKind::Empty && !style.empty() && parse_int(style, style_index) &&
        is_date_style(style_index)) {
        // Serials beyond year 9999 or not finite cannot be dates; keep them as numbers.
        if (out.kind == CellKind::Integer) {
            if (out.integer >= 0 && out.integer < LAST_SERIAL) {
                out.kind = CellKind::DateTime;
                out.date_time = serial_day_to_datetime(out.integer, date1904_);
            }
        } else if (std::isfinite(out.real) && out.real >= 0 && out.real < LAST_SERIAL) {
            out.kind = CellKind::DateTime;
            out.date_time = serial_to_datetime(out.real, date1904_);
        }
    }
}

void Workbook::decode_row(const Worksheet& sheet, const Worksheet::RowRecord& row, std::vector<Cell>& buffer,
                          const std::vector<bool>* decode_columns) const {
    if (buffer.size() < row.cell_count)
        buffer.resize(row.cell_count);
    const bool filtered = decode_columns && !decode_columns->empty();
    for (std::uint32_t i = 0; i < row.cell_count; ++i) {
        const Worksheet::CellRecord& record = sheet.cell(row.first_cell + i);
        Cell& cell = buffer[i];
        cell.column = record.column;
        cell.style = sheet.view(record.style, record.flags & Worksheet::StyleDecoded);
        cell.type = sheet.view(record.type, record.flags & Worksheet::TypeDecoded);
        const auto column = static_cast<std::size_t>(record.column);
        if (filtered && (column >= decode_columns->size() || !(*decode_columns)[column]))
            cell.value.kind = CellKind::Empty;
        else
            decode_cell(sheet, record, cell.value);
    }
}

std::size_t Workbook::read_rows(std::size_t index, const RunLimits& limits, const RowVisit& visit,
                                const std::function<void()>& restart) {
    const SheetInfo& info = sheets_.at(index);
    std::string xml = as_utf8_xml(package_.read_part(info.part), info.part);
    settle_shared_strings();
    bool visited = false;
    std::size_t runs = 1;
    if (stream_rows(xml, info.part, limits, visit, visited, runs))
        return runs;
    if (visited)
        restart();
    Worksheet sheet(std::move(xml), info.part);
    for_each_row(sheet, [&](const SheetRow& row) { return visit(0, row); });
    return 1;
}

void Workbook::visit_rows(std::size_t index, const std::function<bool(const SheetRow&)>& visit,
                          const std::function<void()>& restart) {
    read_rows(
        index, RunLimits{}, [&](std::size_t, const SheetRow& row) { return visit(row); }, restart);
}

std::size_t Workbook::visit_row_runs(std::size_t index, const RunLimits& limits, const RunVisit& visit,
                                     const std::function<void()>& restart) {
    return read_rows(
        index, limits,
        [&](std::size_t run, const SheetRow& row) {
            visit(run, row);
            return true;
        },
        restart);
}

namespace {

// One run of consecutive rows of a sheet being streamed, with what its reading found.
// Runs read at once sit in one array, so each keeps a cache line of its own.
struct alignas(64) RowRun {
    std::size_t index = 0;
    const char* first = nullptr;  // where its rows start
    const char* stop = nullptr;   // the next run's first row; null for the last run
    const char* end = nullptr;    // where its rows ended; null when something else came first
    std::int64_t first_row = 0, last_row = 0;
    bool visited = false, visiting = true;
    std::vector<Cell> cells;
};

// The runs the rows from `first` (just inside sheetData) are read in: cut at rows written
// `<row r="` found from each even share of the text on, so that the cuts cost one search
// each. A cut that is not where a row starts (inside a comment, say) is found out when the
// run before it does not end there exactly.
std::vector<RowRun> plan_runs(const char* first, const char* end, bool unprefixed,
                              const Workbook::RunLimits& limits) {
    std::vector<RowRun> runs(1);
    runs[0].first = first;
    if (!unprefixed || limits.most < 2)
        return runs;
    const std::string_view rest(first, static_cast<std::size_t>(end - first));
    const std::size_t rows_end = rest.rfind("</sheetData>");
    if (rows_end == std::string_view::npos)
        return runs;
    const std::string_view rows = rest.substr(0, rows_end);
    const std::size_t count = std::min(limits.most, rows.size() / std::max<std::size_t>(limits.min_bytes, 1));
    for (std::size_t k = 1; k < count; ++k) {
        const auto previous = static_cast<std::size_t>(runs.back().first - first);
        const std::size_t cut = rows.find("<row r=\"", std::max(rows.size() / count * k, previous + 1));
        if (cut == std::string_view::npos)
            break;
        runs.back().stop = first + cut;
        RowRun& next = runs.emplace_back();
        next.index = runs.size() - 1;
        next.first = first + cut;
    }
    return runs;
}

// One <row> of the usual shape at `at`, its cells decoded into the run's buffer and
// visited; false when it has another shape or comes before the run's previous row.
template <typename Decode, typename Visit>
bool stream_row(const char*& at, const char* begin, const char* end, const FastNames& names, RowRun& run,
                const Decode& decode, const Visit& visit) {
    const bool unprefixed = names.cell.size() == 1;
    SheetRow row;
    row.xml_begin = static_cast<std::size_t>(at - begin);
    FastAttributes attributes;
    if (!(unprefixed && take_usual_row_start(at, end, attributes.r)))
        at += 1 + names.row.size();
    std::int64_t number = 0;
    if (!take_attributes(at, end, attributes) || !parse_small_digits(attributes.r, number) || number < 1 ||
        number > MAX_ROWS || number < run.last_row)
        return false;
    if (run.last_row == 0)
        run.first_row = number;
    run.last_row = number;
    std::vector<Cell>& cells = run.cells;
    std::size_t count = 0;
    int previous_column = 0;
    while (!attributes.self_closing) {
        skip_fast_blanks(at);
        // A cell first: a row has one end and usually several cells.
        UsualCell usual;
        if (!(unprefixed && take_usual_cell(at, end, usual))) {
            if (take_short_tag(at, end, names.row_end) || take_end_tag(at, end, names.row))
                break;
            if (!take_fast_cell(at, end, names, usual))
                return false;
        }
        if (usual.column < previous_column)
            return false;
        previous_column = usual.column;
        if (count == cells.size())
            cells.emplace_back();
        Cell& cell = cells[count++];
        cell.column = usual.column;
        cell.style = usual.s;
        cell.type = usual.t;
        cell.value.kind = CellKind::Empty;
        cell.value.text = {};
        if (usual.has_value)
            decode(cell.type, cell.style, usual.value, cell.value);
    }
    row.index = static_cast<int>(number);
    row.xml_end = static_cast<std::size_t>(at - begin);
    row.cells = cells.data();
    row.cell_count = count;
    if (run.visiting) {
        run.visited = true;
        run.visiting = visit(run.index, row);
    }
    return true;
}

// The rows of one run: up to the next run's first row exactly, or for the last run as far
// as rows go. The run's end stays null when anything but a usual row comes first.
template <typename Decode, typename Visit>
void stream_run(const char* begin, const char* end, const FastNames& names, RowRun& run, const Decode& decode,
                const Visit& visit) {
    const char* at = run.first;
    for (;;) {
        skip_fast_blanks(at);
        if (run.stop && at >= run.stop) {
            if (at == run.stop)
                run.end = at;
            return;
        }
        if (at >= end || *at != '<' || !at_name(at + 1, end, names.row)) {
            if (!run.stop)
                run.end = at;
            return;
        }
        if (!stream_row(at, begin, end, names, run, decode, visit))
            return;
    }
}

}  // namespace

// One pass over a worksheet whose sheetData holds only rows of the usual shape, rows and
// cells ascending: each row is decoded and visited as soon as it is scanned, in runs read
// at once as `limits` allows. Everything around the rows goes through the general scanner,
// so the part gets every check it gets when read as a Worksheet. False at the first thing
// the Worksheet must handle (another row shape, rows or cells out of order, a reference
// that is not a cell's, a different root), leaving the part to it; a part that is not
// well-formed throws.
bool Workbook::stream_rows(const std::string& xml, const std::string& part, const RunLimits& limits,
                           const RowVisit& visit, bool& visited, std::size_t& runs) const {
    using Token = XmlScanner::Token;
    if (xml.size() > UINT32_MAX / 2)
        return false;
    XmlScanner scanner = spreadsheet_scanner(xml, part);
    const char* const begin = xml.data();
    const char* const end = begin + xml.size();
    bool is_worksheet = false, seen_sheet_data = false, in_sheet_data = false;
    auto decode = [this](std::string_view kind, std::string_view style, std::string_view value,
                         CellValue& out) { decode_value(kind, style, value, out); };

    for (Token token = scanner.next(); token != Token::End; token = scanner.next()) {
        const std::size_t depth = scanner.depth();
        if (token == Token::EndElement && depth == 2) {
            in_sheet_data = false;
        } else if (token != Token::StartElement) {
            continue;
        } else if (depth == 1) {
            is_worksheet = is_main_element(scanner, "worksheet");
            if (!is_worksheet)
                return false;
        } else if (depth == 2 && !seen_sheet_data && is_main_element(scanner, "sheetData")) {
            seen_sheet_data = true;
            if (scanner.self_closing())
                continue;
            if (!scanner.attributes().empty())
                return false;
            in_sheet_data = true;
            const std::string_view name = scanner.name();
            const FastNames names = fast_names(name.substr(0, name.size() - scanner.local_name().size()));
            std::vector<RowRun> pieces =
                plan_runs(begin + scanner.token_end(), end, names.cell.size() == 1, limits);
            run_at_once(pieces.size(), [&](std::size_t k) {
                // A failure inside a run leaves it unfinished, which sends the sheet to the
                // general reading: that meets the failure again where it belongs, or not at
                // all when it came from text that only looked like rows.
                try {
                    stream_run(begin, end, names, pieces[k], decode, visit);
                } catch (...) {
                    pieces[k].end = nullptr;
                }
            });
            for (const RowRun& run : pieces)
                visited |= run.visited;
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                if (!pieces[k].end || (k > 0 && pieces[k].first_row < pieces[k - 1].last_row))
                    return false;
            }
            runs = pieces.size();
            scanner.resume_at(static_cast<std::size_t>(pieces.back().end - begin));
        } else if (depth == 3 && in_sheet_data && is_main_element(scanner, "row")) {
            return false;  // a row after something other than rows
        }
    }
    return is_worksheet;
}

SheetData Workbook::read_sheet(const Worksheet& sheet) const {
    SheetData out;
    for_each_row(sheet, [&](const SheetRow& row) {
        Row copy;
        copy.index = row.index;
        copy.xml_begin = row.xml_begin;
        copy.xml_end = row.xml_end;
        copy.cells.assign(row.begin(), row.end());
        for (auto& cell : copy.cells) {
            cell.value.own();
            out.max_column = std::max(out.max_column, cell.column);
        }
        if (!copy.cells.empty())
            out.max_row = std::max(out.max_row, row.index);
        out.rows.push_back(std::move(copy));
    });
    return out;
}

}  // namespace bv::xlsx
