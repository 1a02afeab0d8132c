#include "xlsx/xlsx_package.h"

#include <cstring>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/text.h"
#include "xlsx/xml_match.h"

namespace bv::xlsx {

namespace {

std::string folder_of(std::string_view part_name) {
    auto slash = part_name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part_name.substr(0, slash + 1));
}

std::string normalise_path(std::string_view path) {
    std::vector<std::string> segments;
    for (const auto& segment : split(path, '/')) {
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    return join(segments, "/");
}

// Targets are URIs: "sheet%201.xml" names the part "sheet 1.xml".
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
            hex_digit_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string strip_leading_slash(std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return std::string(name);
}

}  // namespace

std::string relationships_part_for(std::string_view part_name) {
    std::string name = strip_leading_slash(part_name);
    auto slash = name.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + name + ".rels";
    return name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels";
}

std::string resolve_target(std::string_view source_part, std::string_view raw_target) {
    std::string target = percent_decode(raw_target);
    if (!target.empty() && target.front() == '/')
        return normalise_path(target);
    return normalise_path(folder_of(strip_leading_slash(source_part)) + target);
}

bool relationship_type_is(const Relationship& rel, std::string_view kind) {
    std::string_view type = rel.type;
    auto slash = type.rfind('/');
    return (slash == std::string_view::npos ? type : type.substr(slash + 1)) == kind;
}

Package::Package(ZipArchive archive) : archive_(std::move(archive)) {
    load_content_types();
}

Package Package::open_file(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = read_file_bytes(path, MAX_WORKBOOK_FILE_BYTES);
    } catch (const IoError& error) {
        throw WorkbookError(error.what());
    }
    return from_bytes(std::move(bytes));
}

Package Package::from_bytes(std::string bytes) {
    try {
        return Package(ZipArchive(std::move(bytes), WORKBOOK_ZIP_LIMITS));
    } catch (const ZipError& error) {
        throw WorkbookError(error.what());
    }
}

std::string Package::entry_name(std::string_view part_name) const {
    return archive_.find_entry(strip_leading_slash(part_name));
}

bool Package::has_part(std::string_view part_name) const {
    return !entry_name(part_name).empty();
}

std::string Package::read_part(std::string_view part_name) {
    try {
        return archive_.read(strip_leading_slash(part_name));
    } catch (const ZipError& error) {
        throw WorkbookError(error.what());
    }
}

void Package::load_content_types() {
    const std::string part = "[Content_Types].xml";
    pugi::xml_document document = parse_part(*this, part);
    pugi::xml_node root = document.document_element();
    if (!is_element(root, "Types", ns::CONTENT_TYPES))
        throw WorkbookError("Part " + part + " is not a content-types part");
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (is_element(node, "Default", ns::CONTENT_TYPES)) {
            defaults_.emplace_back(to_lower_ascii(plain_attribute(node, "Extension").value()),
                                   plain_attribute(node, "ContentType").value());
        } else if (is_element(node, "Override", ns::CONTENT_TYPES)) {
            overrides_.emplace_back(
                to_lower_ascii(strip_leading_slash(plain_attribute(node, "PartName").value())),
                plain_attribute(node, "ContentType").value());
        }
    }
}

std::string Package::content_type(std::string_view part_name) const {
    std::string name = to_lower_ascii(strip_leading_slash(part_name));
    for (const auto& [part, type] : overrides_) {
        if (part == name)
            return type;
    }
    auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (const auto& [ext, type] : defaults_) {
        if (ext == extension)
            return type;
    }
    return {};
}

std::vector<Relationship> Package::relationships(std::string_view source_part) {
    std::vector<Relationship> out;
    std::string rels_part = relationships_part_for(source_part);
    if (!has_part(rels_part))
        return out;
    pugi::xml_document document = parse_part(*this, rels_part);
    pugi::xml_node root = document.document_element();
    if (!is_element(root, "Relationships", ns::PACKAGE_RELATIONSHIPS)) {
        throw WorkbookError("Part " + rels_part + " is not a relationships part");
    }
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (!is_element(node, "Relationship", ns::PACKAGE_RELATIONSHIPS))
            continue;
        Relationship rel;
        rel.id = plain_attribute(node, "Id").value();
        rel.type = plain_attribute(node, "Type").value();
        rel.external = std::string_view(plain_attribute(node, "TargetMode").value()) == "External";
        std::string target = plain_attribute(node, "Target").value();
        rel.target = rel.external ? target : resolve_target(source_part, target);
        out.push_back(std::move(rel));
    }
    return out;
}

std::string Package::main_document() {
    for (const auto& rel : relationships("")) {
        if (!rel.external && relationship_type_is(rel, "officeDocument"))
            return rel.target;
    }
    throw WorkbookError(
        "The package names no workbook part (_rels/.rels has no officeDocument relationship)");
}

}  // namespace bv::xlsx
