#include "xlsx/sheet_edit.h"

#include <algorithm>
#include <array>
#include <vector>

#include "xlsx/xml_scanner.h"

namespace bv::xlsx {

namespace {

std::string qualified(std::string_view prefix, const char* local) {
    return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + local;
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void append_cell(std::string& out, std::string_view prefix, int column, int row_index, const NewCell& cell) {
    const std::string c = qualified(prefix, "c");
    out += "<" + c + " r=\"" + column_letters(column) + std::to_string(row_index) + "\"";
    if (!cell.style.empty())
        out += " s=\"" + xml_escaped(cell.style) + "\"";
    const std::string v = qualified(prefix, "v");
    if (const auto* number = std::get_if<NumberText>(&cell.value)) {
        out += "><" + v + ">" + xml_escaped(number->text) + "</" + v + "></" + c + ">";
    } else if (const auto* text = std::get_if<InlineText>(&cell.value)) {
        const std::string is = qualified(prefix, "is");
        const std::string t = qualified(prefix, "t");
        out += " t=\"inlineStr\"><" + is + "><" + t + ">" + xml_escaped(text->text) + "</" + t + "></" + is +
               "></" + c + ">";
    } else if (const auto* iso = std::get_if<IsoDateText>(&cell.value)) {
        out += " t=\"d\"><" + v + ">" + xml_escaped(iso->text) + "</" + v + "></" + c + ">";
    } else {
        out += "/>";
    }
}

// Row formatting (height, row style) follows the row above; its position, span hint and
// visibility do not. `row_element` is the row above as stored.
void append_row_attributes(std::string& out, std::string_view row_element, const std::string& part) {
    if (row_element.empty())
        return;
    XmlScanner scanner(row_element, part);
    scanner.next();
    for (const auto& attribute : scanner.attributes()) {
        if (attribute.name == "r" || attribute.name == "spans" || attribute.name == "hidden" ||
            attribute.name == "collapsed") {
            continue;
        }
        std::string value;
        append_decoded(value, attribute.raw);
        out += " ";
        out += attribute.name;
        out += "=\"" + xml_escaped(value) + "\"";
    }
}

// Row elements without cells (formatting only); one may stand where the new row goes.
std::vector<const Worksheet::RowRecord*> empty_rows(const Worksheet& sheet) {
    std::vector<const Worksheet::RowRecord*> out;
    for (const auto& row : sheet.rows()) {
        if (row.cell_count == 0)
            out.push_back(&row);
    }
    return out;
}

int last_column_of(const Worksheet& sheet) {
    int last = 0;
    for (const auto& row : sheet.rows()) {
        for (std::uint32_t i = 0; i < row.cell_count; ++i)
            last = std::max(last, sheet.cell(row.first_cell + i).column);
    }
    return last;
}

// Where the new row goes: in place of a formatting-only row of the same number, before the
// first row below it, or at the end of sheetData. Returns the offset the edit starts at.
std::size_t row_position(const ElementSpan& sheet_data, const std::vector<const Worksheet::RowRecord*>& empty,
                         int new_row) {
    for (const auto* row : empty) {
        if (row->index >= new_row)
            return row->xml_begin;
    }
    return sheet_data.self_closing ? sheet_data.start_tag_end - 2 : sheet_data.end_tag_begin;
}

// The new rows first_row..last_row go where row_position says; formatting-only rows with
// those numbers give way to them.
void splice_rows(std::string& xml, const ElementSpan& sheet_data,
                 const std::vector<const Worksheet::RowRecord*>& empty, int first_row, int last_row,
                 const std::string& rows_xml) {
    const std::size_t at = row_position(sheet_data, empty, first_row);
    // Erased from the end backwards so the earlier offsets, and `at`, still hold.
    for (auto it = empty.rbegin(); it != empty.rend(); ++it) {
        const auto* row = *it;
        if (row->index >= first_row && row->index <= last_row)
            xml.erase(row->xml_begin, row->xml_end - row->xml_begin);
    }
    if (sheet_data.self_closing) {
        // "<sheetData/>" becomes "<sheetData>rows</sheetData>".
        xml.replace(at, 2, ">" + rows_xml + "</" + std::string(sheet_data.name) + ">");
        return;
    }
    xml.insert(at, rows_xml);
}

std::string dimension_ref(const std::string& current, int new_row, int last_column) {
    auto colon = current.find(':');
    int first_column = 1, first_row = 1, end_column = last_column, end_row = new_row;
    int column = 0, row = 0;
    if (parse_cell_reference(current.substr(0, colon), column, row)) {
        first_column = column;
        first_row = row;
        end_column = std::max(end_column, column);
    }
    if (colon != std::string::npos && parse_cell_reference(current.substr(colon + 1), column, row)) {
        end_column = std::max(end_column, column);
        end_row = std::max(end_row, row);
    }
    return column_letters(first_column) + std::to_string(first_row) + ":" + column_letters(end_column) +
           std::to_string(end_row);
}

// Rewrites the ref attribute of <dimension> inside its start tag.
void splice_dimension(std::string& xml, const ElementSpan& dimension, int new_row, int last_column,
                      const std::string& part) {
    const std::size_t start = dimension.begin;
    const std::size_t close = dimension.start_tag_end - 1;  // the start tag's '>'
    XmlScanner scanner(std::string_view(xml).substr(start, dimension.start_tag_end - start), part);
    scanner.next();
    std::string_view raw_ref = scanner.plain_attribute("ref");
    std::string current;
    append_decoded(current, raw_ref);
    std::string updated = dimension_ref(current, new_row, last_column);
    if (!raw_ref.data()) {
        std::size_t at = xml[close - 1] == '/' ? close - 1 : close;
        xml.insert(at, " ref=\"" + updated + "\"");
        return;
    }
    char quote = 0;
    for (std::size_t i = start + 1 + dimension.name.size(); i < close; ++i) {
        char c = xml[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        bool boundary = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!boundary || xml.compare(i + 1, 3, "ref") != 0)
            continue;
        std::size_t j = i + 4;
        while (j < close && (xml[j] == ' ' || xml[j] == '\t' || xml[j] == '\n' || xml[j] == '\r'))
            ++j;
        if (j >= close || xml[j] != '=')
            continue;
        ++j;
        while (j < close && (xml[j] == ' ' || xml[j] == '\t' || xml[j] == '\n' || xml[j] == '\r'))
            ++j;
        if (j >= close || (xml[j] != '"' && xml[j] != '\''))
            continue;
        std::size_t value_end = xml.find(xml[j], j + 1);
        if (value_end == std::string::npos || value_end > close)
            break;
        xml.replace(j + 1, value_end - j - 1, updated);
        return;
    }
    throw WorkbookError("Part " + part + " has a dimension that could not be updated");
}

// ---- Insertion ------------------------------------------------------------------------

// Elements that refer to cells by position; rows moving under them would leave them stale.
constexpr std::array<std::string_view, 6> POSITIONAL_ELEMENTS = {
    "f", "mergeCell", "hyperlink", "conditionalFormatting", "dataValidation", "tablePart"};

struct TextEdit {
    std::size_t at = 0, length = 0;
    std::string text;
};

// How far a stored row moves: the number of rows inserted at or above it.
int shift_of(const std::vector<RowInsertion>& insertions, int row_index) {
    return static_cast<int>(
        std::upper_bound(insertions.begin(), insertions.end(), row_index,
                         [](int index, const RowInsertion& insertion) { return index < insertion.before; }) -
        insertions.begin());
}

// The r attributes of the rows and cells that move, rewritten in one pass over the part,
// which also makes sure nothing in it refers to the moving cells by position.
void renumber_moved_rows(const Worksheet& sheet, const std::vector<RowInsertion>& insertions,
                         std::vector<TextEdit>& edits) {
    const std::string& xml = sheet.xml();
    XmlScanner scanner(xml, sheet.part());
    int shift = 0, row_index = 0, previous_row = 0;
    for (auto token = scanner.next(); token != XmlScanner::Token::End; token = scanner.next()) {
        if (token != XmlScanner::Token::StartElement)
            continue;
        const std::string_view local = scanner.local_name();
        if (std::find(POSITIONAL_ELEMENTS.begin(), POSITIONAL_ELEMENTS.end(), local) !=
            POSITIONAL_ELEMENTS.end())
            throw WorkbookError(
                "Part " + sheet.part() + " holds " + std::string(local) +
                " elements that refer to cells by position, so no row can be inserted above them");
        const bool is_row = local == "row" && scanner.depth() == 3;
        const bool is_cell = local == "c" && scanner.depth() == 4;
        if (!is_row && !is_cell)
            continue;
        const XmlAttribute* r = scanner.find_plain_attribute("r");
        if (is_row) {
            if (!r)
                throw WorkbookError("Part " + sheet.part() + " has a row without a number");
            std::string value;
            append_decoded(value, r->raw);
            row_index = std::atoi(value.c_str());
            if (row_index <= previous_row)
                throw WorkbookError("Part " + sheet.part() + " stores its rows out of order");
            previous_row = row_index;
            shift = shift_of(insertions, row_index);
        }
        if (shift == 0 || !r)
            continue;
        const std::size_t at = static_cast<std::size_t>(r->raw.data() - xml.data());
        if (is_row) {
            edits.push_back({at, r->raw.size(), std::to_string(row_index + shift)});
            continue;
        }
        std::string reference;
        append_decoded(reference, r->raw);
        int column = 0, stored_row = 0;
        if (!parse_cell_reference(reference, column, stored_row))
            throw WorkbookError("Part " + sheet.part() + " has a cell named " + reference);
        edits.push_back({at, r->raw.size(), column_letters(column) + std::to_string(row_index + shift)});
    }
}

std::string row_xml(const Worksheet& sheet, std::string_view prefix, int row_index,
                    const RowInsertion& insertion) {
    const std::string row_name = qualified(prefix, "row");
    std::string out = "<" + row_name + " r=\"" + std::to_string(row_index) + "\"";
    if (const auto* above = insertion.style_row) {
        append_row_attributes(
            out, std::string_view(sheet.xml()).substr(above->xml_begin, above->xml_end - above->xml_begin),
            sheet.part());
    }
    out += ">";
    for (const auto& [column, cell] : insertion.cells)
        append_cell(out, prefix, column, row_index, cell);
    out += "</" + row_name + ">";
    return out;
}

// Where the rows inserted before `before` go: in front of the first stored row at or
// below it, or at the end of sheetData.
std::size_t insertion_offset(const Worksheet& sheet, int before) {
    for (const auto& row : sheet.rows()) {
        if (row.index >= before)
            return row.xml_begin;
    }
    return sheet.sheet_data()->end_tag_begin;
}

void check_insertions(const Worksheet& sheet, const std::vector<RowInsertion>& insertions, int last_stored) {
    const std::string& part = sheet.part();
    const auto total = static_cast<long long>(last_stored) + static_cast<long long>(insertions.size());
    if (insertions.front().before < 1 || total > MAX_ROWS) {
        throw WorkbookError("Part " + part + " is full: a worksheet holds at most " +
                            std::to_string(MAX_ROWS) + " rows, so " + std::to_string(insertions.size()) +
                            " more cannot be added");
    }
    for (const auto& insertion : insertions) {
        const auto& cells = insertion.cells;
        if (!cells.empty() && (cells.begin()->first < 1 || cells.rbegin()->first > MAX_COLUMNS))
            throw WorkbookError("Part " + part + ": a worksheet has columns A to " +
                                column_letters(MAX_COLUMNS) + " only");
    }
    if (!sheet.sheet_data())
        throw WorkbookError("Part " + part + " has no sheetData");
}

}  // namespace

std::string with_rows_added(const Worksheet& sheet, int first_row, const std::vector<NewRow>& rows,
                            const Worksheet::RowRecord* row_above) {
    const std::string& part = sheet.part();
    const int last_row = first_row + static_cast<int>(rows.size()) - 1;
    if (first_row < 1 || rows.size() > static_cast<std::size_t>(MAX_ROWS) || last_row > MAX_ROWS) {
        throw WorkbookError("Part " + part + " is full: a worksheet holds at most " +
                            std::to_string(MAX_ROWS) + " rows, so row " +
                            std::to_string(std::max(first_row, MAX_ROWS + 1)) + " cannot be added");
    }
    int last_column = last_column_of(sheet);
    for (const auto& cells : rows) {
        if (!cells.empty() && (cells.begin()->first < 1 || cells.rbegin()->first > MAX_COLUMNS)) {
            throw WorkbookError("Part " + part + ": a worksheet has columns A to " +
                                column_letters(MAX_COLUMNS) + " only");
        }
        if (!cells.empty())
            last_column = std::max(last_column, cells.rbegin()->first);
    }
    last_column = std::max(last_column, 1);
    if (!sheet.sheet_data())
        throw WorkbookError("Part " + part + " has no sheetData");
    if (rows.empty())
        return sheet.xml();
    const ElementSpan& sheet_data = *sheet.sheet_data();
    std::string_view prefix = sheet_data.name.substr(0, sheet_data.name.find(':') + 1);
    if (!prefix.empty())
        prefix.remove_suffix(1);

    const std::string row_name = qualified(prefix, "row");
    std::string attributes;
    if (row_above) {
        append_row_attributes(attributes,
                              std::string_view(sheet.xml())
                                  .substr(row_above->xml_begin, row_above->xml_end - row_above->xml_begin),
                              part);
    }
    std::string rows_xml;
    int row_index = first_row;
    for (const auto& cells : rows) {
        rows_xml += "<";
        rows_xml += row_name;
        rows_xml += " r=\"";
        rows_xml += std::to_string(row_index);
        rows_xml += "\"";
        rows_xml += attributes;
        rows_xml += ">";
        for (const auto& [column, cell] : cells)
            append_cell(rows_xml, prefix, column, row_index, cell);
        rows_xml += "</";
        rows_xml += row_name;
        rows_xml += ">";
        ++row_index;
    }

    // Edits are made from the end of the text backwards, so the offsets of the earlier one
    // still hold.
    const auto empty = empty_rows(sheet);
    // Room for the new rows and a longer dimension, so that splicing them in does not copy
    // the whole sheet a second time.
    std::string xml;
    xml.reserve(sheet.xml().size() + rows_xml.size() + 64);
    xml = sheet.xml();
    const auto& dimension = sheet.dimension();
    const bool dimension_first = dimension && dimension->begin > row_position(sheet_data, empty, first_row);
    if (dimension && dimension_first)
        splice_dimension(xml, *dimension, last_row, last_column, part);
    splice_rows(xml, sheet_data, empty, first_row, last_row, rows_xml);
    if (dimension && !dimension_first)
        splice_dimension(xml, *dimension, last_row, last_column, part);
    return xml;
}

std::string with_rows_inserted(const Worksheet& sheet, std::vector<RowInsertion> insertions) {
    if (insertions.empty())
        return sheet.xml();
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const RowInsertion& a, const RowInsertion& b) { return a.before < b.before; });
    const int last_stored = sheet.rows().empty() ? 0 : sheet.rows().back().index;
    check_insertions(sheet, insertions, last_stored);
    const ElementSpan& sheet_data = *sheet.sheet_data();
    int last_with_cells = 0;
    for (const auto& row : sheet.rows()) {
        if (row.cell_count > 0)
            last_with_cells = row.index;
    }
    // Below the last row with cells nothing moves: the rows are added there, taking the
    // places of formatting-only rows.
    if (sheet_data.self_closing || insertions.front().before > last_with_cells) {
        std::vector<NewRow> rows;
        for (auto& insertion : insertions)
            rows.push_back(std::move(insertion.cells));
        return with_rows_added(sheet, std::max(last_with_cells + 1, insertions.front().before), rows,
                               insertions.front().style_row);
    }
    std::string_view prefix = sheet_data.name.substr(0, sheet_data.name.find(':') + 1);
    if (!prefix.empty())
        prefix.remove_suffix(1);

