#include "history/xlsx_workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "common/clock.h"
#include "common/text.h"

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

pugi::xml_node find_child(pugi::xml_node parent, const std::string& qualified, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && is_child_named(child, qualified, local))
            return child;
    }
    return {};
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

// The element's only character data without a copy; a null view when it has several
// pieces (text around CDATA sections) or none.
std::string_view single_text(pugi::xml_node node) {
    pugi::xml_node first = node.first_child();
    if (first && !first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        return first.value();
    }
    if (!first)
        return std::string_view("", 0);
    return {};
}

// All character data of an element (pugixml may split it around CDATA sections).
std::string text_of(pugi::xml_node node) {
    pugi::xml_node first = node.first_child();
    if (first && !first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        return first.value();
    }
    std::string out;
    for (pugi::xml_node child = first; child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
    }
    return out;
}

// Text of a shared string item or inline string: plain <t>, or the <t> of each rich-text
// run; phonetic runs (<rPh>) are not part of the value.
std::string string_item_text(pugi::xml_node item) {
    std::string out;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string_view name = local_name(child.name());
        if (name == "t") {
            std::string_view single = single_text(child);
            if (single.data() && out.empty()) {
                out.assign(single);
            } else {
                out += text_of(child);
            }
        } else if (name == "r") {
            if (pugi::xml_node t = first_child(child, "t"))
                out += text_of(t);
        }
    }
    if (out.find("_x") == std::string::npos)
        return out;
    return unescape_ooxml(out);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim_view(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool parse_int(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool truthy(std::string_view text) {
    text = trim_view(text);
    return text == "1" || text == "true";
}

// Stored numbers keep their written kind: "7" is a whole number, "7.0" and "7E0" reals.
void number_value(std::string_view text, CellValue& out) {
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

}  // namespace

std::int64_t days_from_civil(int year, int month, int day) {
    // Howard Hinnant's algorithm: exact for the whole proleptic Gregorian calendar.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t doe = days - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

DateTime serial_to_datetime(double serial, bool date1904) {
    double whole = std::floor(serial);
    auto micros =
        static_cast<std::int64_t>(std::llround((serial - whole) * static_cast<double>(MICROS_PER_DAY)));
    auto days = static_cast<std::int64_t>(whole);
    if (micros >= MICROS_PER_DAY) {
        days += 1;
        micros -= MICROS_PER_DAY;
    }
    std::int64_t base = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
    if (!date1904 && days > 0 && days < 60)
        days += 1;
    DateTime out;
    civil_from_days(base + days, out.year, out.month, out.day);
    out.hour = static_cast<int>(micros / 3'600'000'000LL);
    out.minute = static_cast<int>(micros / 60'000'000LL % 60);
    out.second = static_cast<int>(micros / 1'000'000LL % 60);
    out.microsecond = static_cast<int>(micros % 1'000'000LL);
    return out;
}

double datetime_to_serial(const DateTime& value, bool date1904) {
    std::int64_t base = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
    std::int64_t days = days_from_civil(value.year, value.month, value.day) - base;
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
    out.text = std::move(value);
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
    out.text = std::move(code);
    return out;
}

bool parse_cell_reference(std::string_view text, int& column, int& row) {
    std::size_t i = 0;
    long long col = 0;
    while (i < text.size() && text[i] == '$')
        ++i;
    std::size_t letters_start = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        col = col * 26 + ((text[i] & ~0x20) - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    if (i == letters_start)
        return false;
    if (i < text.size() && text[i] == '$')
        ++i;
    int parsed_row = 0;
    if (!parse_int(text.substr(i), parsed_row) || parsed_row < 1)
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

CellAttributes read_cell_attributes(pugi::xml_node cell) {
    CellAttributes out;
    for (pugi::xml_attribute attribute = cell.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        if (name[1] == '\0') {
            if (name[0] == 'r')
                out.reference = attribute.value();
            if (name[0] == 't')
                out.type = attribute.value();
            if (name[0] == 's')
                out.style = attribute.value();
        } else if (name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0) {
            out.declares_namespace = true;
        }
    }
    return out;
}

CellNames::CellNames(pugi::xml_node parent)
    : c(qualified_like(parent, "c")), v(qualified_like(parent, "v")), is(qualified_like(parent, "is")) {}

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

    if (!shared_strings_part.empty())
        load_shared_strings(shared_strings_part);
    if (!styles_part.empty() && package_.has_part(styles_part))
        load_styles(styles_part);
}

void Workbook::load_shared_strings(const std::string& part) {
    std::string bytes = package_.read_part(part);
    pugi::xml_document document = parse_xml(bytes, part, pugi::parse_default | pugi::parse_ws_pcdata_single);
    pugi::xml_node root = document.document_element();
    if (!is_spreadsheet_element(root, "sst"))
        throw WorkbookError("Part " + part + " is not a shared-strings part");
    int declared = 0;
    if (parse_int(plain_attribute(root, "uniqueCount").value(), declared) && declared > 0) {
        // The declared count is only a hint; a hostile one must not reserve gigabytes.
        shared_strings_.reserve(
            std::min<std::size_t>(static_cast<std::size_t>(declared), bytes.size() / 8 + 1));
    }
    for_each_child(root, "si",
                   [&](pugi::xml_node item) { shared_strings_.push_back(string_item_text(item)); });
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

pugi::xml_document Workbook::parse_sheet(std::size_t index, unsigned options) {
    const SheetInfo& sheet = sheets_.at(index);
    pugi::xml_document document = package_.parse_part(sheet.part, options);
    if (!is_spreadsheet_element(document.document_element(), "worksheet")) {
        throw WorkbookError("Part " + sheet.part + " is not a worksheet");
    }
    return document;
}

CellValue Workbook::cell_value(pugi::xml_node cell) const {
    CellValue out;
    decode_cell(cell, out);
    return out;
}

void Workbook::decode_cell(pugi::xml_node cell, CellValue& out) const {
    decode_cell(cell, read_cell_attributes(cell), CellNames(cell), out);
}

void Workbook::decode_cell(pugi::xml_node cell, const CellAttributes& attributes, const CellNames& names,
                           CellValue& out) const {
    out.kind = CellKind::Empty;
    out.text.clear();
    std::string_view kind(attributes.type);
    if (kind == "inlineStr") {
        if (pugi::xml_node inline_string = find_child(cell, names.is, "is")) {
            out.kind = CellKind::Text;
            out.text = string_item_text(inline_string);
        }
        return;
    }
    pugi::xml_node value_node = find_child(cell, names.v, "v");
    if (!value_node)
        return;
    std::string_view value = single_text(value_node);
    std::string joined;
    if (value.data() == nullptr) {
        joined = text_of(value_node);
        value = joined;
    }
    if (kind == "s") {
        int index = -1;
        // A dangling index is a malformed cell: it contributes nothing rather than failing the read.
        if (parse_int(trim_view(value), index) && index >= 0 &&
            static_cast<std::size_t>(index) < shared_strings_.size()) {
            out.kind = CellKind::Text;
            out.text.assign(shared_strings_[static_cast<std::size_t>(index)]);
        }
        return;
    }
    if (kind == "str") {
        out.kind = CellKind::Text;
        out.text = unescape_ooxml(value);
        return;
    }
    if (kind == "b") {
        out.kind = CellKind::Boolean;
        out.boolean = truthy(value);
        return;
    }
    if (kind == "e") {
        out.kind = CellKind::Error;
        out.text.assign(value);
        return;
    }
    if (kind == "d") {
        CellValue parsed = iso_date_value(value);
        out.kind = parsed.kind;
        out.date_time = parsed.date_time;
        return;
    }
    number_value(value, out);
    int style_index = 0;
    if (out.kind != CellKind::Empty && *attributes.style && parse_int(attributes.style, style_index) &&
        is_date_style(style_index)) {
        double serial = out.kind == CellKind::Integer ? static_cast<double>(out.integer) : out.real;
        // Serials beyond year 9999 or not finite cannot be dates; keep them as numbers.
        if (std::isfinite(serial) && serial >= 0 && serial < 2958466) {
            out.kind = CellKind::DateTime;
            out.date_time = serial_to_datetime(serial, date1904_);
        }
    }
}

std::vector<Workbook::RowRef> Workbook::sorted_rows(const pugi::xml_document& sheet) const {
    std::vector<RowRef> rows;
    pugi::xml_node data = first_child(sheet.document_element(), "sheetData");
    int previous = 0;
    bool sorted = true;
    for_each_child(data, "row", [&](pugi::xml_node node) {
        int index = 0;
        pugi::xml_attribute reference = node.first_attribute();
        if (reference && std::strcmp(reference.name(), "r") != 0)
            reference = plain_attribute(node, "r");
        if (!parse_int(reference.value(), index) || index < 1)
            index = previous + 1;
        if (index < previous)
            sorted = false;
        previous = index;
        rows.push_back({index, node});
    });
    if (!sorted) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const RowRef& a, const RowRef& b) { return a.index < b.index; });
    }
    return rows;
}

void Workbook::decode_row(pugi::xml_node row, std::vector<Cell>& buffer, std::size_t& count,
                          const std::vector<bool>* decode_columns) const {
    count = 0;
    int previous_column = 0;
    bool sorted = true;
    const CellNames names(row);
    for (pugi::xml_node node = row.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        CellAttributes attributes = read_cell_attributes(node);
        bool same_prefix = std::strcmp(node.name(), names.c.c_str()) == 0;
        if (!same_prefix || attributes.declares_namespace) {
            // The uncommon spellings: another prefix, or a namespace declared on the cell.
            if (local_name(node.name()) != "c" || !is_main_namespace(element_namespace(node)))
                continue;
        }
        int column = 0;
        int ignored_row = 0;
        if (!parse_cell_reference(attributes.reference, column, ignored_row))
            column = previous_column + 1;
        if (column < previous_column)
            sorted = false;
        previous_column = column;
        if (count == buffer.size())
            buffer.emplace_back();
        Cell& cell = buffer[count++];
        cell.column = column;
        cell.node = node;
        if (decode_columns && !decode_columns->empty() &&
            (static_cast<std::size_t>(column) >= decode_columns->size() ||
             !(*decode_columns)[static_cast<std::size_t>(column)])) {
            cell.value.kind = CellKind::Empty;
        } else if (same_prefix && !attributes.declares_namespace) {
            decode_cell(node, attributes, names, cell.value);
        } else {
            decode_cell(node, attributes, CellNames(node), cell.value);
        }
    }
    if (!sorted) {
        std::stable_sort(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count),
                         [](const Cell& a, const Cell& b) { return a.column < b.column; });
    }
}

SheetData Workbook::read_sheet(const pugi::xml_document& sheet) const {
    SheetData out;
    for_each_row(sheet, [&](const SheetRow& row) {
        Row copy;
        copy.index = row.index;
        copy.node = row.node;
        copy.cells.assign(row.begin(), row.end());
        for (const auto& cell : copy.cells)
            out.max_column = std::max(out.max_column, cell.column);
        if (!copy.cells.empty())
            out.max_row = std::max(out.max_row, row.index);
        out.rows.push_back(std::move(copy));
    });
    return out;
}

}  // namespace bv::xlsx
