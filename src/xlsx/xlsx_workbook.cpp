/*
 * Opens a workbook and turns its worksheets' records into cells. The constructor reads the
 * workbook part, its relationships, the sheet list, the styles and the shared strings; a
 * worksheet's own text is read only when read_worksheet or visit_rows asks for it. Decoding then
 * relies on three things kept from loading: the shared strings, one date flag per cell format, and
 * the 1904 date setting. Shared strings that fail to load do not stop the workbook from opening;
 * settle_shared_strings raises that failure later.
 */
#include "xlsx/xlsx_workbook.h"

#include <unordered_map>

#include "common/errors.h"
#include "xlsx/cell_decoding.h"
#include "xlsx/row_stream.h"
#include "xlsx/xml_match.h"
#include "xlsx/xml_scanner.h"

namespace bv::xlsx {

using namespace detail;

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
    // The size test comes first because size() - 8 would wrap around for a shorter type. The
    // ending alone also fits other kinds of Office document, which the root element check below
    // turns away.
    if (type.size() < 8 || type.compare(type.size() - 8, 8, "main+xml") != 0) {
        throw WorkbookError("Part " + workbook_part_ + " is not a spreadsheet workbook (content type \"" +
                            type + "\")");
    }
    pugi::xml_document document = parse_part(package_, workbook_part_);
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
        // The move comes last because the tests above still read rel. For a repeated id the first
        // relationship is kept, whereas the last sharedStrings or styles relationship wins.
        by_id.emplace(rel.id, std::move(rel));
    }

    pugi::xml_node sheets = first_child(root, "sheets");
    for_each_child(sheets, "sheet", [&](pugi::xml_node sheet) {
        std::string name = plain_attribute(sheet, "name").value();
        pugi::xml_attribute id = namespaced_attribute(sheet, ns::RELATIONSHIPS, "id");
        if (!id)
            id = namespaced_attribute(sheet, ns::RELATIONSHIPS_STRICT, "id");
        auto rel = by_id.find(id.value());
        // A missing id attribute reads as empty text, so testing id as well keeps such a sheet
        // from matching a relationship whose own Id is empty.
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

    // Styles are optional, but a styles part that is present and malformed fails the opening at
    // once, unlike shared strings.
    if (!styles_part.empty() && package_.has_part(styles_part))
        load_styles(styles_part);
    if (!shared_strings_part.empty())
        load_shared_strings(shared_strings_part);
}

void Workbook::load_shared_strings(const std::string& part) {
    try {
        strings_ = SharedStrings::parse(as_utf8_xml(package_.read_part(part), part), part);
    } catch (const Error&) {
        // Keeps the exception itself, so settle_shared_strings can throw the same error on each
        // call.
        strings_failure_ = std::current_exception();
    }
}

void Workbook::settle_shared_strings() const {
    if (strings_failure_)
        std::rethrow_exception(strings_failure_);
}

void Workbook::load_styles(const std::string& part) {
    pugi::xml_document document = parse_part(package_, part);
    pugi::xml_node root = document.document_element();
    if (!is_spreadsheet_element(root, "styleSheet"))
        throw WorkbookError("Part " + part + " is not a styles part");
    // Custom formats are gathered before the xf elements that refer to them. A custom code takes
    // precedence over the built-in meaning of the same id, and the last of repeated ids counts.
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
        // Adds an entry even when numFmtId cannot be parsed, because a cell's style number is a
        // position in this list: skipping the third xf would shift style 3 onto slot 2.
        date_styles_.push_back(is_date);
    });
}

Worksheet Workbook::read_worksheet(std::size_t index) {
    // The index counts worksheets only: with a chart sheet between two worksheets, index 1 is the
    // second worksheet. An index past the end throws std::out_of_range.
    const SheetInfo& sheet = sheets_.at(index);
    return Worksheet(as_utf8_xml(package_.read_part(sheet.part), sheet.part), sheet.part);
}

void Workbook::decode_row(const Worksheet& sheet, const Worksheet::RowRecord& row, std::vector<Cell>& buffer,
                          std::deque<std::string>& arena, const std::vector<bool>* decode_columns) const {
    // The buffer grows but never shrinks, so after a 10-cell row a 3-cell row leaves 7 old cells
    // behind it; only the first row.cell_count entries belong to this row.
    if (buffer.size() < row.cell_count)
        buffer.resize(row.cell_count);
    if (!arena.empty())
        arena.clear();
    const CellContext context{&strings_, &date_styles_, date1904_};
    const bool filtered = decode_columns && !decode_columns->empty();
    for (std::uint32_t i = 0; i < row.cell_count; ++i) {
        const Worksheet::CellRecord& record = sheet.cell(row.first_cell + i);
        Cell& cell = buffer[i];
        cell.column = record.column;
        cell.style = sheet.view(record.style, record.flags & Worksheet::StyleDecoded);
        cell.type = sheet.view(record.type, record.flags & Worksheet::TypeDecoded);
        // Cells are reused between rows; without this reset, a cell with no value or in a skipped
        // column would show an earlier row's value.
        cell.value = CellView{};
        const auto column = static_cast<std::size_t>(record.column);
        // The filter is indexed by column number, counted from 1: {false, true, false, true}
        // decodes A and C, while B and everything from D on keep a blank value. A null or empty
        // filter decodes all columns.
        if ((record.flags & Worksheet::HasValue) &&
            !(filtered && (column >= decode_columns->size() || !(*decode_columns)[column]))) {
            decode_value(context, cell.type, cell.style,
                         sheet.view(record.value, record.flags & Worksheet::ValueDecoded), cell.value, arena);
        }
    }
}

void Workbook::visit_rows(std::size_t index, const std::function<bool(const SheetRow&)>& visit,
                          const std::function<void()>& restart) {
    const SheetInfo& info = sheets_.at(index);
    std::string xml = as_utf8_xml(package_.read_part(info.part), info.part);
    // Raised before the first visit, so no rows are handed out when the shared strings failed to
    // load.
    settle_shared_strings();
    bool visited = false;
    if (stream_usual_rows(xml, info.part, CellContext{&strings_, &date_styles_, date1904_}, visit, visited))
        return;
    // The fallback below starts again from the first row, so a caller that has already received
    // rows must drop them or it would count them twice.
    if (visited)
        restart();
    // The text is moved only now because the streaming attempt reads it too.
    Worksheet sheet(std::move(xml), info.part);
    for_each_row(sheet, visit);
}

}  // namespace bv::xlsx
