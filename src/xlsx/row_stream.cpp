/*
 * Walks the rows of a worksheet in a single pass, decoding each one into a reused buffer and
 * handing it to the visitor at once. The general scanner reads up to the start of sheetData, raw
 * pointers then run over the rows, and the scanner resumes where they stopped to check the rest of
 * the part. A false result can come after some rows have already been visited, which is why
 * visited is reported separately. Cells and their texts last only until the next row is read,
 * because the buffer and the arena are used again.
 */
#include "xlsx/row_stream.h"

#include <cstdint>
#include <vector>

#include "xlsx/spreadsheet_scanning.h"
#include "xlsx/usual_cells.h"

namespace bv::xlsx::detail {

namespace {

// What a pass over the rows carries from one row to the next.
struct RowPass {
    // Both references belong to the caller, so a pass must not outlive the call that made it.
    const CellContext& context;
    const std::function<bool(const SheetRow&)>& visit;
    std::int64_t last_row = 0;
    bool visiting = true;
    bool visited = false;
    // Grows to the longest row met and is not shrunk, so its size is not the current row's cell
    // count; stream_row counts that separately.
    std::vector<Cell> cells;
    TextArena arena;
};

// One <row> of the usual shape at `at`, its cells decoded and visited; false when it has
// another shape or comes before the previous row.
bool stream_row(const char*& at, const char* begin, const char* end, const FastNames& names, RowPass& pass) {
    // The two take_usual_ helpers are tried only when the cell element's name is the single
    // letter, that is, when the sheet uses no namespace prefix.
    const bool unprefixed = names.cell.size() == 1;
    SheetRow row;
    row.xml_begin = static_cast<std::size_t>(at - begin);
    FastAttributes attributes;
    if (!(unprefixed && take_usual_row_start(at, end, attributes.r)))
        at += 1 + names.row.size();
    std::int64_t number = 0;
    // Only a lower number than the previous row's is refused here; an equal one passes. The
    // columns below are treated the same way.
    if (!take_attributes(at, end, attributes) || !parse_small_digits(attributes.r, number) || number < 1 ||
        number > MAX_ROWS || number < pass.last_row)
        return false;
    pass.last_row = number;
    // The previous row's visit is over, so no view of these texts is needed any more.
    if (!pass.arena.empty())
        pass.arena.clear();
    std::vector<Cell>& cells = pass.cells;
    std::size_t count = 0;
    int previous_column = 0;
    // A self-closing row has no cells and skips the loop; otherwise the row's end tag is the one
    // successful way out.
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
        // The slot may hold a cell of an earlier row. Resetting kind and text makes a cell without
        // a value read as empty; the number and date fields may stay stale, so a reader must go by
        // kind.
        cell.value.kind = CellKind::Empty;
        cell.value.text = {};
        if (usual.has_value)
            decode_value(pass.context, cell.type, cell.style, usual.value, cell.value, pass.arena);
    }
    row.index = static_cast<int>(number);
    row.xml_end = static_cast<std::size_t>(at - begin);
    row.cells = cells.data();
    row.cell_count = count;
    // After the visitor returns false the remaining rows are still scanned and decoded, just not
    // handed over, so an unusual row further down still makes the whole pass return false.
    if (pass.visiting) {
        pass.visited = true;
        pass.visiting = pass.visit(row);
    }
    return true;
}

// The rows from `at` (just inside sheetData) on, as far as rows of the usual shape go:
// where they end, or null when a row of another shape comes first.
const char* stream_rows_from(const char* at, const char* begin, const char* end, const FastNames& names,
                             RowPass& pass) {
    for (;;) {
        skip_fast_blanks(at);
        if (at >= end || *at != '<' || !at_name(at + 1, end, names.row))
            return at;
        if (!stream_row(at, begin, end, names, pass))
            return nullptr;
    }
}

}  // namespace

bool stream_usual_rows(const std::string& xml, const std::string& part, const CellContext& context,
                       const std::function<bool(const SheetRow&)>& visit, bool& visited) {
    using Token = XmlScanner::Token;
    if (xml.size() > UINT32_MAX / 2)
        return false;
    XmlScanner scanner = spreadsheet_scanner(xml, part);
    const char* const begin = xml.data();
    const char* const end = begin + xml.size();
    bool is_worksheet = false, seen_sheet_data = false, in_sheet_data = false;
    RowPass pass{context, visit, 0, true, false, {}, {}};
    for (Token token = scanner.next(); token != Token::End; token = scanner.next()) {
        const std::size_t depth = scanner.depth();
        // The scanner resumes at the point where the rows stopped, so the end tag of sheetData
        // reaches this test and closes the section.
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
            // What precedes the local name is the prefix with its colon: "x:sheetData" is 11
            // characters, its local name 9, so "x:" is kept and the row and cell names are built
            // from it.
            const FastNames names = fast_names(name.substr(0, name.size() - scanner.local_name().size()));
            const char* rows_end = stream_rows_from(begin + scanner.token_end(), begin, end, names, pass);
            // Recorded before the null check, so the caller learns of rows already visited even
            // when this returns false.
            visited |= pass.visited;
            if (!rows_end)
                return false;
            scanner.resume_at(static_cast<std::size_t>(rows_end - begin));
        } else if (depth == 3 && in_sheet_data && is_main_element(scanner, "row")) {
            return false;  // a row after something other than rows
        }
    }
    // A worksheet without sheetData, or with an empty one, also succeeds, with no row visited.
    return is_worksheet;
}

}  // namespace bv::xlsx::detail
