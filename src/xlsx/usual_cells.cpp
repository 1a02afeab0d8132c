/*
 * Reads the attributes and content of cells straight from the bytes, against tag names built
 * beforehand for one namespace prefix. take_fast_cell takes the start tag through take_attributes,
 * then hands the content to the inline string or the plain value reader according to the t
 * attribute. The views handed out point into the scanned text and last only as long as it does.
 * After a false return the position may have moved and the outputs may be partly set, so a caller
 * that falls back must have kept its own starting position.
 */
#include "xlsx/usual_cells.h"

namespace bv::xlsx::detail {

// Each pass starts right after the tag name or a closing quote, where only the tag's end or a
// blank is accepted. From ` r="B2" s="2">` it sets r to B2 and s to 2, and leaves the position
// after the '>'.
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
        // Blanks may also precede the tag's end, as in `s="2" />`; the top of the loop handles
        // that.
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
        // A namespace declaration could change what the prefix means, and the names compared here
        // rest on that prefix.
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
            // Stopping at '<' and '&' as well makes the quote check below refuse values that hold
            // them.
            while (at < end && *at != quote && *at != '<' && *at != '&')
                ++at;
        }
        if (*at != quote)
            return false;
        const std::string_view raw(value, static_cast<std::size_t>(at - value));
        ++at;
        // Longer names, such as spans, are checked for form and passed over.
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

// The prefix must bring its own colon: "x:" gives x:row and <x:is>, and an empty prefix gives the
// bare names.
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

// Expects the position just after the cell's start tag. Blanks are skipped between tags but not
// inside the text, where they belong to the value.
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
    // "_x" may begin an escape such as _x000D_, which a plain view of the bytes cannot decode.
    if (value.find("_x") != std::string_view::npos || !take_end_tag(at, end, names.text))
        return false;
    skip_fast_blanks(at);
    if (!take_end_tag(at, end, names.inline_string))
        return false;
    skip_fast_blanks(at);
    return take_end_tag(at, end, names.cell);
}

// The caller must pass has_value as false, or the first <v> is not stored. An empty <v></v> still
// sets it, with an empty value.
bool take_plain_values(const char*& at, const char* end, const FastNames& names, std::string_view& value,
                       bool& has_value) {
    for (;;) {
        skip_fast_blanks(at);
        if (take_short_tag(at, end, names.cell_end) || take_end_tag(at, end, names.cell))
            return true;
        if (!take_short_tag(at, end, names.value_start)) {
            // The name plus two bytes covers '<' and '>', so for "v" at least three bytes must
            // remain.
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
        // Later values are read but dropped: <v>1</v><v>2</v></c> yields 1.
        if (!has_value) {
            value = piece;
            has_value = true;
        }
    }
}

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
    // A self-closed cell has no content to read, so has_value stays false whatever its type says.
    if (attributes.self_closing)
        return true;
    if (attributes.t == "inlineStr") {
        // Set before the text is read, so an empty inline string still counts as a value.
        out.has_value = true;
        return take_plain_inline_string(at, end, names, out.value);
    }
    return take_plain_values(at, end, names, out.value, out.has_value);
}

}  // namespace bv::xlsx::detail