    std::vector<TextEdit> edits;
    renumber_moved_rows(sheet, insertions, edits);
    int last_column = last_column_of(sheet);
    for (std::size_t i = 0; i < insertions.size(); ++i) {
        const RowInsertion& insertion = insertions[i];
        const int index = std::min(insertion.before, last_stored + 1) + static_cast<int>(i);
        if (!insertion.cells.empty())
            last_column = std::max(last_column, insertion.cells.rbegin()->first);
        // Rows inserted at one point stay in their order: each goes after the ones before it.
        edits.push_back(
            {insertion_offset(sheet, insertion.before), 0, row_xml(sheet, prefix, index, insertion)});
    }
    if (const auto& dimension = sheet.dimension()) {
        std::string start_tag =
            sheet.xml().substr(dimension->begin, dimension->start_tag_end - dimension->begin);
        ElementSpan local = *dimension;
        local.start_tag_end -= local.begin;
        local.begin = 0;
        splice_dimension(start_tag, local, last_stored + static_cast<int>(insertions.size()),
                         std::max(last_column, 1), sheet.part());
        edits.push_back({dimension->begin, dimension->start_tag_end - dimension->begin, start_tag});
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.at < b.at; });
    std::string xml;
    xml.reserve(sheet.xml().size() + 256 * insertions.size());
    std::size_t done = 0;
    for (const auto& edit : edits) {
        xml.append(sheet.xml(), done, edit.at - done);
        xml += edit.text;
        done = edit.at + edit.length;
    }
    xml.append(sheet.xml(), done, std::string::npos);
    return xml;
}

}  // namespace bv::xlsx
