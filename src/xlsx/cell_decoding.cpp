#include "xlsx/cell_decoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/clock.h"
#include "common/text.h"
#include "xlsx/shared_strings.h"

namespace bv::xlsx::detail {

namespace {

// Stored numbers keep their written kind: "7" is a whole number, "7.0" and "7E0" reals.
void number_value(std::string_view text, CellView& out) {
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

void iso_date_value(std::string_view text, CellView& out) {
    LocalDateTime parsed;
    if (!parse_iso_datetime(trim_view(text), parsed)) {
        out.kind = CellKind::Empty;
        return;
    }
    out.kind = CellKind::DateTime;
    out.date_time = {parsed.year,   parsed.month,  parsed.day,        parsed.hour,
                     parsed.minute, parsed.second, parsed.microsecond};
}

// The shared string `index` as the cell's text; the cell stays empty for a dangling index.
[[gnu::always_inline]] inline void shared_string_value(const CellContext& context, std::size_t index,
                                                       CellView& out) {
    if (!context.strings || index >= context.strings->size())
        return;
    out.kind = CellKind::Text;
    out.text = context.strings->at(index);
}

// A cell of kind `kind` other than a number's; false for a kind read as a number.
bool decode_typed_value(const CellContext& context, std::string_view kind, std::string_view value,
                        CellView& out, TextArena& arena) {
    if (kind.size() == 1 && kind[0] == 's') {
        int index = -1;
        // A dangling index is a malformed cell: it contributes nothing rather than failing the read.
        if ((parse_int(value, index) || parse_int(trim_view(value), index)) && index >= 0)
            shared_string_value(context, static_cast<std::size_t>(index), out);
        return true;
    }
    if (kind == "inlineStr") {
        out.kind = CellKind::Text;
        out.text = value;
        return true;
    }
    if (kind == "str") {
        out.kind = CellKind::Text;
        if (value.find("_x") == std::string_view::npos)
            out.text = value;
        else
            out.text = arena.emplace_back(unescape_ooxml(value));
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
        iso_date_value(value, out);
        return true;
    }
    return false;
}

bool is_date_style(const CellContext& context, int style_index) {
    return context.date_styles && style_index >= 0 &&
           static_cast<std::size_t>(style_index) < context.date_styles->size() &&
           (*context.date_styles)[static_cast<std::size_t>(style_index)];
}

}  // namespace

bool parse_int_slow(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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

void decode_value(const CellContext& context, std::string_view kind, std::string_view style,
                  std::string_view value, CellView& out, TextArena& arena) {
    // A number carries no kind (or "n"): it skips the compares of the others. A shared
    // string's index in digits only, as nearly all are, is looked up here.
    if (!kind.empty()) {
        std::int64_t index = 0;
        if (kind.size() == 1 && kind[0] == 's' && parse_small_digits(value, index)) {
            shared_string_value(context, static_cast<std::size_t>(index), out);
            return;
        }
        if (decode_typed_value(context, kind, value, out, arena))
            return;
    }
    number_value(value, out);
    int style_index = 0;
    if (out.kind != CellKind::Empty && !style.empty() && parse_int(style, style_index) &&
        is_date_style(context, style_index)) {
        // Serials beyond year 9999 or not finite cannot be dates; keep them as numbers.
        if (out.kind == CellKind::Integer) {
            if (out.integer >= 0 && out.integer < LAST_SERIAL) {
                out.kind = CellKind::DateTime;
                out.date_time = serial_day_to_datetime(out.integer, context.date1904);
            }
        } else if (std::isfinite(out.real) && out.real >= 0 && out.real < LAST_SERIAL) {
            out.kind = CellKind::DateTime;
            out.date_time = serial_to_datetime(out.real, context.date1904);
        }
    }
}

}  // namespace bv::xlsx::detail
