#include "xlsx/worksheet.h"

#include <algorithm>

#include "common/errors.h"
#include "common/text.h"
#include "xlsx/cell_decoding.h"
#include "xlsx/cell_values.h"
#include "xlsx/spreadsheet_scanning.h"
#include "xlsx/usual_cells.h"

namespace bv::xlsx {

using namespace detail;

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

// A view of the sheet's own text as a span of it; an absent view gives an empty span.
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

}  // namespace bv::xlsx
