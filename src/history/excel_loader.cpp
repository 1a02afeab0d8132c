#include "history/excel_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/unicode.h"
#include "xlsx/xlsx_workbook.h"

namespace bv {

namespace {

void append_whole(Numbers& out, std::int64_t value) {
    // Numbers that do not fit an int lie outside every game's range; they are dropped.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        out.push_back(static_cast<int>(value));
    }
}

// Length of the white-space character at pos, 0 when there is none; ASCII first, as
// nearly every cell holds only ASCII.
std::size_t list_blank_length(std::string_view text, std::size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80)
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) ? 1 : 0;
    std::size_t length = 1;
    auto code_point = decode_utf8_at(text, pos, length);
    return code_point && is_unicode_space(*code_point) ? length : 0;
}

// The value of the decimal digit of any script at pos and its length in bytes.
std::optional<int> list_digit_at(std::string_view text, std::size_t pos, std::size_t& length) {
    const char c = text[pos];
    length = 1;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (static_cast<unsigned char>(c) < 0x80)
        return std::nullopt;
    auto code_point = decode_utf8_at(text, pos, length);
    return code_point ? decimal_digit_value(*code_point) : std::nullopt;
}

[[gnu::always_inline]] inline bool is_ascii_list_blank(unsigned char c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
}

enum class AsciiList { Read, NotAList, NotAscii };

// The list reading below for the texts nearly every cell holds, ASCII only: a byte past
// ASCII, which may be a blank or digit of another script, leaves the text to it.
AsciiList append_ascii_number_list(Numbers& out, std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    auto not_a_list = [&] {
        return at < end && static_cast<unsigned char>(*at) >= 0x80 ? AsciiList::NotAscii
                                                                   : AsciiList::NotAList;
    };
    auto skip_blanks = [&] {
        while (at < end && is_ascii_list_blank(static_cast<unsigned char>(*at)))
            ++at;
    };
    for (;;) {
        unsigned digit = 0;
        // Blanks are rare: looked for only where a digit or a comma is not.
        if (at == end || (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) > 9) {
            skip_blanks();
            if (at == end || (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) > 9)
                return not_a_list();
        }
        std::int64_t value = digit;
        while (++at < end && (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9) {
            if (value <= std::numeric_limits<int>::max())
                value = value * 10 + digit;
        }
        if (at < end && *at != ',') {
            skip_blanks();
            if (at < end && *at != ',')
                return not_a_list();
        }
        if (value <= std::numeric_limits<int>::max())
            out.push_back(static_cast<int>(value));
        if (at == end)
            return AsciiList::Read;
        ++at;
    }
}

// A text of whole numbers separated by commas, blanks allowed around each ("1, 5 ,10"),
// contributes its numbers; any other text contributes none. This is the pattern
// "^\s*\d+(?:\s*,\s*\d+)*\s*$" with Unicode blanks and digits, as text copied from web
// pages carries U+00A0. Checked and read in one pass.
void append_number_list(Numbers& out, std::string_view text) {
    const std::size_t kept = out.size();
    const AsciiList ascii = append_ascii_number_list(out, text);
    if (ascii == AsciiList::Read)
        return;
    out.resize(kept);
    if (ascii == AsciiList::NotAList)
        return;
    std::size_t pos = 0;
    auto skip_blanks = [&] {
        while (pos < text.size()) {
            std::size_t blank = list_blank_length(text, pos);
            if (blank == 0)
                return;
            pos += blank;
        }
    };
    skip_blanks();
    for (;;) {
        // Summed by hand; a run past an int's range is dropped whole, as a number no game uses.
        std::int64_t value = 0;
        bool any_digit = false;
        std::size_t length = 1;
        while (pos < text.size()) {
            auto digit = list_digit_at(text, pos, length);
            if (!digit)
                break;
            if (value <= std::numeric_limits<int>::max())
                value = value * 10 + *digit;
            any_digit = true;
            pos += length;
        }
        if (!any_digit) {
            out.resize(kept);
            return;
        }
        append_whole(out, value);
        skip_blanks();
        if (pos == text.size())
            return;
        if (text[pos] != ',') {
            out.resize(kept);
            return;
        }
        ++pos;
        skip_blanks();
    }
}

void append_cell_numbers(Numbers& out, const xlsx::CellView& cell) {
    switch (cell.kind) {
        case xlsx::CellKind::Integer:
            append_whole(out, cell.integer);
            break;
        case xlsx::CellKind::Real:
            if (std::isfinite(cell.real) && cell.real == std::trunc(cell.real) &&
                std::fabs(cell.real) < 1e15) {
                append_whole(out, static_cast<std::int64_t>(cell.real));
            }
            break;
        case xlsx::CellKind::Text:
            append_number_list(out, cell.text);
            break;
        default:
            break;
    }
}

// Visits the numbers of each data row (every row below the header) of every worksheet,
// in workbook order: visit(numbers) gathers them. A sheet that has to be read again from
// its first row (see Workbook::visit_rows) drops what its rows gave first.
template <typename Sink, typename Visit>
void for_each_data_row(const std::filesystem::path& file_path, Sink& out, Visit&& visit) {
    xlsx::Workbook workbook = xlsx::Workbook::open(file_path);
    Numbers numbers;
    for (std::size_t i = 0; i < workbook.worksheets().size(); ++i) {
        const std::size_t kept = out.size();
        workbook.visit_rows(
            i,
            [&](const xlsx::SheetRow& row) {
                if (row.index < 2)
                    return true;
                numbers.clear();
                for (const auto& cell : row)
                    append_cell_numbers(numbers, cell.value);
                visit(out, numbers);
                return true;
            },
            [&] { out.resize(kept); });
    }
}

}  // namespace

namespace detail {

Numbers extract_numbers(const xlsx::CellView& cell) {
    Numbers out;
    append_cell_numbers(out, cell);
    return out;
}

}  // namespace detail

Draws load_structured_draws(const std::filesystem::path& file_path, const DrawFilter& keep) {
    Draws draws;
    for_each_data_row(file_path, draws, [&keep](Draws& sink, Numbers& numbers) {
        if (!numbers.empty() && (!keep || keep(numbers)))
            sink.push_back(numbers);
    });
    return draws;
}

Numbers load_excel_data(const std::filesystem::path& file_path) {
    Numbers all;
    for_each_data_row(file_path, all, [](Numbers& sink, Numbers& numbers) {
        sink.insert(sink.end(), numbers.begin(), numbers.end());
    });
    return all;
}

}  // namespace bv
